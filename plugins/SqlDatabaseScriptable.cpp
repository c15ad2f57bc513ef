// The script SQL connection object and the conversions shared by the SQL classes.
#include "plugins/SqlDatabaseScriptable.h"

#include "core/NamedVar.h"
#include "plugins/ByteArrayScriptable.h"
#include "plugins/PluginContext.h"
#include "plugins/SqlDriverScriptable.h"
#include "plugins/SqlQueryScriptable.h"
#include "plugins/SqlRecordScriptable.h"

#include <QDebug>
#include <QJSEngine>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

// Gives scripts an object around a Qt SQL connection, which it reaches by name: db() looks the
// handle up in Qt's registry for each operation, so objects with the same name act on the same
// connection. The registry methods add, clone, find and remove connections, and new ones are
// reported to the plugin context for later removal. The connection methods configure, open and
// close it and run statements, handing out query, record and driver objects through wrap(). A
// connection has to be added and then opened before statements run; an undefined value or false
// tells the script that a call did not succeed.
_CSqlDatabaseScriptable::_CSqlDatabaseScriptable() = default;

// The methods of this class pass a name that resolvedName() has already treated, so db() can hand
// it to Qt unchanged.
_CSqlDatabaseScriptable::_CSqlDatabaseScriptable(const QString& sConnectionName)
    : m_sConnectionName(sConnectionName)
{
}

// Creates one instance and copies its registry methods onto the constructor, so a script can call
// CSqlDatabase.addDatabase(...) without making an object first. CSqlDatabase must already exist in
// the engine when this text runs.
const char* _CSqlDatabaseScriptable::setUpScript()
{
    return "var g_xSqlDb=new CSqlDatabase();CSqlDatabase.addDatabase=g_xSqlDb.addDatabase;"
           "CSqlDatabase.cloneDatabase=g_xSqlDb.cloneDatabase;CSqlDatabase.removeDatabase=g_xSqlDb."
           "removeDatabase;"
           "CSqlDatabase.contains=g_xSqlDb.contains;CSqlDatabase.drivers=g_xSqlDb.drivers;"
           "CSqlDatabase.connectionNames=g_xSqlDb.connectionNames;CSqlDatabase.isDriverAvailable=g_xSqlDb."
           "isDriverAvailable;"
           "CSqlDatabase.database=g_xSqlDb.database;CSqlDatabase.getDefaultConnectionName=g_xSqlDb."
           "getDefaultConnectionName;";
}

// ---- shared ----

QString _CSqlDatabaseScriptable::statementForLog(const QString& sQuery)
{
    static const char* const s_vKinds[] = {
        "SELECT",   "INSERT", "UPDATE", "DELETE", "REPLACE", "UPSERT",   "MERGE",     "CREATE",  "DROP",
        "ALTER",    "PRAGMA", "BEGIN",  "COMMIT", "END",     "ROLLBACK", "SAVEPOINT", "RELEASE", "WITH",
        "VALUES",   "VACUUM", "ATTACH", "DETACH", "ANALYZE", "REINDEX",  "EXPLAIN",   "GRANT",   "REVOKE",
        "TRUNCATE", "SET",    "SHOW",   "USE",    "CALL",    "EXEC",     "EXECUTE",   "DECLARE", "LOCK"};
    // Skips leading blanks and opening brackets: "(select 1)" yields SELECT and is logged as
    // "SELECT, 10 characters". A statement that starts with a comment matches nothing and is
    // logged as "other".
    static const QRegularExpression s_reWord(QStringLiteral("^\\s*\\(*\\s*([A-Za-z]+)"));
    const QString sWord = s_reWord.match(sQuery).captured(1).toUpper();
    QString sKind = QStringLiteral("other");
    for (const char* psz : s_vKinds)
        if (sWord == QLatin1String(psz))
            sKind = sWord;
    // Only the kind and the length are returned, so values written into a statement stay out of
    // the log; an unlisted first word is not repeated either.
    return QStringLiteral("%1, %2 characters").arg(sKind).arg(sQuery.size());
}

