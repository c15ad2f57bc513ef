// The file name of a database's backup copy: its title, an optional date stamp, an optional
// ".kvx" and ".bak", in a chosen folder or beside the database.
#pragma once

#include <QDate>
#include <QString>

class _CBackupName
{
public:
    // sFolder is used when it is not empty and is an existing folder, else the database's
    // folder. With bDateStamp "_yyyyMMdd" of dToday follows the title, with bKeepExt ".kvx",
    // then ".bak". A name that would be the database file itself (a database named
    // "*.bak") gets one more ".bak", so a backup never targets the database it copies.
    static QString make(const QString& sDbPath, const QString& sFolder, const QDate& dToday, bool bDateStamp,
                        bool bKeepExt);
};
