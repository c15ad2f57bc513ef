// RSA key generation and the block cipher over the run-time loaded GMP.
#include "plugins/Rsa.h"

#include "core/QLibraryEx.h"
#include "plugins/Mpz.h"

#include <QDebug>
#include <QRandomGenerator>

namespace {

using FnRandInit = void (*)(__gmp_randstate_struct*);
using FnRandSeed = void (*)(__gmp_randstate_struct*, mpz_srcptr);
using FnUrandomb = void (*)(mpz_ptr, __gmp_randstate_struct*, unsigned long);
using FnNextPrime = void (*)(mpz_ptr, mpz_srcptr);

// k, the modulus length in bytes; 0 without GMP.
int modulusBytes(const _CMpz& n)
{
    // Rounds the bit count up to whole bytes: 1,025 bits give (1025 + 7) / 8 = 129.
    return int((n.sizeInBase(2) + 7) / 8);
}

// The k bytes of c, zero-filled on the left; false when c needs more.
bool appendBlock(QByteArray& vOut, const _CMpz& c, int k)
{
    QByteArray v;
    const int nBytes = c.toByteArray(v);
    if (nBytes > k) {
        qDebug() << "*** Failed to call toByteArray()";
        return false;
    }
    // The fixed width lets decrypt() cut its input every k bytes; a c of 126 bytes with k = 128
    // gets two zero bytes in front.
    vOut.append(QByteArray(k - nBytes, '\0'));
    vOut.append(v.left(nBytes));
    return true;
}

} // namespace

bool _CRsa::keygen(_CMpz& p, _CMpz& q, _CMpz& n, _CMpz& e, _CMpz& d, std::uint64_t& nSeed,
                   std::uint64_t nBits)
{
    if (nBits == 0)
        nBits = 1024;
    if (nBits < c_nMinBits || nBits > c_nMaxBits)
        return false;
    const auto fnInit = g_xGmpDll.resolveAs<FnRandInit>("__gmp_randinit_default");
    const auto fnSeed = g_xGmpDll.resolveAs<FnRandSeed>("__gmp_randseed");
    const auto fnClear = g_xGmpDll.resolveAs<FnRandInit>("__gmp_randclear");
    const auto fnRandom = g_xGmpDll.resolveAs<FnUrandomb>("__gmpz_urandomb");
    const auto fnNextPrime = g_xGmpDll.resolveAs<FnNextPrime>("__gmpz_nextprime");
    // Checked before any argument is touched, so a missing function leaves the caller's numbers
    // and seed as they were.
    if (!fnInit || !fnSeed || !fnClear || !fnRandom || !fnNextPrime)
        return false;

    __gmp_randstate_struct xState;
    fnInit(&xState);
    // The seed that was really used goes back to the caller, who can repeat the same key pair with
    // it and the same nBits.
    if (nSeed == 0)
        nSeed = QRandomGenerator::global()->generate64();
    _CMpz xSeed(QByteArray::number(qulonglong(nSeed), 16), 16);
    fnSeed(&xState, xSeed.ptr());
    xSeed.clear();

    fnRandom(p.ptr(), &xState, static_cast<unsigned long>(nBits));
    fnRandom(q.ptr(), &xState, static_cast<unsigned long>(nBits));
    // The random numbers are only starting points; each is replaced by the next prime above it.
    fnNextPrime(p.ptr(), p.ptr());
    fnNextPrime(q.ptr(), q.ptr());
    fnClear(&xState);

    _CMpz xOne, p1, q1, xPhi, xE;
    bool bOk = xOne.init(1) && p1.init() && q1.init() && xPhi.init() && xE.init(65537);
    bOk = bOk && n.mul(p, q) && p1.sub(p, xOne) && q1.sub(q, xOne) && xPhi.mul(p1, q1);
    // An inverse exists only if 65537 shares no factor with (p-1)(q-1); otherwise key generation
    // fails.
    bOk = bOk && d.invert(xE, xPhi);
    if (bOk) {
        // e is replaced only once d is known, so a failure before this point leaves it unchanged.
        e.clear();
        bOk = e.init(xE);
    }
    for (_CMpz* px : {&xOne, &p1, &q1, &xPhi, &xE})
        px->clear();
    return bOk;
}

bool _CRsa::encrypt(const QByteArray& vIn, QByteArray& vOut, const _CMpz& n, const _CMpz& e)
{
    if (vIn.isEmpty() || n.isZero() || e.isZero())
        return false;
    const int k = modulusBytes(n);
    const int u = k - 11;
    // The upper bound keeps the length of a short last chunk within the two bytes of the trailer.
    if (u < 8 || u > 65535)
        return false;
    bool bOk = true;
    // With a 2,048-bit n, k is 256 and u is 245: 300 bytes go out as chunks of 245 and 55, giving
    // two blocks and the trailer 0, 55, or 514 bytes.
    for (int i = 0; i < vIn.size() && bOk; i += u) {
        const QByteArray vChunk = vIn.mid(i, u);
        _CMpz m, c;
        bOk = m.init(vChunk.constData(), size_t(vChunk.size()), 1) && c.init() && c.powm(m, e, n) &&
              appendBlock(vOut, c, k);
        m.clear();
        c.clear();
    }
    if (!bOk)
        return false;
    // Zero when the input is an exact multiple of u, which decrypt() takes as a full last chunk.
    const int nRest = vIn.size() % u;
    vOut.append(char(nRest / 256));
    vOut.append(char(nRest % 256));
    return true;
}

bool _CRsa::decrypt(const QByteArray& vIn, QByteArray& vOut, const _CMpz& n, const _CMpz& d)
{
    if (vIn.isEmpty() || n.isZero() || d.isZero())
        return false;
    const int k = modulusBytes(n);
    const int u = k - 11;
    if (k <= 0 || u < 1)
        return false;
    const int nBlocks = vIn.size() / k;
    const int nRem = vIn.size() % k;
    if (nBlocks == 0)
        return true;
    if (nRem != 0 && nRem != 2) {
        qCritical() << "Bad input of encrypted data.";
        return false;
    }
    int nTrailer = 0;
    // Big-endian, as encrypt() wrote it: the bytes 1 and 44 give 256 + 44 = 300.
    if (nRem == 2)
        nTrailer = (static_cast<unsigned char>(vIn.at(nBlocks * k)) << 8) |
                   static_cast<unsigned char>(vIn.at(nBlocks * k + 1));
    for (int b = 0; b < nBlocks; ++b) {
        _CMpz c, m;
        QByteArray v;
        bool bOk = c.init(vIn.constData() + b * k, size_t(k), 1) && m.init() && m.powm(c, d, n);
        const int nBytes = bOk ? m.toByteArray(v) : 0;
        c.clear();
        m.clear();
        if (!bOk)
            return false;
        if (nBytes > u) {
            qCritical() << "Bad input of encrypted data.";
            return false;
        }
        // Leading zero bytes vanish when a chunk becomes a number, so the expected length is
        // needed to restore them: a last chunk 0, 0, 65 comes back as one byte, and a trailer of 3
        // puts two zeros before it.
        const int nWant = (b == nBlocks - 1 && nRem != 0 && nTrailer != 0) ? nTrailer : u;
        if (nBytes < nWant)
            vOut.append(QByteArray(nWant - nBytes, '\0'));
        vOut.append(v.left(nBytes));
    }
    return true;
}