// Undefined stands for "no error", so a script can test the result directly before reading its
// properties.
QJSValue _CSqlDatabaseScriptable::lastError(QJSEngine* pEngine, const QSqlError& xErr)
{
    if (!pEngine || !xErr.isValid())
        return QJSValue();
    // Indexed by the numeric value of QSqlError::ErrorType, so the order must follow that
    // enumeration: StatementError is 2 and picks the third text.
    static const char* const s_vTypes[] = {"No error occurred", "Connection error",
                                           "Sql statement syntax error", "Transaction failed error",
                                           "Unknown error"};
    const int n = int(xErr.type());
    QJSValue v = pEngine->newObject();
    v.setProperty(QStringLiteral("iType"), n);
    // A type outside the table leaves sType empty, while iType still carries the number.
    v.setProperty(QStringLiteral("sType"), (n >= 0 && n <= 4) ? QString::fromLatin1(s_vTypes[n]) : QString());
    v.setProperty(QStringLiteral("sText"), xErr.text());
    v.setProperty(QStringLiteral("sDatabaseText"), xErr.databaseText());
    v.setProperty(QStringLiteral("sDriverText"), xErr.driverText());
    v.setProperty(QStringLiteral("sNativeErrorCode"), xErr.nativeErrorCode());
    return v;
}

QString _CSqlDatabaseScriptable::numericalPrecisionPolicyToString(QSql::NumericalPrecisionPolicy n)
{
    switch (n) {
    case QSql::LowPrecisionInt32:
        return QStringLiteral("LowPrecisionInt32");
    case QSql::LowPrecisionInt64:
        return QStringLiteral("LowPrecisionInt64");
    case QSql::LowPrecisionDouble:
        return QStringLiteral("LowPrecisionDouble");
    case QSql::HighPrecision:
        return QStringLiteral("HighPrecision");
    }
    // Reached only for a value that is none of the four policies.
    return QString();
}

// Takes a short word or the full enumerator name in any case, so "INT64" and "LowPrecisionInt64"
// give the same policy. An unknown word is logged and nCurrent comes back, which lets the setter
// apply the result without a check of its own.
QSql::NumericalPrecisionPolicy
_CSqlDatabaseScriptable::numericalPrecisionPolicyFromString(const QString& s,
                                                            QSql::NumericalPrecisionPolicy nCurrent)
{
    if (matchesNoCase("^(int32|LowPrecisionInt32)$", s))
        return QSql::LowPrecisionInt32;
    if (matchesNoCase("^(int64|LowPrecisionInt64)$", s))
        return QSql::LowPrecisionInt64;
    if (matchesNoCase("^(double|LowPrecisionDouble)$", s))
        return QSql::LowPrecisionDouble;
    if (matchesNoCase("^(high|string|HighPrecision)$", s))
        return QSql::HighPrecision;
    qWarning().noquote() << "Bad parameter for numericalPrecisionPolicy:" << s;
    return nCurrent;
}

// Yields a single type: the tests run in order and the first hit wins, so "views tables" gives
// Tables. An unknown word also gives Tables.
QSql::TableType _CSqlDatabaseScriptable::tableTypeFromString(const QString& s)
{
    if (s.isEmpty())
        return QSql::Tables;
    // The word boundaries keep "systables" and "alltables" from passing the test for "tables".
    // Unlike matchesNoCase(), this match depends on case.
    const auto has = [&s](const char* p) { return QRegularExpression(QLatin1String(p)).match(s).hasMatch(); };
    if (has("\\btables\\b"))
        return QSql::Tables;
    if (has("\\b(systables|systemtables)\\b"))
        return QSql::SystemTables;
    if (has("\\bviews\\b"))
        return QSql::Views;
    if (has("\\balltables\\b"))
        return QSql::AllTables;
    return QSql::Tables;
}

