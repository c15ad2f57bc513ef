// The script SQL record and field objects.
#include "plugins/SqlRecordScriptable.h"

#include "plugins/SqlDatabaseScriptable.h"

#include <QDebug>
#include <QJSEngine>
#include <QRegularExpression>

namespace {

// Exposes QtSql fields and records to scripts by forwarding calls to a held QSqlField or
// QSqlRecord. Script values are converted by two helpers, which take the engine from the wrapper
// object itself, so no caller has to pass one. A field read from a record is a copy, and putting
// one into a record copies it again. To edit a field of a record, a script therefore reads it,
// changes it and hands it back with replace.
QJSValue outOf(const QObject* p, const QVariant& v)
{
    return _CSqlDatabaseScriptable::JSValueFromVariant(qjsEngine(p), v);
}

QVariant inOf(const QObject* p, const QJSValue& v)
{
    return _CSqlDatabaseScriptable::variantFromJSValue(qjsEngine(p), v);
}

} // namespace

// ---- field ----

_CSqlFieldScriptable::_CSqlFieldScriptable() = default;

_CSqlFieldScriptable::_CSqlFieldScriptable(const QSqlField& x) : m_xField(x) {}

// QtSql ignores this call and setValue on a read-only field, without reporting an error, so the
// read-only flag has to come off first.
void _CSqlFieldScriptable::clear()
{
    m_xField.clear();
}

QJSValue _CSqlFieldScriptable::value() const
{
    return outOf(this, m_xField.value());
}

QJSValue _CSqlFieldScriptable::defaultValue() const
{
    return outOf(this, m_xField.defaultValue());
}

void _CSqlFieldScriptable::setValue(const QJSValue& value)
{
    m_xField.setValue(inOf(this, value));
}

void _CSqlFieldScriptable::setDefaultValue(const QJSValue& value)
{
    m_xField.setDefaultValue(inOf(this, value));
}

bool _CSqlFieldScriptable::isAutoValue() const
{
    return m_xField.isAutoValue();
}

bool _CSqlFieldScriptable::isGenerated() const
{
    return m_xField.isGenerated();
}

bool _CSqlFieldScriptable::isNull() const
{
    return m_xField.isNull();
}

bool _CSqlFieldScriptable::isReadOnly() const
{
    return m_xField.isReadOnly();
}

// Validity depends on the field's type, not its value: a field made by the default constructor has
// no type and stays invalid until setType gives it one.
bool _CSqlFieldScriptable::isValid() const
{
    return m_xField.isValid();
}

int _CSqlFieldScriptable::length() const
{
    return m_xField.length();
}

int _CSqlFieldScriptable::precision() const
{
    return m_xField.precision();
}

QString _CSqlFieldScriptable::name() const
{
    return m_xField.name();
}

QString _CSqlFieldScriptable::tableName() const
{
    return m_xField.tableName();
}

QString _CSqlFieldScriptable::requiredStatus() const
{
    switch (m_xField.requiredStatus()) {
    case QSqlField::Required:
        return QStringLiteral("Required");
    case QSqlField::Optional:
        return QStringLiteral("Optional");
    case QSqlField::Unknown:
        return QStringLiteral("Unknown");
    }
    return QString();
}

void _CSqlFieldScriptable::setRequiredStatus(const QString& required)
{
    // The required words are tried first, so a text holding words of both kinds sets Required. A
    // text that matches neither, "Unknown" included, is logged and leaves the status as it was.
    if (_CSqlDatabaseScriptable::matchesNoCase("required|require|req", required))
        m_xField.setRequiredStatus(QSqlField::Required);
    else if (_CSqlDatabaseScriptable::matchesNoCase("optional|option|opt", required))
        m_xField.setRequiredStatus(QSqlField::Optional);
    else
        qWarning().noquote() << "CSqlFieldScriptable::setRequiredStatus(): Bad parameter:" << required;
}

void _CSqlFieldScriptable::setRequired(bool required)
{
    // True becomes Required and false Optional, so this call cannot bring back Unknown.
    m_xField.setRequired(required);
}

void _CSqlFieldScriptable::setAutoValue(bool autoVal)
{
    m_xField.setAutoValue(autoVal);
}

void _CSqlFieldScriptable::setGenerated(bool gen)
{
    m_xField.setGenerated(gen);
}

void _CSqlFieldScriptable::setReadOnly(bool readOnly)
{
    m_xField.setReadOnly(readOnly);
}

void _CSqlFieldScriptable::setLength(int fieldLength)
{
    m_xField.setLength(fieldLength);
}

void _CSqlFieldScriptable::setPrecision(int precision)
{
    m_xField.setPrecision(precision);
}

void _CSqlFieldScriptable::setName(const QString& name)
{
    m_xField.setName(name);
}

void _CSqlFieldScriptable::setTableName(const QString& table)
{
    m_xField.setTableName(table);
}

QString _CSqlFieldScriptable::type() const
{
    const QVariant::Type n = m_xField.type();
    return n == QVariant::Invalid ? QString() : QString::fromLatin1(QVariant::typeToName(int(n)));
}

