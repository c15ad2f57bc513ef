// Option reads, calls and error boxes on script values.
#include "widgets/JSValue.h"

#include "widgets/QMsgBox.h"

#include <QRegularExpression>

QJSValue _CJSValue::property(const QString& sNames) const
{
    QJSValue xResult;
    if (!m_v.isObject())
        return xResult;
    static const QRegularExpression s_reSep(QStringLiteral("[;|,\\s]+"));
    const QStringList vNames = QString(sNames).replace(s_reSep, QStringLiteral(",")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& sRaw : vNames) {
        const QString sName = sRaw.trimmed();
        if (sName.isEmpty() || !m_v.hasProperty(sName))
            continue;
        xResult = m_v.property(sName);
        if (!xResult.isUndefined() && !xResult.isNull())
            break;
    }
    return xResult;
}

QJSValue _CJSValue::call(const QList<QJSValue>& vArgs) const
{
    if (!m_v.isCallable())
        return QJSValue();
    QJSValue xFn = m_v; // QJSValue::call is not const; the copy shares the value
    return xFn.call(vArgs);
}

bool _CJSValue::showErrMsg(const QString& sMsg, const QString& sFile) const
{
    if (!m_v.isError())
        return false;
    QMsgBox xBox(sMsg.isEmpty() ? QStringLiteral("Uncaught exception running js code.") : sMsg);
    if (xBox.m_vMsgLines.isEmpty() || !xBox.m_vMsgLines.constLast().isEmpty())
        xBox.m_vMsgLines << QString();
    if (!sFile.isEmpty())
        xBox.m_vMsgLines << QStringLiteral("File: %1").arg(sFile) << QString();
    xBox.m_vMsgLines << QStringLiteral("Line: %1").arg(m_v.property(QStringLiteral("lineNumber")).toInt())
                     << QString() << m_v.toString();
    xBox.critical();
    return true;
}
