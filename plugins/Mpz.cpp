// Big integers over the run-time loaded GMP: arithmetic, text in bases 2 to 62, bytes and
// the memory hooks.
#include "plugins/Mpz.h"

#include "core/NamedVar.h"
#include "core/QLibraryEx.h"

#include <QDebug>

#include <cstdlib>
#include <cstring>

namespace {

// Wraps GMP integers whose functions are looked up by name in the loaded library at each call;
// when one is missing, the operation reports failure or returns an empty or zero value. An object
// starts as a zeroed struct, needs one of the init methods before arithmetic, and gives its
// storage back in clear(). Arithmetic writes its result into the object it is called on. Text
// passes through this alphabet both ways, a digit's value being its index: "A" is 10, "a" is 36
// and "z" is 61.
const QByteArray& alphabet()
{
    static const QByteArray s_x("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return s_x;
}

// The names passed in are the library's exported symbols, such as "__gmpz_add", not the mpz_add
// spelling of its header. Fn must match the C signature exactly, as the compiler cannot check it,
// and callers must test the result for null.
template <typename Fn> Fn gmp(const char* pszName)
{
    return g_xGmpDll.resolveAs<Fn>(pszName);
}

using FnInit = void (*)(mpz_ptr);
using FnInitSet = void (*)(mpz_ptr, mpz_srcptr);
using FnInitSetUi = void (*)(mpz_ptr, unsigned long);
using FnInitSetStr = int (*)(mpz_ptr, const char*, int);
using FnSetStr = int (*)(mpz_ptr, const char*, int);
using FnImport = void (*)(mpz_ptr, size_t, int, size_t, int, size_t, const void*);
using FnExport = void* (*)(void*, size_t*, int, size_t, int, size_t, mpz_srcptr);
using FnBinary = void (*)(mpz_ptr, mpz_srcptr, mpz_srcptr);
using FnUnary = void (*)(mpz_ptr, mpz_srcptr);
using FnTdivQr = void (*)(mpz_ptr, mpz_ptr, mpz_srcptr, mpz_srcptr);
using FnPowUi = void (*)(mpz_ptr, mpz_srcptr, unsigned long);
using FnPowmUi = void (*)(mpz_ptr, mpz_srcptr, unsigned long, mpz_srcptr);
using FnPowm = void (*)(mpz_ptr, mpz_srcptr, mpz_srcptr, mpz_srcptr);
using FnInvert = int (*)(mpz_ptr, mpz_srcptr, mpz_srcptr);
using FnCmp = int (*)(mpz_srcptr, mpz_srcptr);
using FnCmpUi = int (*)(mpz_srcptr, unsigned long);
using FnSize = size_t (*)(mpz_srcptr);
using FnSizeInBase = size_t (*)(mpz_srcptr, int);
using FnGetUi = unsigned long (*)(mpz_srcptr);
using FnGetSi = long (*)(mpz_srcptr);
using FnGetStr = char* (*)(char*, int, mpz_srcptr);
using FnSwap = void (*)(mpz_ptr, mpz_ptr);
using FnSnprintf = int (*)(char*, size_t, const char*, ...);

// On failure r is left untouched. GMP lets r be one of the operands, so x.add(x, y) works in
// place.
bool binary(const char* pszName, mpz_ptr r, mpz_srcptr a, mpz_srcptr b)
{
    const auto fn = gmp<FnBinary>(pszName);
    if (!fn)
        return false;
    fn(r, a, b);
    return true;
}

bool unary(const char* pszName, mpz_ptr r, mpz_srcptr a)
{
    const auto fn = gmp<FnUnary>(pszName);
    if (!fn)
        return false;
    fn(r, a);
    return true;
}

// A text cut for log lines.
QString shortText(const QByteArray& s)
{
    return s.size() > 32 ? QString::fromLatin1(s.left(32)) + QStringLiteral("...") : QString::fromLatin1(s);
}

// A leading run of signs and characters outside 33..127.
bool isSignOrBlank(char ch)
{
    const auto c = static_cast<unsigned char>(ch);
    return ch == '+' || ch == '-' || c < 33 || c > 127;
}

} // namespace

_CMpz::_CMpz()
{
    // A null _mp_d marks an object that holds no storage; clear() relies on it.
    std::memset(&m_x, 0, sizeof(m_x));
}

// A constructor has no result, so the outcome of init is lost here; callers that must tell bad
// text from zero should call init themselves. A null text is treated as an empty one.
_CMpz::_CMpz(const char* pszText, int nBase, const char* pszSymbols) : _CMpz()
{
    init(QByteArray(pszText ? pszText : ""), nBase, QByteArray(pszSymbols ? pszSymbols : ""));
}

_CMpz::_CMpz(const QByteArray& sText, int nBase, const QByteArray& sSymbols) : _CMpz()
{
    init(sText, nBase, sSymbols);
}

// Must not be called on an object that already holds a number: GMP would overwrite the pointer and
// the old storage would be lost. Call clear() first. The same holds for the other init methods.
bool _CMpz::init()
{
    const auto fn = gmp<FnInit>("__gmpz_init");
    if (!fn)
        return false;
    fn(&m_x);
    return true;
}

// Copies the digits into storage of its own, so the two objects can later be changed and cleared
// independently.
bool _CMpz::init(const _CMpz& x)
{
    const auto fn = gmp<FnInitSet>("__gmpz_init_set");
    if (!fn)
        return false;
    fn(&m_x, &x.m_x);
    return true;
}

bool _CMpz::init(std::uint64_t n)
{
    const auto fn = gmp<FnInitSetUi>("__gmpz_init_set_ui");
    if (!fn)
        return false;
    // GMP takes an unsigned long; the cast keeps all of n where that type is 64 bits wide.
    fn(&m_x, static_cast<unsigned long>(n));
    return true;
}

bool _CMpz::init(const void* pData, size_t nCount, size_t nWordSize)
{
    if (!init())
        return false;
    if (!pData || !nCount || !nWordSize)
        return true;
    const auto fn = gmp<FnImport>("__gmpz_import");
    if (!fn)
        return false;
    // Reads the most significant word first, with the platform's byte order inside each word. With
    // a word size of 1 the bytes 01 00 give 256. The result is never negative.
    fn(&m_x, nCount, 1, nWordSize, 0, 0, pData);
    return true;
}

// Leaves the parsing to GMP, without the guessing of the other text init. A base outside 2 to 62
// becomes 0, which makes GMP read the prefix: "0x1F" gives 31.
bool _CMpz::initGmp(const char* pszText, int nBase)
{
    const auto fnInit = gmp<FnInitSetStr>("__gmpz_init_set_str");
    const auto fnClear = gmp<FnInit>("__gmpz_clear");
    if (!fnInit || !fnClear)
        return false;
    const char* psz = (pszText && *pszText) ? pszText : "0";
    if (fnInit(&m_x, psz, (nBase >= 2 && nBase <= 62) ? nBase : 0) == 0)
        return true;
    // GMP initialises the number even when the text is bad, so it must be freed here. That is why
    // fnClear is resolved before anything is allocated.
    fnClear(&m_x);
    std::memset(&m_x, 0, sizeof(m_x));
    return false;
}

// Strips signs and blanks, settles the base, maps the digits to the default alphabet, lets GMP
// read them and applies the sign last. After the first init() succeeds, a false result still
// leaves initialised storage that clear() must free.
bool _CMpz::init(const QByteArray& sText, int nBase, const QByteArray& sSymbols)
{
    if (!init())
        return false;
    int i = 0;
    bool bNeg = false;
    while (i < sText.size() && isSignOrBlank(sText.at(i))) {
        // One minus anywhere in the leading run makes the number negative, and a second does not
        // cancel it: "--5" gives -5.
        bNeg = bNeg || sText.at(i) == '-';
        ++i;
    }
    if (i >= sText.size())
        return false;
    const QByteArray sRest = sText.mid(i);
    const QPair<int, int> xGuess = numberBaseOf(sRest, true);
    const int h = xGuess.first, p = xGuess.second;
    int b = nBase;
    // A prefix outranks nBase: "0x1F" gives h 16 and p 2, and "017" gives h 8 and p 1, so it is
    // read as 15. A prefix with wrong digits, such as "0x1G", gives h 0 and is refused below.
    if (p != 0) {
        b = h;
    } else if (h >= 2) {
        // Without a prefix h is the smallest base that fits the digits. With nBase 0, "12" is
        // therefore read in base 3 and gives 5, so callers who mean decimal must pass 10.
        if (nBase == 0) {
            b = h;
            qDebug().noquote() << "Number base auto-detected:" << h << "sNum:" << shortText(sText);
        } else if (h < nBase) {
            b = nBase;
            qDebug().noquote() << "Number base correction:" << h << "-->" << nBase
                               << "sNum:" << shortText(sText);
        } else if (h > nBase) {
            b = h;
            qDebug().noquote() << "Number base correction:" << nBase << "-->" << h
                               << "sNum:" << shortText(sText);
        }
    }
    if (b < 2) {
        qCritical().noquote() << "Bad or invalid big integer:" << shortText(sText) << "sSign:" << i
                              << "nPrefix:" << p;
        return false;
    }
    const QByteArray sDigits = sRest.mid(p);
    const QByteArray sSyms = sSymbols.isEmpty() ? (b <= 62 ? alphabet().left(b) : QByteArray()) : sSymbols;
    // The count must match exactly, as a symbol's position is its digit value. A base above 62
    // without symbols of its own ends here too, with an empty list.
    if (sSyms.size() != b) {
        qCritical().noquote() << "Unsupported number base:" << b << "sNum:" << shortText(sDigits);
        return false;
    }
    // A bare prefix such as "0x" is accepted and leaves the value at zero.
    if (sDigits.isEmpty())
        return true;
    // Each digit becomes the default-alphabet character of its value, so that GMP reads the
    // whole text at once (its alphabet for 37..62 is ours; up to 36 it ignores case).
    QByteArray sMapped;
    sMapped.reserve(sDigits.size());
    for (char ch : sDigits) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 33 || c > 127) {
            qCritical().noquote() << "Bad or invalid big integer:" << shortText(sText) << "sSign:" << i
                                  << "nPrefix:" << p;
            return false;
        }
        // Up to base 36 case is ignored, above it case carries value: "f" is 15 in base 16 but 41
        // in base 62.
        const char chKey = (b <= 36 && ch >= 'a' && ch <= 'z') ? char(ch - 'a' + 'A') : ch;
        const int v = sSyms.indexOf(chKey);
        if (v < 0)
            return false;
        sMapped.append(alphabet().at(v));
    }
    const auto fnSet = gmp<FnSetStr>("__gmpz_set_str");
    if (!fnSet)
        return false;
    if (fnSet(&m_x, sMapped.constData(), b) != 0) {
        // Sets the value to zero, so a failed read leaves a defined number behind.
        const auto fnSetUi = gmp<FnInitSetUi>("__gmpz_set_ui");
        if (fnSetUi)
            fnSetUi(&m_x, 0);
        return false;
    }
    if (bNeg)
        neg();
    return true;
}

