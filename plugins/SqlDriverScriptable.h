// The script SQL driver "CSqlDriver" of a connection (may change it) or of a query (read
// only). It follows the driver with a guarded pointer: once the connection and its driver
// are gone the object answers as having no driver.
#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QSqlDriver>
#include <QString>
#include <QStringList>

class _CSqlDriverScriptable : public QObject
{
    Q_OBJECT

public:
    _CSqlDriverScriptable(QSqlDriver* pRW, const QSqlDriver* pRO);

    Q_INVOKABLE bool isNull() const;
    Q_INVOKABLE bool isValid() const;
    Q_INVOKABLE bool isOpen() const;
    Q_INVOKABLE bool isOpenError() const;
    Q_INVOKABLE bool beginTransaction();
    Q_INVOKABLE bool commitTransaction();
    Q_INVOKABLE bool rollbackTransaction();
    Q_INVOKABLE void close();
    // type: "FieldName"/"Field" or "TableName"/"Table", any case.
    Q_INVOKABLE QString escapeIdentifier(const QString& identifier, const QString& type) const;
    Q_INVOKABLE bool isIdentifierEscaped(const QString& identifier, const QString& type) const;
    Q_INVOKABLE QString formatValue(const QJSValue& field, bool trimStrings = false) const;
    Q_INVOKABLE bool hasFeature(const QString& feature) const;
    Q_INVOKABLE QString numericalPrecisionPolicy() const;
    Q_INVOKABLE void setNumericalPrecisionPolicy(const QString& precisionPolicy);
    Q_INVOKABLE QStringList tables(const QString& tableType) const;
    Q_INVOKABLE QJSValue lastError() const;

private:
    QSqlDriver* pRW() const;
    const QSqlDriver* pRO() const;

    QPointer<QSqlDriver> m_pDriverRW;
    QPointer<QSqlDriver> m_pDriverRO; // never changed through this pointer
};
