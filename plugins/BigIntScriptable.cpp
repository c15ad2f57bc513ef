// The script big integer over _CMpz.
#include "plugins/BigIntScriptable.h"

#include "core/NamedVar.h"
#include "plugins/ByteArrayScriptable.h"
#include "plugins/Rsa.h"

#include <QDebug>
#include <QJSEngine>

namespace {

// Only the part before the first zero character counts: the characters 1, 2, NUL, 3 give the text
// 12. Number texts and symbol sets both pass through here.
QByteArray latin1UpToZero(const QString& s)
{
    QByteArray x = s.toLatin1();
    const int i = x.indexOf('\0');
    return i >= 0 ? x.left(i) : x;
}

// The operand of the in-place arithmetic: a big integer, or null (logged when d is no
// object at all).
const _CBigIntScriptable* operand(const QJSValue& d, const char* pszMsg)
{
    // The two refusals differ: a value that is no object is logged here, while an object of
    // another class comes back from fromJSValue() as null without a log line. Callers therefore
    // test the pointer before using it.
    if (!d.isQObject()) {
        qCritical().noquote() << pszMsg << d.toString();
        return nullptr;
    }
    return _CBigIntScriptable::fromJSValue(d);
}

// A number (ToUint32) or a big integer as a value; false (logged with pszMsg when it is
// neither a number nor an object) otherwise. x is initialised only on success.
bool numberOrBigInt(const QJSValue& v, const char* pszMsg, _CMpz& x)
{
    // ToUint32 drops the fraction and wraps modulo 2^32, so 2.9 becomes 2 and -1 becomes
    // 4294967295.
    if (v.isNumber())
        return x.init(std::uint64_t(v.toUInt()));
    if (!v.isQObject()) {
        qCritical().noquote() << pszMsg << v.toString();
        return false;
    }
    // x receives its own copy of the value, so the caller can clear it without touching the
    // script's object.
    const _CBigIntScriptable* p = _CBigIntScriptable::fromJSValue(v);
    return p && x.init(p->value());
}

} // namespace

_CBigIntScriptable::_CBigIntScriptable()
{
    m_xValue.init();
}

_CBigIntScriptable::_CBigIntScriptable(const QJSValue& d) : _CBigIntScriptable(d, 10, QString()) {}

_CBigIntScriptable::_CBigIntScriptable(const QJSValue& d, int b) : _CBigIntScriptable(d, b, QString()) {}

// A constructor cannot return the result of init(), so a refused argument shows only in the log
// and in a value of 0.
_CBigIntScriptable::_CBigIntScriptable(const QJSValue& d, int b, const QString& symbols)
{
    // The member gets a value first because init() begins by clearing it.
    m_xValue.init();
    (void)init(d, b, symbols);
}

_CBigIntScriptable::_CBigIntScriptable(const _CMpz& x)
{
    m_xValue.init(x);
}

_CBigIntScriptable::~_CBigIntScriptable()
{
    m_xValue.clear();
}

QJSValue _CBigIntScriptable::_makeJSValue(QJSEngine& xEngine, const _CMpz& x)
{
    // The new object has no parent, so the engine's garbage collector owns it and deletes it once
    // no script value refers to it.
    return xEngine.newQObject(new _CBigIntScriptable(x));
}

QJSValue _CBigIntScriptable::makeJSValue(const _CMpz& x) const
{
    // An engine is known only after this object has been wrapped by one; until then the result is
    // undefined.
    QJSEngine* pEngine = qjsEngine(this);
    return pEngine ? _makeJSValue(*pEngine, x) : QJSValue();
}

_CBigIntScriptable* _CBigIntScriptable::fromJSValue(const QJSValue& v)
{
    // The cast yields null for a QObject of another class, so one null test covers both plain
    // values and foreign objects.
    return v.isQObject() ? qobject_cast<_CBigIntScriptable*>(v.toQObject()) : nullptr;
}

const char* _CBigIntScriptable::setUpScript()
{
    // The functions are reachable only through an instance, so one is created and its function
    // properties are assigned to the constructor. CBigInt must already be defined in the engine
    // when this text runs.
    return "var g_xBigInt=new CBigInt();CBigInt.maxNumberBaseSupported=g_xBigInt.maxNumberBaseSupported;"
           "CBigInt.defaultSymbolsForNumberBase=g_xBigInt.defaultSymbolsForNumberBase;"
           "CBigInt.numberBaseOf=g_xBigInt.numberBaseOf;CBigInt.rsaKeyGen=g_xBigInt.rsaKeyGen;";
}

