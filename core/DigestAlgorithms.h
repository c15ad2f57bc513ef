// Adler-32, SHA-1 and SHA-2 digests of a device's data through the storage library.
#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Algorithm names (trimmed, any case): "adler", "adler32", "adler-32"; "sha1", "sha160",
// "sha-1/160"; "sha224", "sha-2/224"; "sha2", "sha256", "sha-2/256"; "sha384", "sha-2/384";
// "sha512", "sha-2/512". The device is read from its position in blocks of 4 MiB.
class _CDigestAlgorithms
{
public:
    // The digest bytes (Adler-32: the value little-endian). False for an empty device, an
    // unknown name, a missing export, or a device that delivers fewer bytes than it said.
    [[nodiscard]] static bool _digest(QIODevice& xDev, const QString& sAlgo, QByteArray& xDigest);

    // The passcode text form, kept because stored passcodes are compared in it: Adler-32 as
    // 8 hex digits; SHA bytes as 2 lower-case hex characters padded with "_" (0x0a -> "_a").
    // It is NOT standard hex; use _digestHex for anything shown to users or scripts.
    // Empty on failure, also for an empty device.
    static QString _digest(QIODevice& xDev, const QString& sAlgo);

    // Standard lower-case hex ("0"-padded; Adler-32 as its 32-bit value). An empty device
    // has a digest here (that of no bytes). Empty only on failure.
    static QString _digestHex(QIODevice& xDev, const QString& sAlgo);
    // The digest bytes as _digest(xDev, sAlgo, xDigest) gives them, except that an empty
    // device has a digest here too (that of no bytes), as in _digestHex.
    [[nodiscard]] static bool _digestBytes(QIODevice& xDev, const QString& sAlgo, QByteArray& xDigest);
};
