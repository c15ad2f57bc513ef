// The script SQL connection object "CSqlDatabase": so far the removal of connections that
// a plug-in run left registered (the script interface comes with the script data objects).
#pragma once

#include <QObject>
#include <QString>

class _CSqlDatabaseScriptable : public QObject
{
    Q_OBJECT

public:
    // Closes the connection when it is open, removes it from Qt's registry (a blank name is
    // Qt's default connection) and logs "removeSqlDatabase:"; true.
    static bool _removeDatabase(const QString& sConnection);
};
