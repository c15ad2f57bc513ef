// Script functions held past their call.
#include "plugins/JSCallback.h"

#include "widgets/JSValue.h"

#include <QJSEngine>

namespace {
QJSEngine* engineOf(const QJSValue& v)
{
    // The value's own engine is the only way to tell when the function's run has ended.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return v.engine();
    QT_WARNING_POP
}
} // namespace

_CJSCallback::_CJSCallback(const QJSValue& xFn) : m_pEngine(engineOf(xFn)), m_xFn(xFn) {}

bool _CJSCallback::isCallable() const
{
    return m_pEngine && m_xFn.isCallable();
}

QJSValue _CJSCallback::call()
{
    if (!m_pEngine) {
        m_xFn = QJSValue();
        return QJSValue();
    }
    return _CJSValue(m_xFn).call();
}
