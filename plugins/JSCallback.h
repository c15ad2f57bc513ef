// A script function kept by a dialog for a later call: once the engine it belongs to is
// gone (its plug-in run ended), it is dropped and calling it does nothing.
#pragma once

#include <QJSValue>
#include <QPointer>

class QJSEngine;

class _CJSCallback
{
public:
    _CJSCallback() = default;
    explicit _CJSCallback(const QJSValue& xFn);

    // The function's engine is still there and the value is callable.
    bool isCallable() const;
    // Calls it with no arguments (through _CJSValue::call); undefined when it is not
    // callable or its engine is gone.
    QJSValue call();

private:
    QPointer<QJSEngine> m_pEngine;
    QJSValue m_xFn;
};
