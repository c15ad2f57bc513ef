// One due reminder: the database file, the info item and the day the reminder refers to.
#pragma once

#include <QDate>
#include <QString>

class _CAlarmEntry
{
public:
    QString m_sDbPath;   // the database's file path (how the open-database list finds it)
    QString m_sItemPath; // storage path of the item's folder
    QDate m_dDue;        // the latest occurrence within the window that was searched
};