void _CSqlFieldScriptable::setType(const QString& type)
{
    const QByteArray s = type.toLatin1();
    // A name Qt does not know becomes the Invalid type. After that isValid is false, type is empty
    // and the record's append, insert and replace skip this field.
    m_xField.setType(QVariant::nameToType(s.constData()));
}

// ---- record ----

_CSqlRecordScriptable::_CSqlRecordScriptable() = default;

_CSqlRecordScriptable::_CSqlRecordScriptable(const QSqlRecord& x) : m_xRecord(x) {}

// Lookups by index and by name both end here. QtSql answers a missing field with an invalid one,
// which becomes undefined for the script.
QJSValue _CSqlRecordScriptable::wrapField(const QSqlField& x) const
{
    QJSEngine* pEngine = qjsEngine(this);
    if (!x.isValid() || !pEngine)
        return QJSValue();
    // The new wrapper has no parent, so the engine owns it and its garbage collector deletes it.
    return pEngine->newQObject(new _CSqlFieldScriptable(x));
}

namespace {
// Null for a value that is no field object and for a field without a type. The pointer leads into
// the script object, so callers copy from it at once and do not keep it.
const QSqlField* validField(const QJSValue& v)
{
    const auto* p = qobject_cast<const _CSqlFieldScriptable*>(v.toQObject());
    return (p && p->field().isValid()) ? &p->field() : nullptr;
}
} // namespace

void _CSqlRecordScriptable::clear()
{
    m_xRecord.clear();
}

// Unlike clear, which drops the fields themselves, this keeps them and sets their values to NULL,
// so count stays the same.
void _CSqlRecordScriptable::clearValues()
{
    m_xRecord.clearValues();
}

bool _CSqlRecordScriptable::contains(const QString& name) const
{
    return m_xRecord.contains(name);
}

int _CSqlRecordScriptable::count() const
{
    return m_xRecord.count();
}

QJSValue _CSqlRecordScriptable::field(int index) const
{
    return wrapField(m_xRecord.field(index));
}

QJSValue _CSqlRecordScriptable::field(const QString& name) const
{
    return wrapField(m_xRecord.field(name));
}

// A value that validField rejects is ignored without a report; a script can compare count before
// and after to see whether the field was added.
void _CSqlRecordScriptable::append(const QJSValue& field)
{
    if (const QSqlField* p = validField(field))
        m_xRecord.append(*p);
}

void _CSqlRecordScriptable::insert(int pos, const QJSValue& field)
{
    if (const QSqlField* p = validField(field))
        m_xRecord.insert(pos, *p);
}

void _CSqlRecordScriptable::replace(int pos, const QJSValue& field)
{
    if (const QSqlField* p = validField(field))
        m_xRecord.replace(pos, *p);
}

QString _CSqlRecordScriptable::fieldName(int index) const
{
    return m_xRecord.fieldName(index);
}

// Gives -1 when no field has the name; QtSql compares names without regard to case.
int _CSqlRecordScriptable::indexOf(const QString& name) const
{
    return m_xRecord.indexOf(name);
}

bool _CSqlRecordScriptable::isEmpty() const
{
    return m_xRecord.isEmpty();
}

bool _CSqlRecordScriptable::isGenerated(const QString& name) const
{
    return m_xRecord.isGenerated(name);
}

bool _CSqlRecordScriptable::isGenerated(int index) const
{
    return m_xRecord.isGenerated(index);
}

// Also true when there is no such field, so contains is needed to tell a NULL value from a missing
// name.
bool _CSqlRecordScriptable::isNull(const QString& name) const
{
    return m_xRecord.isNull(name);
}

bool _CSqlRecordScriptable::isNull(int index) const
{
    return m_xRecord.isNull(index);
}

void _CSqlRecordScriptable::remove(int pos)
{
    m_xRecord.remove(pos);
}

void _CSqlRecordScriptable::setGenerated(const QString& name, bool generated)
{
    m_xRecord.setGenerated(name, generated);
}

void _CSqlRecordScriptable::setGenerated(int index, bool generated)
{
    m_xRecord.setGenerated(index, generated);
}

void _CSqlRecordScriptable::setNull(int index)
{
    m_xRecord.setNull(index);
}

void _CSqlRecordScriptable::setNull(const QString& name)
{
    m_xRecord.setNull(name);
}

QJSValue _CSqlRecordScriptable::value(int index) const
{
    return outOf(this, m_xRecord.value(index));
}

QJSValue _CSqlRecordScriptable::value(const QString& name) const
{
    return outOf(this, m_xRecord.value(name));
}

// QtSql ignores an index outside the record: with three fields, index 3 changes nothing.
void _CSqlRecordScriptable::setValue(int index, const QJSValue& val)
{
    m_xRecord.setValue(index, inOf(this, val));
}

void _CSqlRecordScriptable::setValue(const QString& name, const QJSValue& val)
{
    m_xRecord.setValue(name, inOf(this, val));
}
