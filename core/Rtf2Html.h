// Converts rich text (RTF) into an XHTML page or fragment; text that is not RTF becomes
// one div per line. Pictures become data URIs or files in a given folder.
#pragma once

#include <QByteArray>
#include <QByteArrayList>

// A converter is made, its options set, convert() called; one converter may convert
// several texts in turn. All texts are UTF-8 byte strings.
class _CRtf2Html
{
public:
    _CRtf2Html();
    ~_CRtf2Html();
    _CRtf2Html(const _CRtf2Html&) = delete;
    _CRtf2Html& operator=(const _CRtf2Html&) = delete;

    // Returns the HTML for sText. Any input gives a result; nothing is reported. Picture
    // files written into m_sImgDir stay after the call and are listed in the result.
    [[nodiscard]] QByteArray convert(const QByteArray& sText);

    // Where a picture named sName goes in the folder sDir: the folder without its trailing
    // "/" and "\", then "/" and the name; the bare name when nothing of the folder remains.
    [[nodiscard]] static QByteArray picturePath(const QByteArray& sDir, const QByteArray& sName);

    // The source text; callers keep the input here and pass it to convert().
    QByteArray m_sRtf;

    // Options, set between construction and convert().
    bool m_bPicture = true;    // read picture groups; when false they are passed over
    bool m_bInner = false;     // only the content: no DOCTYPE line, html, head or body
    QByteArray m_sCharset;     // when set, the head gets a meta Content-Type element
    QByteArray m_sTitle;       // text of the title element
    QByteArray m_sStyle;       // text of the style element
    QByteArray m_sImgDir;      // folder for picture files; empty means data URIs
    QByteArray m_sFooter;      // text of the footer div
    QByteArrayList m_vJsFiles; // one script element per entry

    class _CHtmlElm;
    class _CHtmlDoc;
    class _CReader;

private:
    struct _CFrame;

    // One token from nPos of sText into sToken; *pbHex is set when the token is the bytes
    // of a run of \'hh escapes. Returns the position after the token.
    static int _readToken(const QByteArray& sText, int nPos, QByteArray& sToken, bool* pbHex);
    // Reads sText from nPos as the outermost level; returns where reading stopped.
    int _readGroup(_CReader& xReader, const QByteArray& sText, int nPos);
    [[nodiscard]] static bool _wordParam(const QByteArray& sWord, const char* pszPrefix, int& nNum);
    static int _skipGroup(const QByteArray& sText, int nPos);
    static int _readFontTable(_CReader& xReader, const QByteArray& sText, int nPos);
    static int _readColorTable(_CReader& xReader, const QByteArray& sText, int nPos);
    static QByteArray _toLocalEncoding(const QByteArray& sText);

    // Pictures (Rtf2HtmlPicture.cpp).
    int _readPicture(_CReader& xReader, const QByteArray& sText, int nPos);
    // Decodes a data token; data that counts replaces sBytes and sType.
    static void _pictureData(const _CReader& xReader, const QByteArray& sToken, QByteArray& sBytes,
                             QByteArray& sType);
    // Makes the pending picture source: a new file in m_sImgDir, or a data URI.
    void _pictureSource(_CReader& xReader, const QByteArray& sBytes, const QByteArray& sType);
    static QByteArray _pictureFileName(const QByteArray& sType);
};
