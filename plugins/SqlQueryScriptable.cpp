// The script SQL query over QSqlQuery.
#include "plugins/SqlQueryScriptable.h"

#include "plugins/SqlDatabaseScriptable.h"
#include "plugins/SqlDriverScriptable.h"
#include "plugins/SqlRecordScriptable.h"

#include <QJSEngine>
#include <QRegularExpression>
#include <QSqlRecord>

// Carries the script's calls to one QSqlQuery, m_xQuery, which holds the statement, its bound
// values and the position in the result. Values from the script pass through variantFromJSValue()
// on their way in, and single values go back through out(). The usual order is init() or
// prepare(), then binding, then exec(), then next() before value(). Row movement is refused unless
// a select is active. Failures come back as false or undefined, with details from lastError().
_CSqlQueryScriptable::_CSqlQueryScriptable() : m_xQuery(QString(), QSqlDatabase()) {}

// Copies of a QSqlQuery share one result, so stepping through rows here also moves the query
// passed in.
_CSqlQueryScriptable::_CSqlQueryScriptable(const QSqlQuery& q) : m_xQuery(q) {}

QSql::ParamType _CSqlQueryScriptable::paramTypeFromString(const QString& s)
{
    if (_CSqlDatabaseScriptable::matchesNoCase("^(In)$", s))
        return QSql::In;
    if (_CSqlDatabaseScriptable::matchesNoCase("^(Out)$", s))
        return QSql::Out;
    // At most one separator may stand between the words: "InOut", "in+out" and "Out&In" match,
    // "In, Out" does not.
    if (_CSqlDatabaseScriptable::matchesNoCase("^(In[+,;&\\-]?Out|Out[+,;&\\-]?In)$", s))
        return QSql::InOut;
    if (_CSqlDatabaseScriptable::matchesNoCase("^(Binary)$", s))
        return QSql::Binary;
    // Unknown text falls back without a warning, so a misspelt "Output" binds as an input value.
    return QSql::In;
}

QJSValue _CSqlQueryScriptable::out(const QVariant& v) const
{
    return _CSqlDatabaseScriptable::JSValueFromVariant(qjsEngine(this), v);
}

void _CSqlQueryScriptable::init(const QJSValue& xDb, const QString& sQuery)
{
    // Stays invalid when xDb is not a CSqlDatabase; QSqlQuery then takes the default connection.
    QSqlDatabase x;
    if (const auto* p = qobject_cast<const _CSqlDatabaseScriptable*>(xDb.toQObject()))
        x = QSqlDatabase::database(p->name(), false);
    // Replaces the whole query, dropping the earlier statement, bindings and position. It must
    // come before prepare(), which works on the connection the query already has.
    m_xQuery = QSqlQuery(x);
    m_xQuery.prepare(sQuery);
}

int _CSqlQueryScriptable::pos() const
{
    // QSqlQuery counts rows from 0 and uses different negative numbers before the first and after
    // the last row; both become -1 here.
    return m_xQuery.isValid() ? m_xQuery.at() : -1;
}

int _CSqlQueryScriptable::at() const
{
    return pos();
}

void _CSqlQueryScriptable::addBindValue(const QJSValue& val, const QString& paramType)
{
    // The order of calls picks the placeholder: for "VALUES (?, ?)" the first call fills the first
    // mark and the second call the next.
    m_xQuery.addBindValue(_CSqlDatabaseScriptable::variantFromJSValue(qjsEngine(this), val),
                          paramTypeFromString(paramType));
}

void _CSqlQueryScriptable::bindValue(const QString& placeholder, const QJSValue& val,
                                     const QString& paramType)
{
    m_xQuery.bindValue(placeholder, _CSqlDatabaseScriptable::variantFromJSValue(qjsEngine(this), val),
                       paramTypeFromString(paramType));
}

void _CSqlQueryScriptable::bindValue(int pos, const QJSValue& val, const QString& paramType)
{
    // Positions count from 0, so 1 addresses the second placeholder.
    m_xQuery.bindValue(pos, _CSqlDatabaseScriptable::variantFromJSValue(qjsEngine(this), val),
                       paramTypeFromString(paramType));
}

QJSValue _CSqlQueryScriptable::boundValue(const QString& placeholder) const
{
    return out(m_xQuery.boundValue(placeholder));
}

QJSValue _CSqlQueryScriptable::boundValue(int pos) const
{
    return out(m_xQuery.boundValue(pos));
}

QJSValue _CSqlQueryScriptable::boundValues() const
{
    const QMap<QString, QVariant> m = m_xQuery.boundValues();
    QJSEngine* pEngine = qjsEngine(this);
    // With nothing bound the script gets undefined, not an empty object, and must test for that
    // before reading properties.
    if (m.isEmpty() || !pEngine)
        return QJSValue();
    QJSValue v = pEngine->newObject();
    for (auto it = m.constBegin(); it != m.constEnd(); ++it)
        v.setProperty(it.key(), out(it.value()));
    return v;
}

void _CSqlQueryScriptable::clear()
{
    if (m_xQuery.isValid())
        m_xQuery.clear();
}

void _CSqlQueryScriptable::finish()
{
    // Frees the result but keeps the prepared statement and its bound values, so exec() can run it
    // again.
    if (m_xQuery.isActive())
        m_xQuery.finish();
}

