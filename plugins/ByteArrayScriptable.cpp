// Script byte arrays: conversion between script values and bytes.
#include "plugins/ByteArrayScriptable.h"

#include "core/NamedVar.h"
#include "core/StrUtils.h"
#include "core/TextFile.h"
#include "plugins/BigIntScriptable.h"

#include <QDebug>
#include <QJSEngine>

namespace {

// Characters that are no hexadecimal digits are not skipped but count as 0, so separators take up
// a digit: 4G-1 is read as 4001 and gives the bytes 40 01. Replacing them first means the pair
// loop never meets a negative digit value.
QByteArray hexToBytes(const QString& sText)
{
    QByteArray xDigits = sText.toLatin1();
    for (char& c : xDigits)
        if (_CStrUtils::hexDigit(c) < 0)
            c = '0';
    if (xDigits.size() % 2) {
        qWarning().noquote() << "Odd number of hexadecimal characters supplied to initialize CByteArray."
                             << _CNamedVar<int>("nLen", xDigits.size());
        // The last digit is dropped rather than padded: ABC gives the single byte AB.
        xDigits.chop(1);
    }
    QByteArray xOut;
    xOut.reserve(xDigits.size() / 2);
    for (int i = 0; i + 1 < xDigits.size(); i += 2)
        xOut.append(
            static_cast<char>(_CStrUtils::hexDigit(xDigits[i]) * 16 + _CStrUtils::hexDigit(xDigits[i + 1])));
    return xOut;
}

QByteArray encodeText(const QString& sText, const QString& sEncoding)
{
    const QString e = sEncoding.trimmed().toUpper();
    if (e == QLatin1String("UTF8") || e == QLatin1String("UTF-8"))
        return sText.toUtf8();
    if (e == QLatin1String("ASCII") || e == QLatin1String("LATIN1"))
        return sText.toLatin1();
    if (e == QLatin1String("BASE64"))
        return QByteArray::fromBase64(sText.toLatin1());
    if (e == QLatin1String("HEX") || e == QLatin1String("HEXADECIMAL"))
        return hexToBytes(sText);
    // LOCAL8BIT and ANSI need no branch of their own because they end here. So does an omitted
    // encoding, which arrives as the text "undefined".
    return sText.toLocal8Bit();
}

// The bytes before the first zero byte.
QByteArray upToZero(const QByteArray& x)
{
    const int i = x.indexOf('\0');
    return i < 0 ? x : x.left(i);
}

} // namespace

_CByteArrayScriptable::_CByteArrayScriptable() = default;

_CByteArrayScriptable::_CByteArrayScriptable(const QJSValue& xObj) : _CByteArrayScriptable(xObj, QJSValue())
{
}

_CByteArrayScriptable::_CByteArrayScriptable(const QJSValue& xObj, const QJSValue& xOpt)
{
    init(xObj, xOpt);
}

QJSValue _CByteArrayScriptable::_makeJSValue(QJSEngine& xEngine, const QByteArray& xBytes)
{
    // The bytes are set directly, past init(), so they are taken as they are, without any encoding
    // step. Having no parent, the object belongs to the engine.
    auto* p = new _CByteArrayScriptable();
    p->m_xBytes = xBytes;
    return xEngine.newQObject(p);
}

QJSValue _CByteArrayScriptable::_makeJSValue(const QByteArray& xBytes) const
{
    QJSEngine* pEngine = qjsEngine(this);
    return pEngine ? _makeJSValue(*pEngine, xBytes) : QJSValue();
}

const _CByteArrayScriptable* _CByteArrayScriptable::fromJSValue(const QJSValue& v)
{
    return v.isQObject() ? qobject_cast<const _CByteArrayScriptable*>(v.toQObject()) : nullptr;
}

QByteArray _CByteArrayScriptable::_parseParamArray(const QJSValue& xObj, const QJSValue& xOpt) const
{
    // Without this test the array would receive the letters of the word "undefined", which is the
    // text form of that value.
    if (xObj.isUndefined())
        return QByteArray();
    QString sText;
    if (xObj.isQObject()) {
        // While a constructor runs, no engine is attached yet, so object arguments give no bytes
        // there; init() on the finished object accepts them.
        if (!qjsEngine(this)) {
            qCritical().noquote() << "Cannot call qjsEngine(this) from within CByteArray::ctor;"
                                  << _CNamedVar<QString>("xObj", xObj.toString())
                                  << _CNamedVar<QString>("xOpt", xOpt.toString());
            return QByteArray();
        }
        if (const _CByteArrayScriptable* pOther = fromJSValue(xObj))
            return pOther->m_xBytes;
        // A big integer gives the bytes of its magnitude, so the sign is lost.
        if (const _CBigIntScriptable* pBig = _CBigIntScriptable::fromJSValue(xObj)) {
            QByteArray v;
            return pBig->value().toByteArray(v) > 0 ? v : QByteArray();
        }
        // Any other QObject is treated as text, using its string form.
        sText = xObj.toString();
    } else {
        sText = xObj.toString();
    }
    if (sText.isEmpty())
        return QByteArray();
    return encodeText(sText, xOpt.toString());
}

void _CByteArrayScriptable::init(const QJSValue& xObj, const QJSValue& xOpt)
{
    // The array is emptied before the argument is read, so passing the array itself gives no
    // bytes.
    m_xBytes = QByteArray();
    const QByteArray x = _parseParamArray(xObj, xOpt);
    // An empty result is not assigned, because it could be an empty but non-null QByteArray; this
    // way the member stays null, as the contract of isNull() expects.
    if (!x.isEmpty())
        m_xBytes = x;
}

int _CByteArrayScriptable::size() const
{
    return m_xBytes.size();
}

int _CByteArrayScriptable::length() const
{
    return m_xBytes.size();
}

bool _CByteArrayScriptable::isEmpty() const
{
    return m_xBytes.isEmpty();
}

QString _CByteArrayScriptable::toStr(const QString& sEnc) const
{
    const QString e = sEnc.trimmed().toUpper();
    // The 8-bit decodings stop at the first zero byte, while base64 and hex cover the whole array:
    // the bytes 41 00 42 give "A" as LATIN1 but "410042" as HEX.
    if (e == QLatin1String("LOCAL8BIT") || e == QLatin1String("ANSI"))
        return QString::fromLocal8Bit(upToZero(m_xBytes));
    if (e == QLatin1String("ASCII") || e == QLatin1String("LATIN1"))
        return QString::fromLatin1(upToZero(m_xBytes));
    if (e == QLatin1String("BASE64"))
        return base64();
    if (e == QLatin1String("HEX") || e == QLatin1String("HEXADECIMAL"))
        return QString::fromLatin1(m_xBytes.toHex());
    // UTF-8, an empty name and unknown names are left to the text-file rules, which get the name
    // as the caller wrote it, neither trimmed nor upper-cased.
    return _CTextFile::load(m_xBytes, sEnc);
}

QString _CByteArrayScriptable::codecName(bool bHtml) const
{
    return _CTextFile::codecName(m_xBytes, bHtml);
}

QString _CByteArrayScriptable::base64() const
{
    return QString::fromLatin1(m_xBytes.toBase64());
}

QString _CByteArrayScriptable::toBase64() const
{
    return base64();
}
