// Big integers of the script objects over GMP. The program does not link GMP: start-up
// loads it into g_xGmpDll and every operation here resolves the GMP function it needs by
// name at the moment of the call. When a function cannot be resolved the operation changes
// nothing and reports failure (false, or 0 for a number).
#pragma once

#include <gmp.h> // the value's layout only; no GMP function is called directly

#include <QByteArray>
#include <QPair>

#include <cstddef>
#include <cstdint>

class _CMpz
{
public:
    // A value that is not yet initialised (all fields zero).
    _CMpz();
    // Initialised as a copy, from text (see init below).
    _CMpz(const char* pszText, int nBase, const char* pszSymbols = nullptr);
    _CMpz(const QByteArray& sText, int nBase, const QByteArray& sSymbols = QByteArray());
    _CMpz(const _CMpz&) = delete;
    _CMpz& operator=(const _CMpz&) = delete;

    // Each makes a fresh value; none releases an earlier one. True when GMP did it.
    bool init();
    bool init(const _CMpz& x);
    bool init(std::uint64_t n);
    // Count words of nWordSize bytes, most significant first (the program passes 1: the
    // bytes as one unsigned big-endian number). 0 when any of them is null or zero.
    bool init(const void* pData, size_t nCount, size_t nWordSize);
    // Reads a number written in text: signs, a base prefix (0x, 0b, 0o, a leading 0 for
    // octal) or a guessed base, then the digits in sSymbols (empty: the default alphabet).
    // False and the value 0 when it is no number.
    bool init(const QByteArray& sText, int nBase, const QByteArray& sSymbols);
    // GMP's own text parsing; on failure the value is released again.
    bool initGmp(const char* pszText, int nBase);
    void clear();

    bool swap(_CMpz& x);
    bool add(const _CMpz& a, const _CMpz& b);
    bool sub(const _CMpz& a, const _CMpz& b);
    bool mul(const _CMpz& a, const _CMpz& b);
    // this = n / d truncated, r = the remainder (sign of n). d must not be zero.
    bool tdiv(const _CMpz& n, const _CMpz& d, _CMpz& r);
    bool pow(const _CMpz& xBase, std::uint64_t e);
    bool powm(const _CMpz& xBase, std::uint64_t e, const _CMpz& xMod);
    bool powm(const _CMpz& xBase, const _CMpz& xExp, const _CMpz& xMod);
    // this = the inverse of a modulo m; false when there is none.
    bool invert(const _CMpz& a, const _CMpz& m);
    bool neg();
    bool abs();

    // The sign of this - x; *pOk false (and 0) without GMP.
    int compare(const _CMpz& x, bool* pOk = nullptr) const;
    int compare(std::uint64_t n, bool* pOk = nullptr) const;
    size_t limbs() const;
    // Digits of the magnitude in a base of 2 to 62; 0 for any other base.
    size_t sizeInBase(int nBase) const;
    std::uint64_t toULong() const;
    std::int64_t toLong() const;
    bool isNeg() const { return m_x._mp_size < 0; }
    bool isZero() const { return m_x._mp_size == 0; }

    static int maxNumberBaseSupported();
    static QByteArray defaultSymbolsForNumberBase(int nBase);
    // The smallest base of 2 to 62 in which the text is a number (a leading sign passed
    // over, letters folded to upper case up to base 36); 0 when none.
    static int maxNumberBaseOf(const QByteArray& sText);
    // (base, prefix length): a base prefix, a leading-zero octal, or with bSpeculate the
    // smallest fitting base; (0, 0) when none.
    static QPair<int, int> numberBaseOf(const QByteArray& sText, bool bSpeculate);

    // The value in the base with the symbols (empty: the default alphabet); empty for a
    // base below 2 or fewer symbols than the base.
    QByteArray strInBase(int nBase, const QByteArray& sSymbols = QByteArray()) const;
    // GMP's formatted output of "%Z" + the conversion character, at most 2047 characters.
    QByteArray strFormtted(char chConversion) const;
    // The magnitude as big-endian bytes without leading zeros into v (replaced); the
    // number of bytes, 0 for zero (v unchanged).
    int toByteArray(QByteArray& v) const;

    // Installs the three memory functions with "__gmp_set_memory_functions"; true when
    // GMP has it.
    static bool hookMemoryFunctions();
    static void* cb_allocate_function(size_t nSize);
    static void* cb_reallocate_function(void* pOld, size_t nOldSize, size_t nNewSize);
    static void cb_free_function(void* p, size_t nSize);

    mpz_ptr ptr() { return &m_x; }
    mpz_srcptr ptr() const { return &m_x; }

    // Results above this many bits are refused by mul and pow (a script could otherwise
    // ask for more memory than the machine has).
    static constexpr std::uint64_t c_nMaxBits = std::uint64_t(1) << 27;

private:
    __mpz_struct m_x;
};