// Zeroing the struct afterwards makes a second call harmless, because the null _mp_d skips the
// free. The object needs an init again before further use.
void _CMpz::clear()
{
    const auto fn = gmp<FnInit>("__gmpz_clear");
    if (fn && m_x._mp_d)
        fn(&m_x);
    std::memset(&m_x, 0, sizeof(m_x));
}

// Exchanges the two numbers without copying their digits, so the cost does not depend on their
// size.
bool _CMpz::swap(_CMpz& x)
{
    const auto fn = gmp<FnSwap>("__gmpz_swap");
    if (!fn)
        return false;
    fn(&m_x, &x.m_x);
    return true;
}

bool _CMpz::add(const _CMpz& a, const _CMpz& b)
{
    return binary("__gmpz_add", &m_x, &a.m_x, &b.m_x);
}

bool _CMpz::sub(const _CMpz& a, const _CMpz& b)
{
    return binary("__gmpz_sub", &m_x, &a.m_x, &b.m_x);
}

bool _CMpz::mul(const _CMpz& a, const _CMpz& b)
{
    // A product has as many bits as both factors together, or one fewer: 4*4=16 takes 5 bits and
    // 7*7=49 takes 6. The test refuses products whose smaller possible size is already above
    // c_nMaxBits. Zero is left out because its size is reported as 1 bit.
    if (!a.isZero() && !b.isZero() && std::uint64_t(a.sizeInBase(2)) + b.sizeInBase(2) > c_nMaxBits + 1)
        return false;
    return binary("__gmpz_mul", &m_x, &a.m_x, &b.m_x);
}

