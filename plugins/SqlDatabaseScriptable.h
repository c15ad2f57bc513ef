// The script SQL connection object "CSqlDatabase" over QtSql's connection registry, and the
// conversions, error object and enumeration texts that every SQL script class shares.
// The object keeps only a connection name and looks the connection up for every call.
// Statements run exactly as the script wrote them; bound values, passwords and connect
// options are never written to the log.
#pragma once

#include <QJSValue>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

class QJSEngine;

class _CSqlDatabaseScriptable : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE _CSqlDatabaseScriptable();
    explicit _CSqlDatabaseScriptable(const QString& sConnectionName);

    // The name this object stands for, as stored.
    const QString& name() const { return m_sConnectionName; }

    // ---- shared by the SQL classes ----
    // {iType, sType, sText, sDatabaseText, sDriverText, sNativeErrorCode}; undefined for no
    // error or no engine.
    static QJSValue lastError(QJSEngine* pEngine, const QSqlError& xErr);
    static QString numericalPrecisionPolicyToString(QSql::NumericalPrecisionPolicy n);
    // An unknown text keeps nCurrent (after a warning).
    static QSql::NumericalPrecisionPolicy
    numericalPrecisionPolicyFromString(const QString& s, QSql::NumericalPrecisionPolicy nCurrent);
    static QSql::TableType tableTypeFromString(const QString& s);
    // Byte arrays become QByteArray; other objects an invalid value; the rest as the
    // engine converts it.
    static QVariant variantFromJSValue(QJSEngine* pEngine, const QJSValue& v);
    // QByteArray becomes a new CByteArray; an invalid value undefined.
    static QJSValue JSValueFromVariant(QJSEngine* pEngine, const QVariant& v);
    // Whether the case-insensitive pattern matches the text (the keyword tables).
    static bool matchesNoCase(const char* pszPattern, const QString& s);
    // A connection name empty after trimming is Qt's default connection.
    static QString resolvedName(const QString& sName);
    // What the log says of a statement: its kind (its first keyword when it is a known SQL
    // one, else "other") and its length, never its text, which may hold data or passwords.
    static QString statementForLog(const QString& sQuery);

    // ---- the registry (also callable on the constructor) ----
    Q_INVOKABLE QJSValue addDatabase(const QString& driverType, const QString& connectionName = QLatin1String(
                                                                    QSqlDatabase::defaultConnection));
    Q_INVOKABLE QJSValue cloneDatabase(const QJSValue& other, const QString& connectionName);
    // Removes a connection this run created; others stay.
    Q_INVOKABLE void removeDatabase(const QString& connectionName);
    Q_INVOKABLE bool contains(const QString& connectionName) const;
    Q_INVOKABLE QStringList drivers() const;
    Q_INVOKABLE QStringList connectionNames() const;
    Q_INVOKABLE bool isDriverAvailable(const QString& driver) const;
    Q_INVOKABLE QJSValue
    database(const QString& connectionName = QLatin1String(QSqlDatabase::defaultConnection),
             bool bOpen = true) const;
    Q_INVOKABLE QString getDefaultConnectionName() const;

    // ---- the connection ----
    Q_INVOKABLE bool open();
    Q_INVOKABLE void close();
    Q_INVOKABLE bool commit();
    Q_INVOKABLE bool rollback();
    Q_INVOKABLE bool transaction();
    Q_INVOKABLE QJSValue exec(const QString& query = QString()) const;
    Q_INVOKABLE QJSValue prepare(const QString& query = QString()) const;
    Q_INVOKABLE bool isOpen() const;
    Q_INVOKABLE bool isOpenError() const;
    Q_INVOKABLE bool isValid() const;
    Q_INVOKABLE bool isDefaultConnection() const;
    Q_INVOKABLE QString connectOptions() const;
    Q_INVOKABLE QString connectionName() const;
    Q_INVOKABLE QString databaseName() const;
    Q_INVOKABLE QString driverName() const;
    Q_INVOKABLE QString hostName() const;
    Q_INVOKABLE QString password() const;
    Q_INVOKABLE QString userName() const;
    Q_INVOKABLE int port() const;
    Q_INVOKABLE void setConnectOptions(const QString& options = QString());
    Q_INVOKABLE void setDatabaseName(const QString& name);
    Q_INVOKABLE void setHostName(const QString& host);
    Q_INVOKABLE void setPassword(const QString& password);
    Q_INVOKABLE void setUserName(const QString& name);
    Q_INVOKABLE void setPort(int port);
    Q_INVOKABLE QJSValue driver() const;
    Q_INVOKABLE QJSValue record(const QString& tablename) const;
    Q_INVOKABLE QJSValue lastError() const;
    Q_INVOKABLE QString numericalPrecisionPolicy() const;
    Q_INVOKABLE void setNumericalPrecisionPolicy(const QString& precisionPolicy);
    Q_INVOKABLE QStringList tables(const QString& sType = QString()) const;

    // Closes the connection when it is open, removes it from Qt's registry and logs
    // "removeSqlDatabase:"; true.
    static bool _removeDatabase(const QString& sConnection);

    // The set-up script of every run: g_xSqlDb and the registry functions on the constructor.
    static const char* setUpScript();

private:
    QSqlDatabase db() const;
    QJSValue wrap(QObject* p) const;

    QString m_sConnectionName;
};
