// Plain RSA over _CMpz: key pairs from a seedable generator and a block layout of the
// program's own (each chunk of k - 11 bytes raised to the exponent modulo n and written as k
// bytes, then a two-byte big-endian length of a short last chunk). The layout carries no
// padding or check value: it is kept for the scripts and files that use it and is not fit
// for protecting secrets.
#pragma once

#include <QByteArray>

#include <cstdint>

class _CMpz;

class _CRsa
{
public:
    // Two primes of nBits bits each (0 means 1024; 73 to 16,384), n = p*q, e = 65537 and d
    // its inverse modulo (p-1)(q-1). A zero seed is replaced by a random one, written back.
    // The five values must be initialised.
    static bool keygen(_CMpz& p, _CMpz& q, _CMpz& n, _CMpz& e, _CMpz& d, std::uint64_t& nSeed,
                       std::uint64_t nBits);
    // Appends the encrypted blocks and the trailer to vOut; false for empty input, a zero
    // n or e, a modulus under 19 bytes or one whose chunk would pass 65,535 bytes.
    static bool encrypt(const QByteArray& vIn, QByteArray& vOut, const _CMpz& n, const _CMpz& e);
    // The reverse; false for a block that decrypts to more than a chunk or input whose
    // remainder after the blocks is neither nothing nor a two-byte trailer.
    static bool decrypt(const QByteArray& vIn, QByteArray& vOut, const _CMpz& n, const _CMpz& d);

    static constexpr std::uint64_t c_nMinBits = 73;
    static constexpr std::uint64_t c_nMaxBits = 16384;
};
