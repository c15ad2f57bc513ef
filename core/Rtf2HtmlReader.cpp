// Reader state of an RTF conversion: pending text, properties and the element building rules.
#include "core/Rtf2HtmlReader_p.h"

#include <QString>
#include <QTextCodec>

#include <cmath>

namespace {

// Collects text, pictures and formatting while an RTF text is read, and turns them into elements
// of the tree. Text gathers in runs until flush() puts it into one span or link below the element
// that container() picks. Styles are taken from the properties as they stand at that moment, so
// text must be flushed before a property changes. Paragraph, table and list calls move m_pCur, the
// element being filled, and finish() adds the closing parts and writes the tree. A picture source
// that is waiting takes a flush for itself.
const char* const c_szDataImage = "data:image/";

QTextCodec* defaultCodec()
{
    // Looked up once; Qt owns the codec, so it must not be deleted.
    static QTextCodec* const s_pCodec = QTextCodec::codecForName("windows-1252");
    return s_pCodec;
}

bool isAsciiAlpha(unsigned char b)
{
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// Number of bytes of the UTF-8 sequence that starts with b (1 for stray bytes).
int utf8Length(unsigned char b)
{
    if (b >= 0xF0)
        return 4;
    if (b >= 0xE0)
        return 3;
    if (b >= 0xC0)
        return 2;
    return 1;
}

QByteArray hexColor(const _CRtf2Html::_CReader::_CColor& xColor)
{
    // Setting bit 0x100 forces three hex digits, and mid(1) drops the first: 5 becomes "105", then
    // "05".
    return QByteArray("#") + QByteArray::number(xColor.r | 0x100, 16).mid(1) +
           QByteArray::number(xColor.g | 0x100, 16).mid(1) + QByteArray::number(xColor.b | 0x100, 16).mid(1);
}

} // namespace

_CRtf2Html::_CReader::_CReader(const _CRtf2Html& xOpts)
    : m_xOpts(xOpts), m_pCodec(defaultCodec()), m_pDoc(std::make_unique<_CHtmlDoc>())
{
    // m_pCur starts as a div below m_pBody. Later code uses m_pCur->parent() without a test, so
    // m_pCur must not become the root itself.
    if (xOpts.m_bInner) {
        m_pBody = m_pDoc.get();
        m_pCur = m_pDoc->addChild("div");
    } else {
        m_pBody = m_pDoc->addHtmlHeadBody(xOpts);
        m_pCur = m_pBody->addChild("div");
    }
}

_CRtf2Html::_CReader::~_CReader() = default;

// --- text ---

void _CRtf2Html::_CReader::appendRaw(const QByteArray& sBytes)
{
    if (sBytes.isEmpty())
        return;
    // Bytes join the last run while the font is the same, so a UTF-8 sequence that arrives in
    // pieces is whole again before flush() checks it.
    if (!m_vRuns.isEmpty() && m_vRuns.last().nFont == m_nFont)
        m_vRuns.last().sText += sBytes;
    else
        m_vRuns.append(_CRun{m_nFont, sBytes});
}

// A high surrogate whose low half did not follow becomes U+FFFD. The field is cleared first, and
// appendCodePoint() goes through appendRaw(), because appendText() would call back into this
// method.
void _CRtf2Html::_CReader::flushSurrogate()
{
    if (m_nHighSurrogate != 0) {
        m_nHighSurrogate = 0;
        appendCodePoint(0xFFFD);
    }
}

QByteArray _CRtf2Html::_CReader::utf8Of(unsigned int nCode)
{
    const auto c = static_cast<char32_t>(nCode);
    return QString::fromUcs4(&c, 1).toUtf8();
}

void _CRtf2Html::_CReader::appendCodePoint(unsigned int nCode)
{
    appendRaw(utf8Of(nCode));
}

void _CRtf2Html::_CReader::appendText(const QByteArray& sBytes)
{
    flushSurrogate();
    appendRaw(sBytes);
}

QByteArray _CRtf2Html::_CReader::skipFallback(const QByteArray& sToken, bool bHex, int& nSkip)
{
    int nStart = 0;
    while (nSkip > 0 && nStart < sToken.size()) {
        // One escaped byte, or one (UTF-8) character of plain text, per fallback character.
        nStart += bHex ? 1 : utf8Length(static_cast<unsigned char>(sToken[nStart]));
        --nSkip;
    }
    return nStart == 0 ? sToken : sToken.mid(nStart);
}

void _CRtf2Html::_CReader::textToken(const QByteArray& sToken, bool bHex)
{
    const QByteArray sRest = skipFallback(sToken, bHex, m_nFallback);
    if (!sRest.isEmpty())
        appendText(bHex ? decodeCodePage(sRest) : sRest);
}

void _CRtf2Html::_CReader::unicodeChar(int nUnit)
{
    // RTF writes units above 32767 as negative numbers: -10179 is 55357, which is 0xD83D.
    auto nCode = static_cast<unsigned int>(nUnit < 0 ? nUnit + 65536 : nUnit) & 0xFFFF;
    if (nCode >= 0xD800 && nCode <= 0xDBFF) {
        flushSurrogate();
        m_nHighSurrogate = nCode;
    } else if (nCode >= 0xDC00 && nCode <= 0xDFFF) {
        if (m_nHighSurrogate != 0) {
            const unsigned int nHigh = m_nHighSurrogate;
            m_nHighSurrogate = 0;
            // Each half carries ten bits: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
            // U+1F600.
            appendCodePoint(0x10000 + ((nHigh - 0xD800) << 10) + (nCode - 0xDC00));
        } else {
            appendCodePoint(0xFFFD);
        }
    } else {
        flushSurrogate();
        // U+0000, U+FFFE and U+FFFF are not characters an XML page may hold.
        appendCodePoint(nCode == 0 || nCode >= 0xFFFE ? 0xFFFD : nCode);
    }
    m_nFallback = fallbackCount();
}

bool _CRtf2Html::_CReader::takeFallback()
{
    if (m_nFallback <= 0)
        return false;
    --m_nFallback;
    return true;
}

void _CRtf2Html::_CReader::openLevel()
{
    // A group inherits the count of the group around it, and closeLevel() brings the outer count
    // back. The outermost level starts with 1, the RTF default.
    m_vFallbackCounts.push_back(m_vFallbackCounts.empty() ? 1 : m_vFallbackCounts.back());
}

void _CRtf2Html::_CReader::closeLevel()
{
    if (!m_vFallbackCounts.empty())
        m_vFallbackCounts.pop_back();
}

void _CRtf2Html::_CReader::setFallbackCount(int nCount)
{
    if (m_vFallbackCounts.empty())
        m_vFallbackCounts.push_back(nCount);
    else
        m_vFallbackCounts.back() = nCount;
}

void _CRtf2Html::_CReader::setCodePage(int nCodePage)
{
    m_pCodec = codecOfCodePage(nCodePage);
}

// Tries the "windows-" name first, then the "cp" name, so 932 is looked up as "windows-932" and
// then "cp932". Zero, negative and unknown numbers give the default codec.
QTextCodec* _CRtf2Html::_CReader::codecOfCodePage(int nCodePage)
{
    QTextCodec* pCodec = nullptr;
    if (nCodePage == 65001) {
        pCodec = QTextCodec::codecForName("UTF-8");
    } else if (nCodePage > 0) {
        const QByteArray sNum = QByteArray::number(nCodePage);
        pCodec = QTextCodec::codecForName("windows-" + sNum);
        if (!pCodec)
            pCodec = QTextCodec::codecForName("cp" + sNum);
    }
    return pCodec ? pCodec : defaultCodec();
}

QByteArray _CRtf2Html::_CReader::decodeCodePage(const QByteArray& sBytes) const
{
    // No decoder state is kept between calls, so a double-byte character must arrive whole.
    // _readToken() helps by giving a run of \'hh escapes as one token.
    return m_pCodec->toUnicode(sBytes).toUtf8();
}

QByteArray _CRtf2Html::_CReader::runTextAsUtf8(const QByteArray& sBytes)
{
    if (sBytes.size() < 2)
        return sBytes;
    // The way through QString replaces invalid UTF-8 with U+FFFD.
    return QString::fromUtf8(sBytes).toUtf8();
}

// --- building ---

_CRtf2Html::_CHtmlElm* _CRtf2Html::_CReader::container()
{
    if (m_pCur->tag() == "table") {
        if (m_bInTable) {
            _CHtmlElm* pRow = m_pCur->lastChild();
            return pRow ? pRow->lastChild() : nullptr;
        }
        m_pCur = m_pCur->parent()->addChild("div");
        return m_pCur;
    }
    if (m_pCur->tag() == "ol") {
        if (m_bInList)
            return m_pCur->lastChild();
        m_pCur = m_pCur->parent()->addChild("div");
        return m_pCur;
    }
    return m_pCur;
}

// Must run after the element's text is set, because hidden text is removed here and leaves an
// empty element.
void _CRtf2Html::_CReader::setCharStyles(_CHtmlElm* pElm) const
{
    const auto itFont = m_hFirstFont.constFind(m_nFont);
    if (itFont != m_hFirstFont.constEnd()) {
        // Quoted, with everything that could end the value removed; nothing for no name.
        QByteArray sFamily = _CHtmlElm::cssValue(m_vFonts[itFont.value()].sName);
        sFamily.replace('\'', QByteArray());
        sFamily = sFamily.trimmed();
        if (!sFamily.isEmpty())
            pElm->setStyle("font-family", '\'' + sFamily + '\'');
    }
    // The size is in half points and the division drops the rest: 24 gives 12pt, and so does 25.
    if (m_nFontSize > 0)
        pElm->setStyle("font-size", QByteArray::number(m_nFontSize / 2) + "pt");
    if (m_bBold)
        pElm->setStyle("font-weight", "bold");
    if (m_bItalic)
        pElm->setStyle("font-style", "italic");
    if (m_bUnderline)
        pElm->setStyle("text-decoration", "underline");
    // setStyle() replaces a value of the same name, so text both underlined and struck through is
    // only struck through.
    if (m_bStrike)
        pElm->setStyle("text-decoration", "line-through");
    if (m_bHidden)
        pElm->text().clear();
    // Colour numbers count from 1: number 1 is entry 0 of the table. Zero, -1 and numbers past the
    // end set no style.
    if (m_nTextColor > 0 && m_nTextColor <= m_vColors.size())
        pElm->setStyle("color", hexColor(m_vColors[m_nTextColor - 1]));
    if (m_nVertPos != 0)
        pElm->setStyle("vertical-align", m_nVertPos == 1 ? "super" : "sub");
    if (m_nBackColor > 0 && m_nBackColor <= m_vColors.size())
        pElm->setStyle("background-color", hexColor(m_vColors[m_nBackColor - 1]));
}

void _CRtf2Html::_CReader::setParaStyles(_CHtmlElm* pTarget, _CHtmlElm* pPara) const
{
    // Indents are in twips, 20 to a point: 720 gives 36pt, and 20 or less gives nothing.
    if (m_nLeftIndent > 20)
        pTarget->setStyle("padding-left", QByteArray::number(m_nLeftIndent / 20) + "pt");
    if (m_nRightIndent > 20)
        pTarget->setStyle("padding-right", QByteArray::number(m_nRightIndent / 20) + "pt");
    if (m_nLineSpacing > 0) {
        // 240 gives (240 + 96) * 100 / 240 = 140%. Working in double keeps a huge value from
        // overflowing int.
        const double dPercent = std::trunc((double(m_nLineSpacing) + 96.0) * 100.0 / 240.0);
        pTarget->setStyle("line-height", QByteArray::number(qint64(dPercent)) + "%");
    }
    // Alignment goes on the surrounding block, since text-align does nothing for an inline span or
    // img.
    if (m_nAlign == 1 || m_nAlign == 2)
        pPara->setStyle("text-align", m_nAlign == 1 ? "center" : "right");
}

void _CRtf2Html::_CReader::flush()
{
    // The picture goes first and alone: text runs and a pending link stay for a later flush.
    if (!m_sPictSrc.isEmpty()) {
        _CHtmlElm* pContainer = container();
        if (pContainer) {
            _CHtmlElm* pImg = pContainer->addChild("img");
            pImg->setAttribute("src", m_sPictSrc);
            // Only pictures stored as files enter the list that finish() writes; data URIs are
            // told apart by their prefix.
            if (!m_sPictSrc.startsWith(c_szDataImage))
                m_vPictFiles.append(m_sPictSrc);
            setParaStyles(pImg, pContainer);
        }
        m_sPictSrc.clear();
        m_sPictType.clear();
        return;
    }
    flushSurrogate();
    // Without text a pending link is kept, so it can still take the text that follows.
    if (m_vRuns.isEmpty())
        return;
    QByteArray sText;
    for (const _CRun& xRun : m_vRuns)
        sText += runTextAsUtf8(xRun.sText);
    _CHtmlElm* pContainer = container();
    if (pContainer && m_bLinkPending) {
        _CHtmlElm* pLink = pContainer->addChild("a");
        pLink->text() = sText;
        if (!m_sLinkTarget.isEmpty())
            pLink->setAttribute("href", m_sLinkTarget);
        setCharStyles(pLink);
        // The look of the link text ends with the link. -1 stands for no colour.
        m_bBold = m_bItalic = m_bUnderline = m_bHidden = false;
        if (m_nTextColor > 0)
            m_nTextColor = -1;
        if (m_nBackColor > 0)
            m_nBackColor = -1;
    } else if (pContainer) {
        _CHtmlElm* pSpan = pContainer->addChild("span");
        pSpan->text() = sText;
        setCharStyles(pSpan);
        if (pContainer->tag() != "li")
            setParaStyles(pSpan, pContainer);
    }
    m_vRuns.clear();
    m_bLinkPending = false;
    m_sLinkTarget.clear();
}

void _CRtf2Html::_CReader::resetCharProps()
{
    // Font and font size are not touched, so they carry over into the next paragraph.
    m_nTextColor = m_nBackColor = -1;
    m_bHidden = false;
    m_nVertPos = 0;
    m_bBold = m_bItalic = m_bUnderline = m_bStrike = false;
}

void _CRtf2Html::_CReader::resetParaProps()
{
    m_nLeftIndent = m_nRightIndent = m_nLineSpacing = 0;
    m_nAlign = 0;
}

void _CRtf2Html::_CReader::paragraphBreak()
{
    // Flushing first puts the text into the paragraph it belongs to, before m_pCur moves on. In a
    // list no div is made: the text stays in the current li until listItemStart() opens another.
    flush();
    if (!m_bInList)
        m_pCur = m_pCur->parent()->addChild("div");
    resetCharProps();
}

void _CRtf2Html::_CReader::paragraphReset()
{
    // Leaving a list opens a div next to the ol, inside the same parent. Nothing is flushed, so
    // text still pending would land in that div without its paragraph properties.
    if (m_bInList) {
        if (m_pCur->tag() == "ol")
            m_pCur = m_pCur->parent()->addChild("div");
        m_bInList = false;
    }
    resetParaProps();
}

void _CRtf2Html::_CReader::tableRowStart()
{
    // Text pending after a closed row makes container() open a div, so the test below then starts
    // a new table. With nothing pending, the row joins the table before it.
    flush();
    if (m_pCur->tag() == "table") {
        m_pCur->addChild("tr")->addChild("td");
        m_bInTable = true;
        return;
    }
    m_pCur = m_pCur->parent()->addChild("table");
    m_pCur->setAttribute("cellpadding", "2");
    m_pCur->setAttribute("cellspacing", "0");
    m_pCur->addChild("tr")->addChild("td");
    // Only a new table clears font, size and colours; a further row keeps them.
    m_nFont = m_nFontSize = m_nTextColor = m_nBackColor = -1;
    resetParaProps();
    m_bInTable = true;
}

void _CRtf2Html::_CReader::rowEnd()
{
    flush();
    if (m_pCur->tag() == "table") {
        _CHtmlElm* pRow = m_pCur->lastChild();
        // tableRowStart() makes the first cell and each cellEnd() opens another, so a row with two
        // cells holds three td elements here and the last one is surplus.
        if (pRow && pRow->childCount() > 0)
            pRow->removeLastChild();
    }
    m_bInTable = false;
}

void _CRtf2Html::_CReader::cellEnd()
{
    flush();
    if (_CHtmlElm* pRow = m_pCur->lastChild())
        pRow->addChild("td");
}

void _CRtf2Html::_CReader::listItemStart()
{
    // Items that follow each other share one ol. Pending text is not flushed, so it would go into
    // the new item.
    if (m_pCur->tag() != "ol")
        m_pCur = m_pCur->addChild("ol");
    m_pCur->addChild("li");
    m_bInList = true;
}

QByteArray _CRtf2Html::_CReader::finish()
{
    // Nothing is flushed here: text or a picture still pending is missing from the result unless
    // flush() ran before.
    _CHtmlDoc::addPictureFileList(m_pBody, m_vPictFiles);
    if (m_pCur) {
        _CHtmlDoc::addFooter(m_pCur->parent(), m_xOpts);
        _CHtmlDoc::addScripts(m_pCur->parent(), m_xOpts);
    }
    return m_pDoc->write();
}

// --- tables and pending things ---

void _CRtf2Html::_CReader::addFont(int nIndex)
{
    m_vFonts.append(_CFont{nIndex, QByteArray()});
    // The map holds positions, not pointers, since appending can move the entries. When a font
    // number comes twice, the first entry stays the one looked up; the later entry still takes its
    // own name through setLastFontName().
    if (!m_hFirstFont.contains(nIndex))
        m_hFirstFont.insert(nIndex, m_vFonts.size() - 1);
}

void _CRtf2Html::_CReader::setLastFontName(const QByteArray& sName)
{
    if (!m_vFonts.isEmpty())
        m_vFonts.last().sName = runTextAsUtf8(sName);
}

void _CRtf2Html::_CReader::addColor(int nRed, int nGreen, int nBlue)
{
    m_vColors.append(_CColor{static_cast<unsigned char>(nRed & 0xFF),
                             static_cast<unsigned char>(nGreen & 0xFF),
                             static_cast<unsigned char>(nBlue & 0xFF)});
}

void _CRtf2Html::_CReader::setLinkTarget(const QByteArray& sTarget)
{
    m_bLinkPending = true;
    // A refused target still leaves the link pending, and its text is written in an "a" element
    // without href.
    m_sLinkTarget = isSafeLinkTarget(sTarget) ? sTarget : QByteArray();
}

bool _CRtf2Html::_CReader::isSafeLinkTarget(const QByteArray& sTarget)
{
    // Browsers ignore control bytes inside a URL and blanks before it when they look for the
    // scheme; so does this test.
    QByteArray sUrl;
    for (char c : sTarget) {
        if (static_cast<unsigned char>(c) >= 0x20)
            sUrl += c;
    }
    sUrl = sUrl.trimmed();
    if (sUrl.isEmpty() || !isAsciiAlpha(static_cast<unsigned char>(sUrl[0])))
        return true; // relative
    int i = 1;
    while (i < sUrl.size()) {
        const auto b = static_cast<unsigned char>(sUrl[i]);
        // The scan stops at the first byte a scheme cannot hold, so "a/b:c" stops at "/" and
        // counts as relative.
        if (!(isAsciiAlpha(b) || (b >= '0' && b <= '9') || b == '+' || b == '-' || b == '.'))
            break;
        ++i;
    }
    if (i >= sUrl.size() || sUrl[i] != ':')
        return true; // no scheme
    // Lower case makes "HTTP:" match. A drive letter reads as a scheme too: "C:/a.htm" gives "c",
    // which is not listed, so the link gets no href.
    const QByteArray sScheme = sUrl.left(i).toLower();
    return sScheme == "http" || sScheme == "https" || sScheme == "mailto" || sScheme == "file" ||
           sScheme == "kvx";
}
