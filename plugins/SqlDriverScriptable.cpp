// The script SQL driver object.
#include "plugins/SqlDriverScriptable.h"

#include "plugins/SqlDatabaseScriptable.h"
#include "plugins/SqlRecordScriptable.h"

#include <QDebug>
#include <QJSEngine>
#include <QRegularExpression>

namespace {

// The identifier type of a text; false when it names neither.
bool identifierType(const QString& s, QSqlDriver::IdentifierType& n)
{
    // The anchors make the whole text count, so "tablename" or "FIELD" is accepted while "Fields"
    // is not.
    if (_CSqlDatabaseScriptable::matchesNoCase("^(FieldName|Field)$", s)) {
        n = QSqlDriver::FieldName;
        return true;
    }
    if (_CSqlDatabaseScriptable::matchesNoCase("^(TableName|Table)$", s)) {
        n = QSqlDriver::TableName;
        return true;
    }
    // n is left unassigned on this path, so callers must test the result before they use n.
    return false;
}

} // namespace

// ---- driver ----

_CSqlDriverScriptable::_CSqlDriverScriptable(QSqlDriver* pRW, const QSqlDriver* pRO)
    : m_pDriverRW(pRW), m_pDriverRO(const_cast<QSqlDriver*>(pRO))
{
}

// The way to the driver for every method that changes something. It yields null, after a warning,
// both for an object built without a writable driver and for one whose driver has since been
// destroyed, because QPointer clears itself. Callers must therefore test the result.
QSqlDriver* _CSqlDriverScriptable::pRW() const
{
    if (!m_pDriverRW)
        qWarning() << "Sql driver is currently Readonly.";
    return m_pDriverRW;
}

const QSqlDriver* _CSqlDriverScriptable::pRO() const
{
    // The read pointer comes first and the writable one stands in for it, so an object given only
    // one of the two can still answer reads.
    return m_pDriverRO ? m_pDriverRO.data() : m_pDriverRW.data();
}

bool _CSqlDriverScriptable::isNull() const
{
    return !pRO();
}

bool _CSqlDriverScriptable::isValid() const
{
    return pRO() != nullptr;
}

bool _CSqlDriverScriptable::isOpen() const
{
    const QSqlDriver* p = pRO();
    // The null test must come first: without a driver the answer is false and nothing is
    // dereferenced.
    return p && p->isOpen();
}

bool _CSqlDriverScriptable::isOpenError() const
{
    const QSqlDriver* p = pRO();
    return p && p->isOpenError();
}

bool _CSqlDriverScriptable::beginTransaction()
{
    QSqlDriver* p = pRW();
    // With no writable driver the script gets false, the same value as when the driver itself
    // refuses.
    return p && p->beginTransaction();
}

bool _CSqlDriverScriptable::commitTransaction()
{
    QSqlDriver* p = pRW();
    return p && p->commitTransaction();
}

bool _CSqlDriverScriptable::rollbackTransaction()
{
    QSqlDriver* p = pRW();
    return p && p->rollbackTransaction();
}

void _CSqlDriverScriptable::close()
{
    if (QSqlDriver* p = pRW())
        p->close();
}

QString _CSqlDriverScriptable::escapeIdentifier(const QString& identifier, const QString& type) const
{
    // n has no value until identifierType() succeeds. The condition below keeps that order, so an
    // unknown type gives an empty string and n is never read unset.
    QSqlDriver::IdentifierType n;
    const QSqlDriver* p = pRO();
    return (p && identifierType(type, n)) ? p->escapeIdentifier(identifier, n) : QString();
}

bool _CSqlDriverScriptable::isIdentifierEscaped(const QString& identifier, const QString& type) const
{
    QSqlDriver::IdentifierType n;
    const QSqlDriver* p = pRO();
    // The && chain runs from left to right: driver present, type recognised, and only then the
    // call that reads n.
    return p && identifierType(type, n) && p->isIdentifierEscaped(identifier, n);
}

QString _CSqlDriverScriptable::formatValue(const QJSValue& field, bool trimStrings) const
{
    // toQObject() gives null for a plain value and qobject_cast gives null for an object of
    // another class, so anything but a field object ends as an empty string.
    const auto* pField = qobject_cast<const _CSqlFieldScriptable*>(field.toQObject());
    const QSqlDriver* p = pRO();
    return (p && pField) ? p->formatValue(pField->field(), trimStrings) : QString();
}

bool _CSqlDriverScriptable::hasFeature(const QString& feature) const
{
    // A name's index is cast to QSqlDriver::DriverFeature, so this order must match Qt's
    // enumeration exactly. For example "BLOB" stands at index 2, the value of QSqlDriver::BLOB;
    // inserting or sorting names would ask about the wrong feature.
    static const char* const s_vNames[] = {"Transactions",
                                           "QuerySize",
                                           "BLOB",
                                           "Unicode",
                                           "PreparedQueries",
                                           "NamedPlaceholders",
                                           "PositionalPlaceholders",
                                           "LastInsertId",
                                           "BatchOperations",
                                           "SimpleLocking",
                                           "LowPrecisionNumbers",
                                           "EventNotifications",
                                           "FinishQuery",
                                           "MultipleResultSets",
                                           "CancelQuery"};
    const QSqlDriver* p = pRO();
    // Both sides are compared in upper case, so " blob " becomes "BLOB" and matches.
    const QString s = feature.trimmed().toUpper();
    // Testing p in the loop condition skips the search when there is no driver.
    for (int i = 0; p && i < int(sizeof(s_vNames) / sizeof(s_vNames[0])); ++i)
        if (s == QString::fromLatin1(s_vNames[i]).toUpper())
            return p->hasFeature(QSqlDriver::DriverFeature(i));
    // An unknown name gives the same false as a feature the driver lacks.
    return false;
}

QString _CSqlDriverScriptable::numericalPrecisionPolicy() const
{
    const QSqlDriver* p = pRO();
    return p ? _CSqlDatabaseScriptable::numericalPrecisionPolicyToString(p->numericalPrecisionPolicy())
             : QString();
}

void _CSqlDriverScriptable::setNumericalPrecisionPolicy(const QString& precisionPolicy)
{
    // The driver's present policy is passed as the fallback, so an unrecognised text sets the same
    // policy again.
    if (QSqlDriver* p = pRW())
        p->setNumericalPrecisionPolicy(_CSqlDatabaseScriptable::numericalPrecisionPolicyFromString(
            precisionPolicy, p->numericalPrecisionPolicy()));
}

QStringList _CSqlDriverScriptable::tables(const QString& tableType) const
{
    const QSqlDriver* p = pRO();
    return p ? p->tables(_CSqlDatabaseScriptable::tableTypeFromString(tableType)) : QStringList();
}

QJSValue _CSqlDriverScriptable::lastError() const
{
    const QSqlDriver* p = pRO();
    // Without a driver the script sees undefined, just as it does when there is no error.
    return p ? _CSqlDatabaseScriptable::lastError(qjsEngine(this), p->lastError()) : QJSValue();
}