bool _CBigIntScriptable::init(const QJSValue& d, int b, const QString& symbols)
{
    // This test has to come before the clear below, which would otherwise destroy the very value
    // that is about to be copied.
    if (fromJSValue(d) == this)
        return true; // a copy of itself: nothing changes
    // From here on the member holds no value, so each branch below has to initialise it again
    // before returning, also when it reports failure.
    m_xValue.clear();
    if (d.isQObject()) {
        // Object arguments are refused as long as no engine is attached to this object, as is the
        // case inside a constructor. The value is then 0; calling init() again on the wrapped
        // object takes the argument.
        if (!qjsEngine(this)) {
            qCritical().noquote() << "Cannot call qjsEngine(this) from within CBigInt::ctor;"
                                  << _CNamedVar<QString>("xObj", d.toString()) << _CNamedVar<int>("nBase", b)
                                  << _CNamedVar<QString>("sSymbols", symbols);
            m_xValue.init();
            return false;
        }
        if (const _CBigIntScriptable* p = fromJSValue(d))
            return m_xValue.init(p->value());
        if (const _CByteArrayScriptable* p = _CByteArrayScriptable::fromJSValue(d)) {
            // No bytes count as the number 0 and as success, unlike an object of an unknown class,
            // which also gives 0 but returns false.
            if (p->bytes().isEmpty()) {
                qDebug() << "Big integer created with empty byte array.";
                return m_xValue.init();
            }
            // The first byte is the most significant one: the bytes 01 00 give 256.
            return m_xValue.init(p->bytes().constData(), size_t(p->bytes().size()), 1);
        }
        qCritical().noquote() << "Failed to create big integer with:" << d.toString()
                              << _CNamedVar<int>("nBase", b) << _CNamedVar<QString>("sSymbols", symbols);
        m_xValue.init();
        return false;
    }
    if (d.isString()) {
        if (m_xValue.init(latin1UpToZero(d.toString()), b, latin1UpToZero(symbols)))
            return true;
        // reading failed: the value is 0 (made fresh when reading could not even start)
        m_xValue.clear();
        // A failed read must not leave the object without a value, since later arithmetic uses it
        // without checking.
        m_xValue.init();
        return false;
    }
    // Numbers are limited to 32 bits: 4294967296 wraps to 0. Larger values have to be passed as
    // text.
    if (d.isNumber())
        return m_xValue.init(std::uint64_t(d.toUInt()));
    // Only undefined means 0 here. A script null, a boolean or a plain object falls through to the
    // error below.
    if (d.isUndefined())
        return m_xValue.init();
    qCritical().noquote() << "Failed to create big integer from:" << d.toString()
                          << _CNamedVar<int>("nBase", b) << _CNamedVar<QString>("sSymbols", symbols);
    m_xValue.init();
    return false;
}

QJSValue _CBigIntScriptable::clone() const
{
    // The copy is independent, which matters because add(), mul() and the other arithmetic methods
    // overwrite the object they are called on.
    return makeJSValue(m_xValue);
}

bool _CBigIntScriptable::isNeg() const
{
    return m_xValue.isNeg();
}

void _CBigIntScriptable::clear()
{
    // Clearing releases the value, so it is initialised again at once; for the script, clear()
    // means set to 0.
    m_xValue.clear();
    m_xValue.init();
}

bool _CBigIntScriptable::swap(const QJSValue& d)
{
    const _CBigIntScriptable* p = operand(d, "Invalid big integer to swap():");
    // Both objects change, which is why the const of operand() is cast away here: after a.swap(b)
    // with 3 and 5, a holds 5 and b holds 3.
    return p && const_cast<_CBigIntScriptable*>(p)->m_xValue.swap(m_xValue);
}

bool _CBigIntScriptable::add(const QJSValue& d)
{
    const _CBigIntScriptable* p = operand(d, "Invalid big integer to add():");
    // The member is both target and left operand, and d may be this very object as well, in which
    // case the value is doubled.
    return p && m_xValue.add(m_xValue, p->m_xValue);
}

bool _CBigIntScriptable::sub(const QJSValue& d)
{
    const _CBigIntScriptable* p = operand(d, "Invalid big integer to sub():");
    return p && m_xValue.sub(m_xValue, p->m_xValue);
}

bool _CBigIntScriptable::mul(const QJSValue& d)
{
    const _CBigIntScriptable* p = operand(d, "Invalid big integer to mul():");
    if (!p)
        return false;
    if (!m_xValue.mul(m_xValue, p->m_xValue)) {
        // The sum of both bit lengths is an upper bound for the length of the product: 255 times
        // 255 is 65025, which needs 8 + 8 = 16 bits.
        qWarning().noquote() << "Big integer result too large in mul():"
                             << _CNamedVar<qint64>(
                                    "nBits", qint64(m_xValue.sizeInBase(2) + p->m_xValue.sizeInBase(2)));
        return false;
    }
    return true;
}

