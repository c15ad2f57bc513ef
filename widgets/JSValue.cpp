// Script value helpers: aliased property reads, calls and the script error box.
#include "widgets/JSValue.h"

#include "widgets/QMsgBox.h"

#include <QRegularExpression>
#include <QStringList>

QJSValue _CJSValue::property(const QString& sNames) const
{
    QJSValue vResult;
    if (!m_v.isObject())
        return vResult;
    static const QRegularExpression s_reSep(QStringLiteral("[;|,\\s]+"));
    const QStringList vNames = sNames.split(s_reSep, Qt::SkipEmptyParts);
    for (const QString& sName : vNames) {
        const QString s = sName.trimmed();
        if (s.isEmpty() || !m_v.hasProperty(s))
            continue;
        vResult = m_v.property(s);
        if (!vResult.isUndefined() && !vResult.isNull())
            break;
    }
    return vResult;
}

QJSValue _CJSValue::call(const QJSValueList& vArgs) const
{
    if (!m_v.isCallable())
        return QJSValue();
    // Without an explicit this-object a (non-strict) function sees the global object.
    QJSValue v = m_v; // a copy refers to the same script value
    return v.call(vArgs);
}

bool _CJSValue::showErrMsg(const QString& sMsg, const QString& sFileName) const
{
    if (!m_v.isError())
        return false;
    QStringList v;
    v << (sMsg.isEmpty() ? QStringLiteral("Uncaught exception running js code.") : sMsg);
    if (!sFileName.isEmpty())
        v << QString() << QStringLiteral("File: %1").arg(sFileName);
    v << QString() << QStringLiteral("Line: %1").arg(m_v.property(QStringLiteral("lineNumber")).toInt());
    v << QString() << m_v.toString();
    QMsgBox xBox(QString(), QString(), false, 0, nullptr);
    xBox.m_vMsgLines = v << QString();
    xBox.critical();
    return true;
}
