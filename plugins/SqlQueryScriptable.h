// The script SQL query "CSqlQuery": statements on a connection, bound values, result rows.
#pragma once

#include <QJSValue>
#include <QObject>
#include <QSqlQuery>
#include <QString>

// Lets a script prepare, run and read SQL statements through a QSqlQuery held by value. A
// script-made object gets its connection and first statement from init(), while C++ code can wrap
// a query it already has. Placeholders are filled after preparing and before exec(), and rows are
// read after a successful move. Overloads let the script name a placeholder or column by text or
// by number.
class _CSqlQueryScriptable : public QObject
{
    Q_OBJECT

public:
    // Invokable so that script code can construct the class; init() then chooses the connection.
    Q_INVOKABLE _CSqlQueryScriptable();
    explicit _CSqlQueryScriptable(const QSqlQuery& q);

    // Binds the query to a CSqlDatabase (anything else: the default connection) and
    // prepares sQuery.
    Q_INVOKABLE void init(const QJSValue& xDb, const QString& sQuery = QString());
    Q_INVOKABLE int pos() const;
    Q_INVOKABLE int at() const;
    // The type text goes through paramTypeFromString(), so leaving it out binds an input value.
    Q_INVOKABLE void addBindValue(const QJSValue& val, const QString& paramType = QStringLiteral("In"));
    Q_INVOKABLE void bindValue(const QString& placeholder, const QJSValue& val,
                               const QString& paramType = QStringLiteral("In"));
    Q_INVOKABLE void bindValue(int pos, const QJSValue& val, const QString& paramType = QStringLiteral("In"));
    Q_INVOKABLE QJSValue boundValue(const QString& placeholder) const;
    Q_INVOKABLE QJSValue boundValue(int pos) const;
    Q_INVOKABLE QJSValue boundValues() const;
    Q_INVOKABLE void clear();
    Q_INVOKABLE void finish();
    Q_INVOKABLE QJSValue driver() const;
    Q_INVOKABLE bool exec(const QString& query);
    Q_INVOKABLE bool exec();
    // Each bound value should be a list here, with one entry per execution.
    Q_INVOKABLE bool execBatch(const QString& mode = QStringLiteral("ValuesAsRows"));
    Q_INVOKABLE QString executedQuery() const;
    Q_INVOKABLE QString lastQuery() const;
    Q_INVOKABLE bool isActive() const;
    Q_INVOKABLE bool isForwardOnly() const;
    Q_INVOKABLE bool isSelect() const;
    Q_INVOKABLE bool isValid() const;
    Q_INVOKABLE bool isNull(int field) const;
    Q_INVOKABLE bool isNull(const QString& name) const;
    Q_INVOKABLE bool first();
    Q_INVOKABLE bool last();
    Q_INVOKABLE bool previous();
    Q_INVOKABLE bool next();
    Q_INVOKABLE bool seek(int index, bool relative = false);
    Q_INVOKABLE bool nextResult();
    // QSqlQuery's count whenever the query is active; -1 otherwise.
    Q_INVOKABLE int numRowsAffected() const;
    // QSqlQuery gives -1 when the size is unknown, for instance with a driver lacking the
    // "QuerySize" feature, so loop on next() rather than on this number.
    Q_INVOKABLE int size() const;
    Q_INVOKABLE QString numericalPrecisionPolicy() const;
    Q_INVOKABLE void setNumericalPrecisionPolicy(const QString& precisionPolicy);
    // Preparing again discards earlier bindings, so bind afterwards.
    Q_INVOKABLE bool prepare(const QString& query);
    Q_INVOKABLE QJSValue record() const;
    Q_INVOKABLE void setForwardOnly(bool forward);
    Q_INVOKABLE QJSValue value(int index) const;
    Q_INVOKABLE QJSValue value(const QString& name) const;
    Q_INVOKABLE QJSValue lastError() const;

    // In, Out, In+Out (in either order, joined by nothing or one of "+,;&-"), Binary; else In.
    static QSql::ParamType paramTypeFromString(const QString& s);

private:
    // The guard of first(), last(), previous(), next() and seek(): after an UPDATE, say, they
    // return false without calling QSqlQuery.
    bool activeSelect() const { return m_xQuery.isActive() && m_xQuery.isSelect(); }
    QJSValue out(const QVariant& v) const;

    // init() assigns a new query here. It depends on its connection: once that is removed from
    // Qt's registry, the query stops working even though this object lives on.
    QSqlQuery m_xQuery;
};
