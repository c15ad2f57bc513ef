// Whole text files in and out: encoding by codec name or detected (byte-order mark,
// HTML meta charset, UTF-8 test, the locale's codec); saves that never leave a
// half-written file behind.
#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Codec names on loading: "", "auto", "bom" (detect), "html"/"htm" (detect as HTML),
// "system" (the locale's codec) or any codec name Qt knows. On saving: "" (the locale's
// codec), "utf"/"utf8"/"unicode" (UTF-8), a MIB number ("106"; "0" keeps the default)
// or a codec name. Unicode encodings get a byte-order mark on saving.
class _CTextFile
{
public:
    // True when the bytes from the device's position on are UTF-8 (a UTF-8 byte-order mark
    // answers at once; a sequence cut off at the end still passes). Consumes what it reads.
    static bool isUtf8Sequence(QIODevice& xDev);
    static bool isUtf8Sequence(const QByteArray& xBytes);

    // "", "UTF-8", or Qt's name of the detected codec (UTF-16LE, windows-1251, ...).
    static QString codecName(const QByteArray& xBytes, bool bHtml);

    // The text to the end of the device; empty on failure.
    static QString load(QIODevice& xDev, const QString& sCodec);
    static QString load(const QByteArray& xBytes, const QString& sCodec);
    // The whole file; "auto" on a .html/.htm file detects as HTML. Empty on any failure.
    static QString load(const QString& sPath, const QString& sCodec);

    // False when encoding or writing failed (stream status, device error).
    [[nodiscard]] static bool save(QIODevice& xDev, const QString& sText, const QString& sCodec);

    // The savers below write a new file beside the old one and rename it over it only when
    // every byte is written, so a failure leaves the previous file as it was. Each returns
    // -1 on failure.
    // The file's size after writing.
    [[nodiscard]] static qint64 save(const QString& sPath, const QString& sText, const QString& sCodec);
    // Bytes written in the local 8-bit encoding, no byte-order mark.
    [[nodiscard]] static qint64 saveAnsi(const QString& sPath, const QString& sText);
    // Bytes written as UTF-8, including the 3-byte mark when bBom is set.
    [[nodiscard]] static qint64 saveUtf8(const QString& sPath, const QString& sText, bool bBom);
};