// A script byte array is unwrapped to a QByteArray, so it reaches the database as binary data.
// Another QObject has no SQL value and gives an invalid variant.
QVariant _CSqlDatabaseScriptable::variantFromJSValue(QJSEngine* pEngine, const QJSValue& v)
{
    if (!pEngine)
        return QVariant();
    if (v.isQObject()) {
        if (const auto* p = qobject_cast<const _CByteArrayScriptable*>(v.toQObject()))
            return QVariant(p->bytes());
        return QVariant();
    }
    return v.toVariant();
}

// The counterpart of variantFromJSValue(): binary data becomes a script byte array object, and an
// invalid variant becomes undefined.
QJSValue _CSqlDatabaseScriptable::JSValueFromVariant(QJSEngine* pEngine, const QVariant& v)
{
    if (!pEngine || !v.isValid())
        return QJSValue();
    if (v.type() == QVariant::ByteArray)
        return _CByteArrayScriptable::_makeJSValue(*pEngine, v.toByteArray());
    return pEngine->toScriptValue(v);
}

// Finds the pattern anywhere in s, so a caller that wants the whole string compared must anchor it
// with ^ and $.
bool _CSqlDatabaseScriptable::matchesNoCase(const char* pszPattern, const QString& s)
{
    return QRegularExpression(QLatin1String(pszPattern), QRegularExpression::CaseInsensitiveOption)
        .match(s)
        .hasMatch();
}

// A blank name means Qt's default connection. Another name is returned as it stands, with blanks
// around it kept, because Qt compares names exactly.
QString _CSqlDatabaseScriptable::resolvedName(const QString& sName)
{
    return sName.trimmed().isEmpty() ? QString::fromLatin1(QSqlDatabase::defaultConnection) : sName;
}

QSqlDatabase _CSqlDatabaseScriptable::db() const
{
    // The false stops Qt from opening a closed connection as a side effect of the lookup. An
    // unknown name gives an invalid handle, which callers test through isValid() or isOpen().
    return QSqlDatabase::database(m_sConnectionName, false);
}

// Takes over p: it goes to the script engine, whose garbage collector frees an object without a
// parent, or is deleted here when this object belongs to no engine. Callers must not use p
// afterwards.
QJSValue _CSqlDatabaseScriptable::wrap(QObject* p) const
{
    QJSEngine* pEngine = qjsEngine(this);
    if (!pEngine) {
        delete p;
        return QJSValue();
    }
    return pEngine->newQObject(p);
}

// ---- the registry ----

QJSValue _CSqlDatabaseScriptable::addDatabase(const QString& driverType, const QString& connectionName)
{
    const QString sName = resolvedName(connectionName);
    if (driverType.isEmpty()) {
        qCritical().noquote() << "No Sql driver specified." << _CNamedVar<QString>("sConnection", sName);
        return QJSValue();
    }
    if (!QSqlDatabase::isDriverAvailable(driverType)) {
        qCritical().noquote() << "Sql driver not available." << _CNamedVar<QString>("sDriver", driverType);
        return QJSValue();
    }
    // Qt would replace a connection of the same name and cut off whoever still uses it, so a
    // duplicate is refused.
    if (QSqlDatabase::contains(sName)) {
        qWarning().noquote() << "Sql connection already exists."
                             << _CNamedVar<QString>("driverType", driverType)
                             << _CNamedVar<QString>("connectionName", sName);
        return QJSValue();
    }
    // The handle is a temporary that dies with this statement; only the name is kept, so no copy
    // stands in the way of a later removal.
    const bool bValid = QSqlDatabase::addDatabase(driverType, sName).isValid();
    if (!bValid) {
        qCritical().noquote() << "addSqlDatabase:" << _CNamedVar<QString>("driverType", driverType)
                              << _CNamedVar<QString>("connectionName", sName) << "[Failed]";
        return QJSValue();
    }
    // Ties the connection to the plugin run; without a context nothing is scheduled.
    if (_CPluginContext* pContext = _CPluginContext::context(qjsEngine(this)))
        pContext->scheduleSqlDbToRemoveWhenDone(sName);
    qDebug().noquote() << "addSqlDatabase:" << _CNamedVar<QString>("driverType", driverType)
                       << _CNamedVar<QString>("connectionName", sName) << "[OK]";
    return wrap(new _CSqlDatabaseScriptable(sName));
}