// The quotient goes into this object and the remainder into r, rounding towards zero: -7 by 2
// gives -3 and remainder -1. They must be two objects, and a zero divisor is refused because GMP
// would raise a division error.
bool _CMpz::tdiv(const _CMpz& n, const _CMpz& d, _CMpz& r)
{
    if (d.isZero() || &r == this)
        return false;
    const auto fn = gmp<FnTdivQr>("__gmpz_tdiv_qr");
    if (!fn)
        return false;
    fn(&m_x, &r.m_x, &n.m_x, &d.m_x);
    return true;
}

bool _CMpz::pow(const _CMpz& xBase, std::uint64_t e)
{
    // |base| of 0 or 1 stays small for every exponent; others grow by bits(base) per step.
    const bool bSmall = xBase.isZero() || xBase.compare(1) == 0 ||
                        (xBase.isNeg() && xBase.limbs() == 1 && xBase.m_x._mp_d[0] == 1);
    // A base of n bits is at least 2^(n-1), so its power is at least 2^((n-1)*e): 10 has 4 bits,
    // and 10^100 is at least 2^300. Dividing the limit by e avoids overflow in the product, and e
    // > 0 guards the division.
    if (!bSmall && e > 0 && (xBase.sizeInBase(2) - 1) > c_nMaxBits / e)
        return false;
    const auto fn = gmp<FnPowUi>("__gmpz_pow_ui");
    if (!fn)
        return false;
    fn(&m_x, &xBase.m_x, static_cast<unsigned long>(e));
    return true;
}