bool _CBigIntScriptable::tdiv(const QJSValue& d, const QJSValue& r)
{
    if (!d.isQObject()) {
        qCritical().noquote() << "Invalid big integer to tdiv():" << d.toString();
        return false;
    }
    const _CBigIntScriptable* pD = fromJSValue(d);
    // This has to be ruled out before the call, because GMP raises a division error for a zero
    // divisor. An object that is no big integer ends here too, with the same message.
    if (!pD || pD->m_xValue.isZero()) {
        qCritical().noquote() << "Divisor number can not be Zero in tdiv().";
        return false;
    }
    _CBigIntScriptable* pR = fromJSValue(r);
    // GMP cannot put quotient and remainder into one value
    if (!pR || pR == this)
        return false;
    // The quotient replaces this value and the remainder replaces the value of r. Truncation
    // rounds towards zero, so -7 by 2 gives the quotient -3 and the remainder -1.
    return m_xValue.tdiv(m_xValue, pD->m_xValue, pR->m_xValue);
}

bool _CBigIntScriptable::pow(const QJSValue& exp)
{
    // A big integer is refused as exponent here, unlike in powm(), where the modulus bounds the
    // size of the result.
    if (!exp.isNumber()) {
        qCritical().noquote() << "Invalid exponent number to pow():" << exp.toString();
        return false;
    }
    if (!m_xValue.pow(m_xValue, exp.toUInt())) {
        qWarning().noquote() << "Big integer result too large in pow():"
                             << _CNamedVar<qint64>("nExp", exp.toUInt());
        return false;
    }
    return true;
}

bool _CBigIntScriptable::powm(const QJSValue& exp, const QJSValue& mod)
{
    // These temporaries let a number and a big integer be handled alike. They are released by hand
    // at the end.
    _CMpz xExp, xMod;
    if (!numberOrBigInt(exp, "Invalid exponent number to pow():", xExp))
        return false;
    // xExp holds a value by now, so later failures are collected in bOk instead of returning
    // early, which would skip the clears below.
    bool bOk = numberOrBigInt(mod, "Invalid modulo number to powm():", xMod);
    // Reducing by zero is a division error in GMP, so it is caught before the call. With a valid
    // modulus, 3 to the power 4 modulo 5 is 81 modulo 5, which is 1.
    if (bOk && xMod.isZero()) {
        qCritical().noquote() << "Modulo number can not be Zero in powm().";
        bOk = false;
    }
    bOk = bOk && m_xValue.powm(m_xValue, xExp, xMod);
    xExp.clear();
    xMod.clear();
    return bOk;
}

void _CBigIntScriptable::neg()
{
    m_xValue.neg();
}

void _CBigIntScriptable::abs()
{
    m_xValue.abs();
}

int _CBigIntScriptable::compare(const QJSValue& d) const
{
    // bOk keeps a failed comparison apart from a real result; failure becomes -2, which lies
    // outside the valid range of -1 to 1.
    bool bOk = false;
    int n = 0;
    if (d.isNumber()) {
        n = m_xValue.compare(std::uint64_t(d.toUInt()), &bOk);
    } else if (d.isQObject()) {
        const _CBigIntScriptable* p = fromJSValue(d);
        if (!p)
            return -2;
        n = m_xValue.compare(p->m_xValue, &bOk);
    } else {
        qCritical().noquote() << "Invalid big integer:" << d.toString();
        return -2;
    }
    return bOk ? n : -2;
}

int _CBigIntScriptable::equals(const QJSValue& d) const
{
    // An operand that cannot be compared gives 0 here and in lt(), le(), gt() and ge(), so a 0
    // from one of them does not prove the opposite relation.
    return compare(d) == 0 ? 1 : 0;
}

int _CBigIntScriptable::lt(const QJSValue& d) const
{
    // The test is for exactly -1, because a test for any negative number would take the failure
    // code -2 as less.
    return compare(d) == -1 ? 1 : 0;
}

int _CBigIntScriptable::le(const QJSValue& d) const
{
    const int n = compare(d);
    // Both accepted results are spelled out, since n <= 0 would also let -2 through.
    return (n == -1 || n == 0) ? 1 : 0;
}

int _CBigIntScriptable::gt(const QJSValue& d) const
{
    return compare(d) == 1 ? 1 : 0;
}

int _CBigIntScriptable::ge(const QJSValue& d) const
{
    const int n = compare(d);
    return (n == 0 || n == 1) ? 1 : 0;
}