// The source is either another connection object or a connection name. Any other value leaves x
// invalid and ends in the failure branch. Qt copies the settings but not the open state, so the
// clone still has to be opened.
QJSValue _CSqlDatabaseScriptable::cloneDatabase(const QJSValue& other, const QString& connectionName)
{
    const QString sName = resolvedName(connectionName);
    QSqlDatabase x;
    if (const auto* p = qobject_cast<const _CSqlDatabaseScriptable*>(other.toQObject()))
        x = QSqlDatabase::cloneDatabase(QSqlDatabase::database(p->m_sConnectionName, false), sName);
    else if (other.isString())
        x = QSqlDatabase::cloneDatabase(other.toString(), sName);
    if (!x.isValid()) {
        qCritical().noquote() << "cloneSqlDatabase:" << _CNamedVar<QString>("connectionName", sName)
                              << "[Failed]";
        return QJSValue();
    }
    qDebug().noquote() << "cloneSqlDatabase:" << _CNamedVar<QString>("connectionName", sName) << "[OK]";
    if (_CPluginContext* pContext = _CPluginContext::context(qjsEngine(this)))
        pContext->scheduleSqlDbToRemoveWhenDone(sName);
    return wrap(new _CSqlDatabaseScriptable(sName));
}

// Leaves the removal to the plugin context, which also holds the names scheduled for later;
// without a context nothing happens.
void _CSqlDatabaseScriptable::removeDatabase(const QString& connectionName)
{
    if (_CPluginContext* pContext = _CPluginContext::context(qjsEngine(this)))
        pContext->removeSqlDbImmediately(connectionName);
}

bool _CSqlDatabaseScriptable::contains(const QString& connectionName) const
{
    return QSqlDatabase::contains(connectionName);
}

QStringList _CSqlDatabaseScriptable::drivers() const
{
    return QSqlDatabase::drivers();
}

QStringList _CSqlDatabaseScriptable::connectionNames() const
{
    return QSqlDatabase::connectionNames();
}

bool _CSqlDatabaseScriptable::isDriverAvailable(const QString& driver) const
{
    return QSqlDatabase::isDriverAvailable(driver);
}

// With bOpen Qt tries to open the connection, but only its validity is tested here: one that is
// known and fails to open still yields an object, so the script should ask isOpen().
QJSValue _CSqlDatabaseScriptable::database(const QString& connectionName, bool bOpen) const
{
    if (!QSqlDatabase::database(connectionName, bOpen).isValid())
        return QJSValue();
    return wrap(new _CSqlDatabaseScriptable(resolvedName(connectionName)));
}

QString _CSqlDatabaseScriptable::getDefaultConnectionName() const
{
    return QString::fromLatin1(QSqlDatabase::defaultConnection);
}

// Closes and unregisters a connection, with a blank name meaning the default one. The result is
// true even for a name that is not registered.
bool _CSqlDatabaseScriptable::_removeDatabase(const QString& sConnection)
{
    const QString sName = resolvedName(sConnection);
    QString sDbName;
    {
        // the handle must be gone before the connection is removed
        QSqlDatabase xDb = QSqlDatabase::database(sName, false);
        // Read now because the log line below needs it after the connection has gone.
        sDbName = xDb.databaseName();
        if (xDb.isValid() && xDb.isOpen())
            xDb.close();
    }
    QSqlDatabase::removeDatabase(sName);
    qDebug().noquote() << "removeSqlDatabase:" << sDbName + QLatin1Char('@') + sName;
    return true;
}

// ---- the connection ----

