// The script byte array "CByteArray": bytes made from texts in a chosen encoding or from
// another byte array and turned back into text, edited, searched, compressed, percent-
// encoded, loaded from and saved to files, digested and (not here: no cipher) encrypted.
#pragma once

#include <QByteArray>
#include <QJSValue>
#include <QObject>
#include <QString>

class QJSEngine;

// Encoding names (trimmed, any case): "UTF8"/"UTF-8", "LOCAL8BIT"/"ANSI", "ASCII"/"LATIN1",
// "BASE64", "HEX"/"HEXADECIMAL"; any other name encodes in the local 8-bit encoding and
// decodes through the text-file codec rules ("" or "auto" detect).
class _CByteArrayScriptable : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE _CByteArrayScriptable();
    Q_INVOKABLE explicit _CByteArrayScriptable(const QJSValue& xObj);
    Q_INVOKABLE _CByteArrayScriptable(const QJSValue& xObj, const QJSValue& xOpt);

    // A new byte array holding a copy of the bytes, owned by the engine.
    static QJSValue _makeJSValue(QJSEngine& xEngine, const QByteArray& xBytes);
    // The same with the engine of this object; undefined when it has none.
    QJSValue _makeJSValue(const QByteArray& xBytes) const;
    // The byte array of a script value; null when it is no CByteArray.
    static const _CByteArrayScriptable* fromJSValue(const QJSValue& v);

    const QByteArray& bytes() const { return m_xBytes; }
    void setBytes(const QByteArray& x) { m_xBytes = x; }

    // Empties the array, then takes the bytes of xObj (a text in the encoding xOpt names,
    // or another byte array).
    Q_INVOKABLE void init(const QJSValue& xObj = QJSValue(), const QJSValue& xOpt = QJSValue());
    Q_INVOKABLE int size() const;
    Q_INVOKABLE int length() const;
    Q_INVOKABLE bool isEmpty() const;
    // The bytes as text in the encoding sEnc names.
    Q_INVOKABLE QString toStr(const QString& sEnc = QString()) const;
    // The text encoding detected in the bytes; empty for no bytes.
    Q_INVOKABLE QString codecName(bool bHtml = false) const;
    // Standard base64 with padding; empty for no bytes.
    Q_INVOKABLE QString base64() const;
    Q_INVOKABLE QString toBase64() const;

    // ---- reading and editing (ByteArrayScriptableEdit.cpp) ----
    // The byte (0 to 255) at iPos, nDef outside the array.
    Q_INVOKABLE int at(int iPos, int nDef) const;
    // No bytes given since creation, clear or init.
    Q_INVOKABLE bool isNull() const;
    Q_INVOKABLE void clear();
    // Inserts the bytes of xObj at iPos (nothing for a negative position; blanks fill a
    // gap past the end); the number of bytes xObj stands for.
    Q_INVOKABLE int insert(int iPos, const QJSValue& xObj, const QJSValue& xOpt = QJSValue());
    Q_INVOKABLE int append(const QJSValue& xObj, const QJSValue& xOpt = QJSValue());
    // The number of bytes removed.
    Q_INVOKABLE int chop(int nBytes);
    Q_INVOKABLE int remove(int iPos, int nLen);
    Q_INVOKABLE QJSValue clone() const;
    // nLen negative or too large: to the end; empty for iPos outside the array.
    Q_INVOKABLE QJSValue mid(int iPos, int nLen = -1) const;
    Q_INVOKABLE int indexOf(const QJSValue& xObj, int iFrom = 0, const QJSValue& xOpt = QJSValue()) const;
    // iFrom -1: from the end.
    Q_INVOKABLE int lastIndexOf(const QJSValue& xObj, int iFrom = -1,
                                const QJSValue& xOpt = QJSValue()) const;
    Q_INVOKABLE bool equals(const QJSValue& xObj, const QJSValue& xOpt = QJSValue()) const;
    // Replaces nLen bytes at iPos; false (nothing changed) for iPos outside the array or nLen 0.
    Q_INVOKABLE bool replace(int iPos, int nLen, const QJSValue& xObj, const QJSValue& xOpt = QJSValue());

    // ---- conversions, files, digests and ciphers (ByteArrayScriptableCodec.cpp) ----
    // "zlib" (any case, trimmed): a 4-byte big-endian length and a zlib stream at nLevel
    // (-1 or out of range: zlib's default); any other method, or no bytes, an empty array.
    Q_INVOKABLE QJSValue compress(const QString& sMethod = QStringLiteral("zlib"), int nLevel = -1) const;
    // The reverse; empty for bytes not in that layout or a corrupt stream.
    Q_INVOKABLE QJSValue uncompress() const;
    Q_INVOKABLE QJSValue decompress() const;
    // RFC 3986: unreserved bytes stay (unless in sIncl), bytes in sExcl stay, others become
    // "%XX".
    Q_INVOKABLE QJSValue percentEncoded(const QString& sExcl = QString(),
                                        const QString& sIncl = QString()) const;
    Q_INVOKABLE QJSValue percentDecoded() const;
    // Empties the array, then reads nLen bytes (negative: the rest) from xPos of the file
    // (a path or a CLocalFile); the number of bytes held, -1 on any refusal.
    Q_INVOKABLE int loadFromFile(const QJSValue& sFn, const QJSValue& xPos = QJSValue(0), double nLen = -1);
    // Writes the whole array (an empty one leaves an empty file); the bytes written or -1.
    Q_INVOKABLE int saveToFile(const QJSValue& sFn) const;
    // Lower-case hex text, or with bBinary a new array of the digest bytes (Adler-32
    // little-endian); "" or undefined for an unknown name. No bytes have the digest of
    // no bytes.
    Q_INVOKABLE QJSValue digest(const QString& sAlg, bool bBinary = false) const;
    Q_INVOKABLE QJSValue hash(const QString& sAlg, bool bBinary = false) const;
    // The key as hex pairs (16, 24 or 32 bytes). The storage library has no AES cipher, so
    // both give an empty array (with a warning) for every input.
    Q_INVOKABLE QJSValue aesEncrypt(const QString& sAesKey) const;
    Q_INVOKABLE QJSValue aesDecrypt(const QString& sAesKey) const;

    // ---- big integers (ByteArrayScriptableBigInt.cpp) ----
    // The bytes as one unsigned big-endian number.
    Q_INVOKABLE QJSValue toBigInt() const;
    // Plain RSA in the program's block layout with the big integers n0 (modulus) and ed0
    // (exponent); an empty array on any failure.
    Q_INVOKABLE QJSValue rsaEncrypt(const QJSValue& n0, const QJSValue& ed0) const;
    Q_INVOKABLE QJSValue rsaDecrypt(const QJSValue& n0, const QJSValue& ed0) const;

    // The bytes a script argument stands for (see init; a big integer gives its magnitude).
    QByteArray _parseParamArray(const QJSValue& xObj, const QJSValue& xOpt) const;

private:
    QByteArray m_xBytes;
};
