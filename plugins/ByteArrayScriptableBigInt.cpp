// The byte array's big-integer methods: bytes as a number and the RSA block cipher.
#include "plugins/ByteArrayScriptable.h"

#include "core/NamedVar.h"
#include "plugins/BigIntScriptable.h"
#include "plugins/Rsa.h"

#include <QDebug>
#include <QJSEngine>

// Turns the bytes into a big integer and runs RSA over them with big-integer keys. toBigInt()
// fills a temporary number, which must be copied into the script object before it is cleared. Both
// RSA methods share one helper that checks the arguments, calls the given _CRsa function and wraps
// the output. Without an engine the results are undefined.
QJSValue _CByteArrayScriptable::toBigInt() const
{
    QJSEngine* pEngine = qjsEngine(this);
    if (!pEngine)
        return QJSValue();
    // The size only causes a warning; the conversion still goes ahead.
    if (m_xBytes.size() > 65536)
        qWarning().noquote() << "Creating big number from large memory buffer larger than:" << 65536
                             << _CNamedVar<int>("nBytes", m_xBytes.size());
    _CMpz x; // stays unset without GMP: the result then answers every call with failure
    x.init(m_xBytes.constData(), size_t(m_xBytes.size()), 1);
    QJSValue v = _CBigIntScriptable::_makeJSValue(*pEngine, x);
    x.clear();
    return v;
}

namespace {

using FnRsa = bool (*)(const QByteArray&, QByteArray&, const _CMpz&, const _CMpz&);

QJSValue rsa(const _CByteArrayScriptable& xThis, const QJSValue& n0, const QJSValue& ed0, FnRsa fn)
{
    const _CBigIntScriptable* pN = _CBigIntScriptable::fromJSValue(n0);
    const _CBigIntScriptable* pE = _CBigIntScriptable::fromJSValue(ed0);
    QByteArray vOut;
    // Refused arguments never reach fn, and a failing fn has its partial output dropped, so the
    // script sees an empty array in both cases.
    if (pN && pE && !xThis.bytes().isEmpty() && !pN->value().isZero() && !pE->value().isZero() &&
        !fn(xThis.bytes(), vOut, pN->value(), pE->value()))
        vOut.clear();
    return xThis._makeJSValue(vOut);
}

} // namespace

QJSValue _CByteArrayScriptable::rsaEncrypt(const QJSValue& n0, const QJSValue& ed0) const
{
    return rsa(*this, n0, ed0, &_CRsa::encrypt);
}

QJSValue _CByteArrayScriptable::rsaDecrypt(const QJSValue& n0, const QJSValue& ed0) const
{
    return rsa(*this, n0, ed0, &_CRsa::decrypt);
}