bool _CSqlDatabaseScriptable::open()
{
    QSqlDatabase x = db();
    if (!x.isValid()) {
        qWarning().noquote() << "Invalid Sql connection:" << x.databaseName();
        return false;
    }
    // Besides the result of open(), the state is read back through a fresh handle, as later calls
    // will see it.
    if (x.open() && db().isOpen()) {
        qDebug().noquote() << "openSqlDatabase:" << x.databaseName() << "[OK]";
        return true;
    }
    qWarning().noquote() << "openSqlDatabase:" << x.databaseName() << "[Failed]";
    return false;
}

void _CSqlDatabaseScriptable::close()
{
    QSqlDatabase x = db();
    // Closing an unknown or already closed connection does nothing and is not logged.
    if (!x.isValid() || !x.isOpen())
        return;
    x.close();
    if (x.isOpen())
        qWarning().noquote() << "closeSqlDatabase:" << x.databaseName();
    else
        qDebug().noquote() << "closeSqlDatabase:" << x.databaseName() << "[OK]";
}

bool _CSqlDatabaseScriptable::commit()
{
    QSqlDatabase x = db();
    // An invalid handle also counts as not open, so this one test covers an unknown name as well;
    // rollback() and transaction() rely on the same.
    return x.isOpen() && x.commit();
}

bool _CSqlDatabaseScriptable::rollback()
{
    QSqlDatabase x = db();
    return x.isOpen() && x.rollback();
}

// Also false when the driver has no transaction support. A successful call is to be ended by
// commit() or rollback().
bool _CSqlDatabaseScriptable::transaction()
{
    QSqlDatabase x = db();
    return x.isOpen() && x.transaction();
}

QJSValue _CSqlDatabaseScriptable::exec(const QString& query) const
{
    QSqlDatabase x = db();
    // A closed connection gives undefined without a log entry.
    if (!x.isOpen())
        return QJSValue();
    QSqlQuery q = x.exec(query);
    // QSqlDatabase::exec() returns a query object even on failure, so success has to be read from
    // its last error.
    if (q.lastError().isValid()) {
        qCritical().noquote() << "execSqlQuery:" << statementForLog(query) << "[Failed]";
        // The database's own text can quote the statement; the script reads it through
        // lastError(). The log keeps the driver's words and the error number.
        qCritical().noquote() << q.lastError().driverText()
                              << _CNamedVar<QString>("nativeErrorCode", q.lastError().nativeErrorCode());
        return QJSValue();
    }
    qDebug().noquote() << "execSqlQuery:" << statementForLog(query) << "[OK]";
    // The statement has already run; the wrapper receives the executed query with its results.
    return wrap(new _CSqlQueryScriptable(q));
}

// Lets the driver prepare the statement without executing it. A closed connection or a blank
// statement gives undefined silently, while a statement the driver refuses is logged by kind and
// length.
QJSValue _CSqlDatabaseScriptable::prepare(const QString& query) const
{
    QSqlDatabase x = db();
    if (!x.isOpen())
        return QJSValue();
    // Bound to this connection explicitly; a query built without a handle would use Qt's default
    // connection.
    QSqlQuery q(x);
    if (query.trimmed().isEmpty())
        return QJSValue();
    if (!q.prepare(query)) {
        qCritical().noquote() << "prepareSqlQuery:" << statementForLog(query) << "[Failed]";
        return QJSValue();
    }
    return wrap(new _CSqlQueryScriptable(q));
}

bool _CSqlDatabaseScriptable::isOpen() const
{
    return db().isOpen();
}

bool _CSqlDatabaseScriptable::isOpenError() const
{
    return db().isOpenError();
}

bool _CSqlDatabaseScriptable::isValid() const
{
    return db().isValid();
}

bool _CSqlDatabaseScriptable::isDefaultConnection() const
{
    const QSqlDatabase x = db();
    // The validity test comes first because an unknown connection has no name worth comparing.
    return x.isValid() && x.connectionName() == QLatin1String(QSqlDatabase::defaultConnection);
}

QString _CSqlDatabaseScriptable::connectOptions() const
{
    return db().connectOptions();
}