double _CBigIntScriptable::limbs() const
{
    return double(m_xValue.limbs());
}

double _CBigIntScriptable::bytes() const
{
    // This is the storage in whole limbs of 8 bytes, not the shortest length: the value 255 takes
    // one limb and reports 8, although it fits in one byte.
    return double(m_xValue.limbs() * 8);
}

double _CBigIntScriptable::sizeInBase(int base) const
{
    return double(m_xValue.sizeInBase(base));
}

double _CBigIntScriptable::bits() const
{
    return double(m_xValue.sizeInBase(2));
}

double _CBigIntScriptable::toLong() const
{
    // A double holds integers exactly only up to 2^53, so larger results reach the script rounded.
    return double(m_xValue.toLong());
}

QString _CBigIntScriptable::toStr(int base, const QString& symbols) const
{
    // The default base is 16 here but 10 in init(), so a text from toStr() without arguments has
    // to be read back with base 16.
    return QString::fromLatin1(m_xValue.strInBase(base, latin1UpToZero(symbols)));
}

QJSValue _CBigIntScriptable::toByteArray() const
{
    QJSEngine* pEngine = qjsEngine(this);
    if (!pEngine)
        return QJSValue();
    QByteArray v;
    const int n = m_xValue.toByteArray(v);
    // A count that is not positive gives an empty byte array; undefined is returned only when
    // there is no engine.
    return _CByteArrayScriptable::_makeJSValue(*pEngine, n > 0 ? v : QByteArray());
}

int _CBigIntScriptable::maxNumberBaseSupported() const
{
    return _CMpz::maxNumberBaseSupported();
}

QString _CBigIntScriptable::defaultSymbolsForNumberBase(int base) const
{
    return QString::fromLatin1(_CMpz::defaultSymbolsForNumberBase(base));
}

QJSValue _CBigIntScriptable::numberBaseOf(const QString& s, bool bSpeculate) const
{
    // The same trimmed text serves for detection and for cutting the prefix, so the prefix length
    // found below fits it.
    const QString sTrimmed = s.trimmed();
    QJSEngine* pEngine = qjsEngine(this);
    if (sTrimmed.isEmpty() || !pEngine)
        return QJSValue();
    const QPair<int, int> x = _CMpz::numberBaseOf(latin1UpToZero(sTrimmed), bSpeculate);
    // No number base is smaller than 2, so a smaller value means that none was found.
    if (x.first < 2)
        return QJSValue();
    QJSValue v = pEngine->newObject();
    v.setProperty(QStringLiteral("base"), x.first);
    // x.second is a length: with 2, the text 0x1F gives the prefix 0x.
    v.setProperty(QStringLiteral("prefix"), sTrimmed.left(x.second));
    return v;
}

QJSValue _CBigIntScriptable::rsaKeyGen(int nBits, int nSeed) const
{
    QJSEngine* pEngine = qjsEngine(this);
    if (!pEngine)
        return QJSValue();
    // A negative int wraps to a huge unsigned value: -1 becomes 2^64 - 1.
    auto nSeed64 = std::uint64_t(std::int64_t(nSeed));
    const auto nBits64 = std::uint64_t(std::int64_t(nBits));
    _CMpz p, q, n, e, d;
    QJSValue v;
    // The chain stops at the first failure, so the key generator runs only when all five numbers
    // are ready; otherwise v stays undefined.
    if (p.init() && q.init() && n.init() && e.init() && d.init() &&
        _CRsa::keygen(p, q, n, e, d, nSeed64, nBits64)) {
        // s is built after the key generator has run, from the variable that was passed to it as
        // seed, by way of a hexadecimal text.
        _CMpz s(QByteArray::number(qulonglong(nSeed64), 16), 16);
        v = pEngine->newObject();
        // Each property gets a copy, so the local numbers can be cleared afterwards.
        v.setProperty(QStringLiteral("p"), _makeJSValue(*pEngine, p));
        v.setProperty(QStringLiteral("q"), _makeJSValue(*pEngine, q));
        v.setProperty(QStringLiteral("n"), _makeJSValue(*pEngine, n));
        v.setProperty(QStringLiteral("e"), _makeJSValue(*pEngine, e));
        v.setProperty(QStringLiteral("d"), _makeJSValue(*pEngine, d));
        v.setProperty(QStringLiteral("s"), _makeJSValue(*pEngine, s));
        s.clear();
    }
    // This runs on success and on failure alike, which is why nothing above returns once the
    // numbers exist.
    for (_CMpz* px : {&p, &q, &n, &e, &d})
        px->clear();
    return v;
}