QJSValue _CSqlQueryScriptable::driver() const
{
    QJSEngine* pEngine = qjsEngine(this);
    if (!m_xQuery.isValid() || !m_xQuery.driver() || !pEngine)
        return QJSValue();
    // The null writable pointer makes this driver object read only: its beginTransaction() or
    // close() warns and does nothing. The object has no parent, so the script engine owns and
    // deletes it.
    return pEngine->newQObject(new _CSqlDriverScriptable(nullptr, m_xQuery.driver()));
}

bool _CSqlQueryScriptable::exec(const QString& query)
{
    // Runs the given text directly, whereas the overload without arguments runs the prepared
    // statement with its bound values.
    return m_xQuery.exec(query);
}

bool _CSqlQueryScriptable::exec()
{
    return m_xQuery.exec();
}

bool _CSqlQueryScriptable::execBatch(const QString& mode)
{
    // Also the result for an unrecognised mode, since neither branch below then changes it.
    QSqlQuery::BatchExecutionMode n = QSqlQuery::ValuesAsRows;
    if (_CSqlDatabaseScriptable::matchesNoCase("^(ValuesAsRows|Rows?)$", mode))
        n = QSqlQuery::ValuesAsRows;
    else if (_CSqlDatabaseScriptable::matchesNoCase("^(ValuesAsColumns|Columns?|Cols?)$", mode))
        n = QSqlQuery::ValuesAsColumns;
    return m_xQuery.execBatch(n);
}

QString _CSqlQueryScriptable::executedQuery() const
{
    return m_xQuery.executedQuery();
}

QString _CSqlQueryScriptable::lastQuery() const
{
    return m_xQuery.lastQuery();
}

bool _CSqlQueryScriptable::isActive() const
{
    return m_xQuery.isActive();
}

bool _CSqlQueryScriptable::isForwardOnly() const
{
    return m_xQuery.isForwardOnly();
}

bool _CSqlQueryScriptable::isSelect() const
{
    return m_xQuery.isSelect();
}

bool _CSqlQueryScriptable::isValid() const
{
    return m_xQuery.isValid();
}

bool _CSqlQueryScriptable::isNull(int field) const
{
    // QSqlQuery also answers true when the query is inactive, is not on a row or has no such
    // field, so true does not prove a stored NULL.
    return m_xQuery.isNull(field);
}

bool _CSqlQueryScriptable::isNull(const QString& name) const
{
    return m_xQuery.isNull(name);
}

bool _CSqlQueryScriptable::first()
{
    return activeSelect() && m_xQuery.first();
}

bool _CSqlQueryScriptable::last()
{
    return activeSelect() && m_xQuery.last();
}

bool _CSqlQueryScriptable::previous()
{
    return activeSelect() && m_xQuery.previous();
}

bool _CSqlQueryScriptable::next()
{
    return activeSelect() && m_xQuery.next();
}

bool _CSqlQueryScriptable::seek(int index, bool relative)
{
    // From row 2, seek(2, true) goes to row 4, while seek(2) stays at row 2.
    return activeSelect() && m_xQuery.seek(index, relative);
}

bool _CSqlQueryScriptable::nextResult()
{
    // Not guarded by activeSelect(), because a batch may yield a select after a statement that is
    // none.
    return m_xQuery.nextResult();
}

int _CSqlQueryScriptable::numRowsAffected() const
{
    return m_xQuery.isActive() ? m_xQuery.numRowsAffected() : -1;
}

int _CSqlQueryScriptable::size() const
{
    return m_xQuery.size();
}

QString _CSqlQueryScriptable::numericalPrecisionPolicy() const
{
    return _CSqlDatabaseScriptable::numericalPrecisionPolicyToString(m_xQuery.numericalPrecisionPolicy());
}

void _CSqlQueryScriptable::setNumericalPrecisionPolicy(const QString& precisionPolicy)
{
    m_xQuery.setNumericalPrecisionPolicy(_CSqlDatabaseScriptable::numericalPrecisionPolicyFromString(
        precisionPolicy, m_xQuery.numericalPrecisionPolicy()));
}

bool _CSqlQueryScriptable::prepare(const QString& query)
{
    return m_xQuery.prepare(query);
}

QJSValue _CSqlQueryScriptable::record() const
{
    const QSqlRecord r = m_xQuery.record();
    QJSEngine* pEngine = qjsEngine(this);
    // A statement without result columns has an empty record and gives undefined.
    if (r.isEmpty() || !pEngine)
        return QJSValue();
    return pEngine->newQObject(new _CSqlRecordScriptable(r));
}

void _CSqlQueryScriptable::setForwardOnly(bool forward)
{
    // QtSql expects this before the statement is prepared or executed.
    m_xQuery.setForwardOnly(forward);
}

QJSValue _CSqlQueryScriptable::value(int index) const
{
    return out(m_xQuery.value(index));
}

QJSValue _CSqlQueryScriptable::value(const QString& name) const
{
    return out(m_xQuery.value(name));
}

QJSValue _CSqlQueryScriptable::lastError() const
{
    return _CSqlDatabaseScriptable::lastError(qjsEngine(this), m_xQuery.lastError());
}
