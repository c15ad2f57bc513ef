// The script SQL record "CSqlRecord" and field "CSqlField": independent copies of QtSql's
// records and fields with their values.
#pragma once

#include <QJSValue>
#include <QObject>
#include <QSqlField>
#include <QSqlRecord>
#include <QString>

// Two script objects, each holding a QtSql value by copy: a field with its type, value and flags,
// and a record made of such fields. Both can be built empty by a script, or filled from C++ by a
// constructor that scripts cannot call. The record passes fields out as new field objects and
// takes them back by reading the QSqlField they hold, so the two kinds of object share no state a
// script could change.
class _CSqlFieldScriptable : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE _CSqlFieldScriptable();
    explicit _CSqlFieldScriptable(const QSqlField& x);

    // For C++ only, as it is not invokable. The reference is into this object and ends with it.
    const QSqlField& field() const { return m_xField; }

    Q_INVOKABLE void clear();
    Q_INVOKABLE QJSValue value() const;
    Q_INVOKABLE QJSValue defaultValue() const;
    Q_INVOKABLE void setValue(const QJSValue& value);
    Q_INVOKABLE void setDefaultValue(const QJSValue& value);
    Q_INVOKABLE bool isAutoValue() const;
    Q_INVOKABLE bool isGenerated() const;
    Q_INVOKABLE bool isNull() const;
    Q_INVOKABLE bool isReadOnly() const;
    Q_INVOKABLE bool isValid() const;
    Q_INVOKABLE int length() const;
    Q_INVOKABLE int precision() const;
    Q_INVOKABLE QString name() const;
    Q_INVOKABLE QString tableName() const;
    // "Required", "Optional", "Unknown".
    Q_INVOKABLE QString requiredStatus() const;
    // Searches the text for req/require/required, then opt/option/optional.
    Q_INVOKABLE void setRequiredStatus(const QString& required);
    Q_INVOKABLE void setRequired(bool required);
    Q_INVOKABLE void setAutoValue(bool autoVal);
    Q_INVOKABLE void setGenerated(bool gen);
    Q_INVOKABLE void setReadOnly(bool readOnly);
    Q_INVOKABLE void setLength(int fieldLength);
    Q_INVOKABLE void setPrecision(int precision);
    Q_INVOKABLE void setName(const QString& name);
    Q_INVOKABLE void setTableName(const QString& table);
    // Qt's type names (int, double, QString, QByteArray, ...); empty for none.
    Q_INVOKABLE QString type() const;
    Q_INVOKABLE void setType(const QString& type);

private:
    // Held by value, so the object stays usable after the record it was copied from is gone.
    QSqlField m_xField;
};

// Holds its fields in order, numbered from 0, and reaches them by index or by name; where a name
// occurs twice, the first field answers.
class _CSqlRecordScriptable : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE _CSqlRecordScriptable();
    explicit _CSqlRecordScriptable(const QSqlRecord& x);

    Q_INVOKABLE void clear();
    Q_INVOKABLE void clearValues();
    Q_INVOKABLE bool contains(const QString& name) const;
    Q_INVOKABLE int count() const;
    Q_INVOKABLE QJSValue field(int index) const;
    Q_INVOKABLE QJSValue field(const QString& name) const;
    Q_INVOKABLE void append(const QJSValue& field);
    Q_INVOKABLE void insert(int pos, const QJSValue& field);
    Q_INVOKABLE void replace(int pos, const QJSValue& field);
    Q_INVOKABLE QString fieldName(int index) const;
    Q_INVOKABLE int indexOf(const QString& name) const;
    Q_INVOKABLE bool isEmpty() const;
    Q_INVOKABLE bool isGenerated(const QString& name) const;
    Q_INVOKABLE bool isGenerated(int index) const;
    Q_INVOKABLE bool isNull(const QString& name) const;
    Q_INVOKABLE bool isNull(int index) const;
    Q_INVOKABLE void remove(int pos);
    Q_INVOKABLE void setGenerated(const QString& name, bool generated);
    Q_INVOKABLE void setGenerated(int index, bool generated);
    Q_INVOKABLE void setNull(int index);
    Q_INVOKABLE void setNull(const QString& name);
    // Scripts see both overloads under one name and the engine picks by the argument: value(0)
    // goes by position, value("id") by name.
    Q_INVOKABLE QJSValue value(int index) const;
    Q_INVOKABLE QJSValue value(const QString& name) const;
    Q_INVOKABLE void setValue(int index, const QJSValue& val);
    Q_INVOKABLE void setValue(const QString& name, const QJSValue& val);

private:
    // Const because it only copies x into a new object; the record is not touched.
    QJSValue wrapField(const QSqlField& x) const;
    QSqlRecord m_xRecord;
};
