// The script byte array "CByteArray": bytes made from texts in a chosen encoding or from
// another byte array, and turned back into text. (Editing, searching, compression, files,
// digests and ciphers come with the script data objects.)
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

    // The bytes a script argument stands for (see init).
    QByteArray _parseParamArray(const QJSValue& xObj, const QJSValue& xOpt) const;

private:
    QByteArray m_xBytes;
};