QString _CSqlDatabaseScriptable::connectionName() const
{
    return db().connectionName();
}

QString _CSqlDatabaseScriptable::databaseName() const
{
    return db().databaseName();
}

QString _CSqlDatabaseScriptable::driverName() const
{
    return db().driverName();
}

QString _CSqlDatabaseScriptable::hostName() const
{
    return db().hostName();
}

QString _CSqlDatabaseScriptable::password() const
{
    return db().password();
}

QString _CSqlDatabaseScriptable::userName() const
{
    return db().userName();
}

int _CSqlDatabaseScriptable::port() const
{
    return db().port();
}

// Qt uses the options when the connection is opened, so on an open one they wait for the next
// close and open.
void _CSqlDatabaseScriptable::setConnectOptions(const QString& options)
{
    QSqlDatabase x = db();
    if (x.isValid())
        x.setConnectOptions(options);
}

void _CSqlDatabaseScriptable::setDatabaseName(const QString& name)
{
    QSqlDatabase x = db();
    if (!x.isValid())
        return;
    // Qt wants the database name set before opening, so an open connection is closed first. It is
    // not reopened here; the script has to call open() again.
    if (x.isOpen())
        x.close();
    x.setDatabaseName(name);
    // Qt's setter returns nothing, so reading the name back is the way to tell whether it was
    // taken.
    if (x.databaseName() == name)
        qDebug().noquote() << "setDatabaseName:" << name << "[OK]";
    else
        qCritical().noquote() << "setDatabaseName:" << name << "[Failed]";
}

// Like the password, user name and port setters, this is skipped for an unknown connection and
// takes effect at the next open.
void _CSqlDatabaseScriptable::setHostName(const QString& host)
{
    QSqlDatabase x = db();
    if (x.isValid())
        x.setHostName(host);
}

void _CSqlDatabaseScriptable::setPassword(const QString& password)
{
    QSqlDatabase x = db();
    if (x.isValid())
        x.setPassword(password);
}

void _CSqlDatabaseScriptable::setUserName(const QString& name)
{
    QSqlDatabase x = db();
    if (x.isValid())
        x.setUserName(name);
}

void _CSqlDatabaseScriptable::setPort(int port)
{
    QSqlDatabase x = db();
    if (x.isValid())
        x.setPort(port);
}

QJSValue _CSqlDatabaseScriptable::driver() const
{
    QSqlDatabase x = db();
    // Undefined while the connection is closed, so a script gets the driver object only after
    // open().
    if (!x.isOpen() || !x.driver())
        return QJSValue();
    return wrap(new _CSqlDriverScriptable(x.driver(), x.driver()));
}

QJSValue _CSqlDatabaseScriptable::record(const QString& tablename) const
{
    const QSqlRecord r = db().record(tablename);
    // A table that does not exist, or a connection that cannot be read, gives a record without
    // fields, which becomes undefined.
    if (r.isEmpty())
        return QJSValue();
    return wrap(new _CSqlRecordScriptable(r));
}

QJSValue _CSqlDatabaseScriptable::lastError() const
{
    // Goes to the static overload, which turns "no error" into undefined.
    return lastError(qjsEngine(this), db().lastError());
}

QString _CSqlDatabaseScriptable::numericalPrecisionPolicy() const
{
    return numericalPrecisionPolicyToString(db().numericalPrecisionPolicy());
}

// An unknown word makes the conversion return the current policy, so the assignment then changes
// nothing. Queries already active keep the policy they have.
void _CSqlDatabaseScriptable::setNumericalPrecisionPolicy(const QString& precisionPolicy)
{
    QSqlDatabase x = db();
    x.setNumericalPrecisionPolicy(
        numericalPrecisionPolicyFromString(precisionPolicy, x.numericalPrecisionPolicy()));
}

// An empty type lists the ordinary tables, and "views" lists only the views.
QStringList _CSqlDatabaseScriptable::tables(const QString& sType) const
{
    return db().tables(tableTypeFromString(sType));
}