bool _CMpz::powm(const _CMpz& xBase, std::uint64_t e, const _CMpz& xMod)
{
    if (xMod.isZero())
        return false;
    const auto fn = gmp<FnPowmUi>("__gmpz_powm_ui");
    if (!fn)
        return false;
    fn(&m_x, &xBase.m_x, static_cast<unsigned long>(e), &xMod.m_x);
    return true;
}

bool _CMpz::powm(const _CMpz& xBase, const _CMpz& xExp, const _CMpz& xMod)
{
    if (xMod.isZero())
        return false;
    if (xExp.isNeg()) {
        // GMP divides by zero when the base has no inverse: check first.
        _CMpz xInv;
        // The trial inverse goes into a temporary, since this object may itself be xBase and would
        // be spoilt before the power is taken.
        if (!xInv.init())
            return false;
        const bool bInv = xInv.invert(xBase, xMod);
        // Freed before the result is tested, so that both outcomes release the temporary.
        xInv.clear();
        if (!bInv)
            return false;
    }
    const auto fn = gmp<FnPowm>("__gmpz_powm");
    if (!fn)
        return false;
    fn(&m_x, &xBase.m_x, &xExp.m_x, &xMod.m_x);
    return true;
}

// For 3 modulo 7 the result is 5, as 15 leaves 1. False covers both a missing function and a
// number without an inverse, such as 2 modulo 4; the value is then undefined and must not be used.
bool _CMpz::invert(const _CMpz& a, const _CMpz& m)
{
    if (m.isZero())
        return false;
    const auto fn = gmp<FnInvert>("__gmpz_invert");
    return fn && fn(&m_x, &a.m_x, &m.m_x) != 0;
}

bool _CMpz::neg()
{
    return unary("__gmpz_neg", &m_x, &m_x);
}

bool _CMpz::abs()
{
    return unary("__gmpz_abs", &m_x, &m_x);
}

