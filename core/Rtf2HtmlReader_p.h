// Reader state of one RTF conversion and the operations that turn it into elements:
// runs become spans and links, paragraphs divs, numbered paragraphs ol/li, rows tables.
#pragma once

#include "core/Rtf2HtmlDoc_p.h"

#include <QByteArray>
#include <QHash>
#include <QVector>

#include <memory>
#include <vector>

class QTextCodec;

class _CRtf2Html::_CReader
{
public:
    // Builds the document skeleton. xOpts must outlive the reader.
    explicit _CReader(const _CRtf2Html& xOpts);
    ~_CReader();
    _CReader(const _CReader&) = delete;
    _CReader& operator=(const _CReader&) = delete;

    struct _CFont
    {
        int nIndex;
        QByteArray sName; // UTF-8
    };
    struct _CColor
    {
        unsigned char r, g, b;
    };
    struct _CRun
    {
        int nFont;
        QByteArray sText;
    };

    // --- text ---
    // Appends bytes to the pending runs as they are.
    void appendText(const QByteArray& sBytes);
    // A text token of the source: the fallback characters of a preceding \uN are passed
    // over first; bytes of \'hh escapes (bHex) are decoded through the document's code page.
    void textToken(const QByteArray& sToken, bool bHex);
    // A \uN character (UTF-16 unit, negative values taken modulo 65536); the next \ucN
    // characters are its fallback and are passed over.
    void unicodeChar(int nUnit);
    // True (and one fallback character used up) while fallback characters are passed over.
    bool takeFallback();
    // Ends the passing over of fallback characters (at braces and control words).
    void endFallback() { m_nFallback = 0; }
    // Unicode fallback counts are scoped by reading levels.
    void openLevel();
    void closeLevel();
    void setFallbackCount(int nCount);
    int fallbackCount() const { return m_vFallbackCounts.empty() ? 1 : m_vFallbackCounts.back(); }
    // sToken without its first nSkip characters (escaped bytes with bHex, else UTF-8
    // characters); nSkip goes down by the number passed over.
    [[nodiscard]] static QByteArray skipFallback(const QByteArray& sToken, bool bHex, int& nSkip);
    // The UTF-8 bytes of a code point.
    [[nodiscard]] static QByteArray utf8Of(unsigned int nCode);
    // \ansicpgN; unknown code pages keep Windows-1252.
    void setCodePage(int nCodePage);
    // The codec of a code page number; Windows-1252 for an unknown one (never null).
    static QTextCodec* codecOfCodePage(int nCodePage);
    // Bytes of \'hh escapes outside the text (font names): decoded to UTF-8.
    QByteArray decodeCodePage(const QByteArray& sBytes) const;

    // --- building ---
    void flush();
    void paragraphBreak();
    void paragraphReset();
    void tableRowStart();
    void rowEnd();
    void cellEnd();
    void listItemStart();
    // Adds the picture list, footer and scripts and writes the document.
    [[nodiscard]] QByteArray finish();

    // --- tables and pending things ---
    void addFont(int nIndex);
    void setLastFontName(const QByteArray& sName);
    void addColor(int nRed, int nGreen, int nBlue);
    // The link made by the next flush of text. A target whose scheme is not one of http,
    // https, mailto, file or kvx gives a link without a target.
    void setLinkTarget(const QByteArray& sTarget);
    // True when the target may be written as a hyperlink (no scheme, or an allowed one).
    [[nodiscard]] static bool isSafeLinkTarget(const QByteArray& sTarget);
    [[nodiscard]] static QByteArray runTextAsUtf8(const QByteArray& sBytes);

    const _CRtf2Html& m_xOpts;

    // Character properties.
    int m_nFont = -1;
    int m_nFontSize = -1;
    int m_nVertPos = 0;
    bool m_bBold = false, m_bItalic = false, m_bUnderline = false, m_bStrike = false, m_bHidden = false;
    int m_nTextColor = -1;
    int m_nBackColor = -1;
    // Paragraph properties (twips).
    int m_nLeftIndent = 0, m_nRightIndent = 0, m_nLineSpacing = 0;
    int m_nAlign = 0; // 0 left, 1 center, 2 right

    bool m_bInTable = false;
    bool m_bInList = false;

    QByteArray m_sPictSrc;
    QByteArray m_sPictType;
    QByteArrayList m_vPictFiles;

private:
    _CHtmlElm* container();
    void setCharStyles(_CHtmlElm* pElm) const;
    void setParaStyles(_CHtmlElm* pTarget, _CHtmlElm* pPara) const;
    void resetCharProps();
    void resetParaProps();
    void appendRaw(const QByteArray& sBytes);
    void flushSurrogate();
    void appendCodePoint(unsigned int nCode);

    QVector<_CFont> m_vFonts;
    QHash<int, int> m_hFirstFont; // font index -> position of its first entry
    QVector<_CColor> m_vColors;
    QVector<_CRun> m_vRuns;
    bool m_bLinkPending = false;
    QByteArray m_sLinkTarget; // empty when neutralised

    QTextCodec* m_pCodec;
    std::vector<int> m_vFallbackCounts; // \ucN per open level
    int m_nFallback = 0;                // fallback characters still to pass over
    unsigned int m_nHighSurrogate = 0;  // waiting for its low half

    std::unique_ptr<_CHtmlDoc> m_pDoc;
    _CHtmlElm* m_pCur;  // a div, table or ol; always has a parent
    _CHtmlElm* m_pBody; // the body, or the document itself for inner content
};
