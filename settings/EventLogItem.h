// One message of the event log: when it came, its type and its text.
#pragma once

#include <QString>
#include <QtGlobal>

// Types 0-4 are Qt's message levels (debug, warning, critical, fatal, info); 3 is also used
// by the scripts' logf and 5 by their logu.
class _CEventLogItem
{
public:
    // Stamps the item with the current time.
    _CEventLogItem(int nType, const QString& sText);

    // The one-character mark of a type: "." "?" "!" "*" ">" "$", a blank for any other.
    static QString typeChar(int nType);

    qint64 tTime = 0; // seconds since the Unix epoch
    int nType = 0;
    QString sText;
};