int _CMpz::compare(const _CMpz& x, bool* pOk) const
{
    const auto fn = gmp<FnCmp>("__gmpz_cmp");
    // A missing function also returns 0, which reads as equal; only pOk tells the two apart.
    if (pOk)
        *pOk = fn != nullptr;
    if (!fn)
        return 0;
    const int n = fn(&m_x, &x.m_x);
    // GMP promises only the sign of its result, so it is reduced to -1, 0 or 1 for callers that
    // test for equality with those values.
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

int _CMpz::compare(std::uint64_t n, bool* pOk) const
{
    const auto fn = gmp<FnCmpUi>("__gmpz_cmp_ui");
    if (pOk)
        *pOk = fn != nullptr;
    if (!fn)
        return 0;
    const int r = fn(&m_x, static_cast<unsigned long>(n));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

size_t _CMpz::limbs() const
{
    const auto fn = gmp<FnSize>("__gmpz_size");
    return fn ? fn(&m_x) : 0;
}

// The sign is not counted, and zero has size 1. The size is exact for bases that are powers of
// two, but may be one too large for others, so use it there to size buffers, not to count digits.
size_t _CMpz::sizeInBase(int nBase) const
{
    if (nBase < 2 || nBase > 62)
        return 0;
    const auto fn = gmp<FnSizeInBase>("__gmpz_sizeinbase");
    return fn ? fn(&m_x, nBase) : 0;
}

// Ignores the sign, so -5 gives 5, and keeps only the low bits of a number that does not fit.
std::uint64_t _CMpz::toULong() const
{
    const auto fn = gmp<FnGetUi>("__gmpz_get_ui");
    return fn ? fn(&m_x) : 0;
}

// Keeps the sign, but a number outside the range of long gives a cut value without notice.
std::int64_t _CMpz::toLong() const
{
    const auto fn = gmp<FnGetSi>("__gmpz_get_si");
    return fn ? fn(&m_x) : 0;
}

int _CMpz::maxNumberBaseSupported()
{
    return alphabet().size();
}

QByteArray _CMpz::defaultSymbolsForNumberBase(int nBase)
{
    if (nBase < 2 || nBase > alphabet().size())
        return QByteArray();
    return alphabet().left(nBase);
}

// Returns the smallest base whose digits cover the text: "129" gives 10 and "7F" gives 16. Case is
// ignored up to base 36, where every letter and digit fits, so the result is 0 or lies between 2
// and 36. Text in a higher base cannot be recognised this way.
int _CMpz::maxNumberBaseOf(const QByteArray& sText)
{
    if (sText.isEmpty())
        return 0;
    for (int b = 2; b <= alphabet().size(); ++b) {
        const QByteArray sSyms = alphabet().left(b);
        bool bFits = true;
        for (int i = 0; i < sText.size() && bFits; ++i) {
            char ch = sText.at(i);
            if (i == 0 && (ch == '+' || ch == '-'))
                continue;
            if (b <= 36 && ch >= 'a' && ch <= 'z')
                ch = char(ch - 'a' + 'A');
            bFits = sSyms.indexOf(ch) >= 0;
        }
        if (bFits)
            return b;
    }
    return 0;
}

// Returns the base and the offset of the first digit, counted from the start of sText with its
// signs and blanks: "-0x1F" gives 16 and 3. A base of 0 with a non-zero offset can mean a prefix
// followed by wrong digits.
QPair<int, int> _CMpz::numberBaseOf(const QByteArray& sText, bool bSpeculate)
{
    int c = 0;
    while (c < sText.size() && isSignOrBlank(sText.at(c)))
        ++c;
    const QByteArray t = sText.mid(c);
    if (t.size() >= 2 && t.at(0) == '0') {
        const char ch = t.at(1);
        int b = 0;
        const char* pszDigits = nullptr;
        if (ch == 'b' || ch == 'B') {
            b = 2;
            pszDigits = "01";
        } else if (ch == 'o' || ch == 'O') {
            b = 8;
            pszDigits = "01234567";
        } else if (ch == 'x' || ch == 'X') {
            b = 16;
            pszDigits = "0123456789ABCDEFabcdef";
        }
        if (b) {
            // strchr also finds the terminating zero of pszDigits, so a zero byte in the text
            // needs a test of its own.
            for (int i = 2; i < t.size(); ++i)
                if (!std::strchr(pszDigits, t.at(i)) || t.at(i) == '\0')
                    return qMakePair(0, c + 2);
            return qMakePair(b, c + 2);
        }
        // A leading 0 means octal only if all later digits are 0 to 7. "017" gives 8 and 1, while
        // "089" falls through to the guess, which gives 10.
        bool bOctal = true;
        for (int i = 1; i < t.size() && bOctal; ++i)
            bOctal = t.at(i) >= '0' && t.at(i) <= '7';
        if (bOctal)
            return qMakePair(8, c + 1);
    }
    if (bSpeculate)
        return qMakePair(maxNumberBaseOf(t), c);
    return qMakePair(0, 0);
}

QByteArray _CMpz::strInBase(int nBase, const QByteArray& sSymbols) const
{
    if (nBase < 2) {
        qDebug().noquote() << "Unsupported number base:" << nBase;
        return QByteArray();
    }
    const QByteArray sSyms = sSymbols.isEmpty() ? defaultSymbolsForNumberBase(nBase) : sSymbols;
    // Unlike init, this accepts more symbols than the base needs and uses the first nBase of them.
    if (sSyms.size() < nBase) {
        qDebug().noquote() << "Invalid numerical symbols:" << QString::fromLatin1(sSyms);
        return QByteArray();
    }
    const auto fnGetStr = gmp<FnGetStr>("__gmpz_get_str");
    if (!fnGetStr || nBase > 62)
        return QByteArray();
    // GMP writes the digits in our alphabet (upper case up to base 36 when asked with the
    // negative base); each is then swapped for the symbol of its value.
    QByteArray sBuf(int(sizeInBase(nBase)) + 2, '\0');
    // The buffer has two bytes beyond the digit count, for a minus sign and the terminator: -255
    // in base 16 needs "-FF" and a zero byte. Too small a buffer would be overrun, as GMP is not
    // told its size.
    fnGetStr(sBuf.data(), nBase <= 36 ? -nBase : nBase, &m_x);
    // Copies up to the terminator, which drops the spare byte left when sizeInBase was one too
    // large.
    QByteArray s(sBuf.constData());
    for (int i = 0; i < s.size(); ++i) {
        if (s.at(i) == '-')
            continue;
        s[i] = sSyms.at(alphabet().indexOf(s.at(i)));
    }
    return s;
}

QByteArray _CMpz::strFormtted(char chConversion) const
{
    const auto fn = gmp<FnSnprintf>("__gmp_snprintf");
    if (!fn)
        return QByteArray();
    // Builds a GMP format such as "%Zd" from 'd'. The character must be an integer conversion, as
    // GMP reads the argument by it.
    const char szFormat[] = {'%', 'Z', chConversion, '\0'};
    QByteArray sBuf(2048, '\0');
    // At most 2047 characters fit; longer text is cut there. strInBase sizes its buffer to the
    // number instead.
    fn(sBuf.data(), size_t(sBuf.size()), szFormat, &m_x);
    return QByteArray(sBuf.constData());
}

// Writes the absolute value with the most significant byte first, so the sign is lost. Zero
// returns 0 and leaves v unchanged, so callers must go by the count.
int _CMpz::toByteArray(QByteArray& v) const
{
    const auto fnExport = gmp<FnExport>("__gmpz_export");
    if (!fnExport || isZero())
        return 0;
    QByteArray sBuf(int((sizeInBase(2) + 7) / 8) + 1, '\0');
    size_t nCount = 0;
    // For 256, sizeInBase(2) is 9, which gives 2 bytes plus a spare one; GMP reports 2 and the
    // kept bytes are 01 00.
    fnExport(sBuf.data(), &nCount, 1, 1, 0, 0, &m_x);
    if (nCount == 0)
        return 0;
    v = sBuf.left(int(nCount));
    return int(nCount);
}

// Call this before any GMP number exists: storage obtained from the earlier allocator would
// otherwise be resized or freed by these callbacks.
bool _CMpz::hookMemoryFunctions()
{
    using FnAlloc = void* (*)(size_t);
    using FnRealloc = void* (*)(void*, size_t, size_t);
    using FnFree = void (*)(void*, size_t);
    using FnSetMemoryFunctions = void (*)(FnAlloc, FnRealloc, FnFree);
    const auto fn = gmp<FnSetMemoryFunctions>("__gmp_set_memory_functions");
    if (!fn)
        return false;
    fn(&_CMpz::cb_allocate_function, &_CMpz::cb_reallocate_function, &_CMpz::cb_free_function);
    return true;
}

// GMP cannot take a failed allocation back from its caller, and an exception must not pass
// through its C frames: log and end the process instead.
void* _CMpz::cb_allocate_function(size_t nSize)
{
    // A request for 0 bytes becomes 1, so that null can only mean failure.
    void* p = std::calloc(nSize ? nSize : 1, 1);
    if (!p) {
        qCritical().noquote() << "Out of memory for a big integer:"
                              << _CNamedVar<qint64>("nBytes", qint64(nSize));
        std::abort();
    }
    return p;
}

void* _CMpz::cb_reallocate_function(void* pOld, size_t nOldSize, size_t nNewSize)
{
    void* p = std::realloc(pOld, nNewSize ? nNewSize : 1);
    if (!p) {
        qCritical().noquote() << "Out of memory for a big integer:"
                              << _CNamedVar<qint64>("nBytes", qint64(nNewSize));
        std::abort();
    }
    // Zeroes the added part, matching the cleared blocks of cb_allocate_function: growing from 16
    // to 24 bytes clears the last 8.
    if (nNewSize > nOldSize)
        std::memset(static_cast<char*>(p) + nOldSize, 0, nNewSize - nOldSize);
    return p;
}

void _CMpz::cb_free_function(void* p, size_t /*nSize*/)
{
    // Pairs with the calloc and realloc above; replacing one of the three callbacks means
    // replacing all of them.
    std::free(p);
}
