// Removing SQL connections a script registered.
#include "plugins/SqlDatabaseScriptable.h"

#include <QDebug>
#include <QSqlDatabase>

bool _CSqlDatabaseScriptable::_removeDatabase(const QString& sConnection)
{
    const QString sName =
        sConnection.trimmed().isEmpty() ? QString::fromLatin1(QSqlDatabase::defaultConnection) : sConnection;
    QString sDbName;
    {
        // the handle must be gone before the connection is removed
        QSqlDatabase xDb = QSqlDatabase::database(sName, false);
        sDbName = xDb.databaseName();
        if (xDb.isValid() && xDb.isOpen())
            xDb.close();
    }
    QSqlDatabase::removeDatabase(sName);
    qDebug().noquote() << "removeSqlDatabase:" << sDbName + QLatin1Char('@') + sName;
    return true;
}
