// The RTF reader: tokenizer, reading levels, control words, font and colour tables and
// hyperlink fields. Reading is iterative, so no nesting of the input can exhaust the stack.
#include "core/Rtf2Html.h"

#include "core/Rtf2HtmlReader_p.h"
#include "core/StrUtils.h"

#include <QTextCodec>

#include <climits>
#include <vector>

// One text being read: the whole input, or the display text of a hyperlink field.
struct _CRtf2Html::_CFrame
{
    QByteArray sText; // a view into the text below it on the stack, or a copy
    int nPos = 0;
    int nLevels = 1;  // open reading levels; the frame ends when none is left
    QByteArray sLink; // target of the field whose display text the frame above reads
};

namespace {

bool isBlankSpace(unsigned char b)
{
    return b == ' ' || (b >= 0x09 && b <= 0x0D);
}

// Reads up to two bytes as hexadecimal after leading blanks; -1 when no digit is read.
int readHexPair(const char* p, int nLen)
{
    int i = 0;
    while (i < nLen && isBlankSpace(static_cast<unsigned char>(p[i])))
        ++i;
    int nValue = -1;
    for (; i < nLen; ++i) {
        const int nDigit = _CStrUtils::hexDigit(p[i]);
        if (nDigit < 0)
            break;
        nValue = (nValue < 0 ? 0 : nValue * 16) + nDigit;
    }
    return nValue;
}

QByteArray trimmedWord(const QByteArray& sToken)
{
    int nLen = sToken.size();
    while (nLen > 0 && static_cast<unsigned char>(sToken[nLen - 1]) <= 0x20)
        --nLen;
    return sToken.left(nLen);
}

// Fields nested in the display text of fields, at most.
const size_t c_nMaxFieldDepth = 32;

struct _CSymbol
{
    const char* pszWord;
    const char* pszText;
};

// Control symbols and special characters with the text they stand for.
const _CSymbol c_vSymbols[] = {
    {"\\\\", "\\"},     {"\\{", "{"},          {"\\}", "}"},          {"\\tab", "\t"},   {"\\sect", "\r\n"},
    {"\\page", "\r\n"}, {"\\column", "\t"},    {"\\~", " "},          {"\\-", "-"},      {"\\_", "_"},
    {"\\:", ":"},       {"\\bullet", "*"},     {"\\endash", "-"},     {"\\emdash", "-"}, {"\\lquote", "'"},
    {"\\rquote", "'"},  {"\\ldblquote", "\""}, {"\\rdblquote", "\""},
};

// Destinations passed over with their group.
const char* const c_vSkipped[] = {
    "\\stylesheet", "\\creatim",   "\\revtim",    "\\edmins1",      "\\pntxtb",
    "\\pntxta",     "\\title",     "\\author",    "\\operator",     "\\version2",
    "\\objdata",    "\\leveltext", "\\listlevel", "\\levelnumbers", "\\info",
};

// Destinations after "\*" passed over with their group.
const char* const c_vSkippedStar[] = {
    "\\generator", "\\objdata",   "\\objclass",  "\\panose",    "\\falt",
    "\\cs10",      "\\fchars",    "\\lchars",    "\\pnseclvl1", "\\pnseclvl2",
    "\\pnseclvl3", "\\pnseclvl4", "\\pnseclvl5", "\\pnseclvl6", "\\pnseclvl7",
    "\\pnseclvl8", "\\pnseclvl9", "\\listtable", "\\wptools",   "\\listoverridetable",
    "\\company",
};

template <size_t N> bool isOneOf(const QByteArray& sWord, const char* const (&vWords)[N])
{
    for (const char* psz : vWords) {
        if (sWord == psz)
            return true;
    }
    return false;
}

// "\u" followed by a signed decimal number; the rest of the token (its fallback text) goes
// to *psRest.
bool unicodeWord(const QByteArray& sWord, int& nUnit, QByteArray* psRest)
{
    if (!sWord.startsWith("\\u"))
        return false;
    int i = 2;
    const bool bMinus = i < sWord.size() && sWord[i] == '-';
    if (bMinus)
        ++i;
    const int nDigits = i;
    long long nValue = 0;
    while (i < sWord.size() && sWord[i] >= '0' && sWord[i] <= '9') {
        nValue = qMin(nValue * 10 + (sWord[i] - '0'), 1000000LL);
        ++i;
    }
    if (i == nDigits)
        return false;
    nUnit = int(bMinus ? -nValue : nValue);
    *psRest = sWord.mid(i);
    return true;
}

} // namespace

_CRtf2Html::_CRtf2Html()
    : m_sStyle("\r\nspan{margin: 0px; padding: 0px;}\r\ntr,td{border: 1px sold gray;}\r\n")
{
}

_CRtf2Html::~_CRtf2Html() = default;

QByteArray _CRtf2Html::convert(const QByteArray& sText)
{
    QByteArray sOut;
    if (sText.size() >= 8 && sText.startsWith("{\\rtf")) {
        _CReader xReader(*this);
        const QByteArray sLocal = _toLocalEncoding(sText);
        _readGroup(xReader, sLocal, 0);
        sOut = xReader.finish();
    } else {
        sOut = _CHtmlDoc::convertPlainText(sText, *this);
    }
    if (!sOut.isEmpty() && !m_bInner)
        sOut.prepend(_CHtmlDoc::docTypeLine());
    return sOut;
}

namespace {
// The number of \ansicpgN in the text (the document's code page), or 0 when none is given.
int codePageOf(const QByteArray& sText)
{
    const int i = sText.indexOf("\\ansicpg");
    if (i < 0)
        return 0;
    int n = 0;
    for (int k = i + 8; k < sText.size() && k < i + 16 && sText[k] >= '0' && sText[k] <= '9'; ++k)
        n = n * 10 + (sText[k] - '0');
    return n;
}

// The length of the valid UTF-8 sequence at i (its code point in nCode), or 0 when the bytes
// there are no valid UTF-8: a stray continuation byte, a lead byte UTF-8 does not use, a
// sequence cut short or overlong, a surrogate or a code point above U+10FFFF.
int validUtf8At(const QByteArray& sText, int i, char32_t& nCode)
{
    const auto b = static_cast<unsigned char>(sText[i]);
    int nLen;
    if (b < 0x80) {
        nCode = b;
        return 1;
    }
    if (b >= 0xC2 && b < 0xE0)
        nLen = 2;
    else if (b >= 0xE0 && b < 0xF0)
        nLen = 3;
    else if (b >= 0xF0 && b < 0xF5)
        nLen = 4;
    else
        return 0;
    if (i + nLen > sText.size())
        return 0;
    char32_t n = b & (0xFFu >> (nLen + 1));
    for (int k = 1; k < nLen; ++k) {
        const auto c = static_cast<unsigned char>(sText[i + k]);
        if ((c & 0xC0) != 0x80)
            return 0;
        n = (n << 6) | (c & 0x3F);
    }
    static const char32_t c_vLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (n < c_vLeast[nLen] || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF))
        return 0;
    nCode = n;
    return nLen;
}
} // namespace

QByteArray _CRtf2Html::_toLocalEncoding(const QByteArray& sText)
{
    // The program reads and writes its text as UTF-8 whatever the process locale. Valid
    // UTF-8 is kept; bytes that are not (an 8-bit RTF writer's raw text) are decoded in the
    // document's code page, so no text after them is lost. The text ends at its first 0.
    QTextCodec* pCodec = _CReader::codecOfCodePage(codePageOf(sText));
    QByteArray sOut;
    sOut.reserve(sText.size());
    const int nSize = sText.size();
    int i = 0;
    while (i < nSize && sText[i] != 0) {
        char32_t nCode = 0;
        const int nLen = validUtf8At(sText, i, nCode);
        if (nLen > 0) {
            sOut.append(sText.constData() + i, nLen);
            i += nLen;
            continue;
        }
        // A run of such bytes goes through the codec together, so that a double-byte code
        // page sees its pairs.
        int j = i + 1;
        while (j < nSize && sText[j] != 0 && validUtf8At(sText, j, nCode) == 0)
            ++j;
        sOut += pCodec->toUnicode(sText.constData() + i, j - i).toUtf8();
        i = j;
    }
    return sOut;
}

int _CRtf2Html::_readToken(const QByteArray& sText, int nPos, QByteArray& sToken, bool* pbHex)
{
    sToken.clear();
    *pbHex = false;
    const int nSize = sText.size();
    const char* p = sText.constData();
    bool bWord = false;
    for (;;) {
        if (nPos >= nSize || p[nPos] == 0)
            return nPos;
        const auto b = static_cast<unsigned char>(p[nPos]);
        if (b == '\n' && bWord)
            return nPos + 1;
        if (b < 0x20) {
            ++nPos;
            continue;
        }
        if (b == ' ' && bWord)
            return nPos + 1;
        if (b == '\\' || b == '{' || b == '}') {
            bWord = true;
            if (sToken.isEmpty()) {
                sToken += char(b);
                ++nPos;
                continue;
            }
            if (sToken == "\\") {
                sToken += char(b);
                return nPos + 1;
            }
            return nPos;
        }
        if (b == '\'' && bWord && nPos + 1 < nSize && p[nPos + 1] != 0) {
            // A run of \'hh escapes: its bytes make one token.
            sToken.clear();
            int s = nPos - 1;
            if (nSize - s < 5)
                return nPos + 1;
            for (bool bFirst = true;; bFirst = false) {
                const int nValue = (p[s] == '\\' && p[s + 1] == '\'') ? readHexPair(p + s + 2, 2) : -1;
                if (nValue < 0 || (nValue & 0xFF) == 0) {
                    if (bFirst)
                        return nPos + 1;
                    *pbHex = true;
                    return s;
                }
                sToken += char(nValue & 0xFF);
                s += 4;
                if (nSize - s < 5) {
                    *pbHex = true;
                    return s;
                }
            }
        }
        sToken += char(b);
        ++nPos;
    }
}

bool _CRtf2Html::_wordParam(const QByteArray& sWord, const char* pszPrefix, int& nNum)
{
    if (!sWord.startsWith(pszPrefix))
        return false;
    int i = int(qstrlen(pszPrefix));
    if (i >= sWord.size())
        return false;
    const bool bMinus = sWord[i] == '-';
    if (bMinus)
        ++i;
    long long nValue = 0;
    for (; i < sWord.size(); ++i) {
        const char c = sWord[i];
        if (c < '0' || c > '9')
            return false;
        nValue = qMin(nValue * 10 + (c - '0'), static_cast<long long>(INT_MAX));
    }
    nNum = int(bMinus ? -nValue : nValue);
    return nNum >= 0;
}

int _CRtf2Html::_skipGroup(const QByteArray& sText, int nPos)
{
    int nDepth = 1;
    const int nSize = sText.size();
    while (nPos < nSize) {
        const char c = sText[nPos++];
        if (c == '{') {
            ++nDepth;
        } else if (c == '}') {
            if (--nDepth == 0)
                break;
        }
    }
    return nPos;
}

int _CRtf2Html::_readFontTable(_CReader& xReader, const QByteArray& sText, int nPos)
{
    // One name buffer per nested group; each group names the font declared last in it.
    std::vector<QByteArray> vNames(1);
    QByteArray sToken;
    bool bHex = false;
    int nSkip = 0;          // fallback characters of a \uN still to pass over
    unsigned int nHigh = 0; // high surrogate waiting for its low half
    for (;;) {
        nPos = _readToken(sText, nPos, sToken, &bHex);
        if (bHex) {
            vNames.back() += xReader.decodeCodePage(_CReader::skipFallback(sToken, true, nSkip));
            continue;
        }
        bool bEnd = sToken.isEmpty();
        if (sToken == "{") {
            vNames.emplace_back();
            continue;
        }
        if (sToken == "}") {
            // An empty buffer names nothing: the group only held other groups. Only the
            // entry's ";" is cut: a name without one keeps its last byte (and so a name
            // ending in a multi-byte character stays whole).
            QByteArray& sName = vNames.back();
            if (!sName.isEmpty()) {
                if (sName.endsWith(';'))
                    sName.chop(1);
                xReader.setLastFontName(sName);
            }
            bEnd = true;
        } else if (sToken.startsWith('\\')) {
            const QByteArray sWord = trimmedWord(sToken);
            int nNum = 0;
            QByteArray sRest;
            nSkip = 0;
            if (_wordParam(sWord, "\\f", nNum)) {
                xReader.addFont(nNum);
            } else if (sWord == "\\*") {
                nPos = _skipGroup(sText, nPos);
                bEnd = true;
            } else if (unicodeWord(sWord, nNum, &sRest)) {
                const unsigned int nCode = static_cast<unsigned int>(nNum < 0 ? nNum + 65536 : nNum) & 0xFFFF;
                if (nCode >= 0xD800 && nCode <= 0xDBFF) {
                    nHigh = nCode;
                } else {
                    const bool bPair = nHigh != 0 && nCode >= 0xDC00 && nCode <= 0xDFFF;
                    vNames.back() +=
                        _CReader::utf8Of(bPair ? 0x10000 + ((nHigh - 0xD800) << 10) + (nCode - 0xDC00)
                                         : (nCode == 0 || (nCode >= 0xDC00 && nCode <= 0xDFFF)) ? 0xFFFD
                                                                                                : nCode);
                    nHigh = 0;
                }
                nSkip = xReader.fallbackCount();
                vNames.back() += _CReader::skipFallback(sRest, false, nSkip);
            }
        } else if (!bEnd) {
            vNames.back() += _CReader::skipFallback(sToken, false, nSkip);
        }
        if (bEnd) {
            vNames.pop_back();
            if (vNames.empty())
                return nPos;
        }
    }
}

int _CRtf2Html::_readColorTable(_CReader& xReader, const QByteArray& sText, int nPos)
{
    struct _CPart
    {
        int nRed = -1;
        int nGreen = -1;
    };
    std::vector<_CPart> vLevels(1);
    QByteArray sToken;
    bool bHex = false;
    for (;;) {
        nPos = _readToken(sText, nPos, sToken, &bHex);
        if (bHex)
            continue;
        if (sToken == "{") {
            vLevels.emplace_back();
            continue;
        }
        if (sToken.isEmpty() || sToken == "}") {
            vLevels.pop_back();
            if (vLevels.empty())
                return nPos;
            continue;
        }
        if (!sToken.startsWith('\\'))
            continue;
        QByteArray sWord = trimmedWord(sToken);
        if (sWord.endsWith(';'))
            sWord.chop(1);
        _CPart& xPart = vLevels.back();
        int nNum = 0;
        if (_wordParam(sWord, "\\red", nNum)) {
            xPart.nRed = nNum;
        } else if (_wordParam(sWord, "\\green", nNum)) {
            xPart.nGreen = nNum;
        } else if (_wordParam(sWord, "\\blue", nNum)) {
            if (xPart.nRed >= 0 && xPart.nGreen >= 0)
                xReader.addColor(xPart.nRed, xPart.nGreen, nNum);
            xPart.nRed = xPart.nGreen = -1;
        }
    }
}

int _CRtf2Html::_readGroup(_CReader& xReader, const QByteArray& sText, int nPos)
{
    std::vector<_CFrame> vFrames;
    vFrames.push_back(_CFrame{sText, nPos, 1, QByteArray()});
    xReader.flush();
    xReader.openLevel();

    // Ends the innermost open level of frame f.
    auto endLevel = [&xReader](_CFrame& f) {
        xReader.flush();
        xReader.closeLevel();
        xReader.endFallback();
        --f.nLevels;
    };

    QByteArray sToken;
    bool bHex = false;
    for (;;) {
        if (vFrames.back().nLevels == 0) {
            if (vFrames.size() == 1)
                return vFrames.back().nPos;
            // The display text of a field has been read: the field's link comes next.
            vFrames.pop_back();
            _CFrame& f = vFrames.back();
            xReader.setLinkTarget(f.sLink);
            f.sLink.clear();
            f.nPos = _readToken(f.sText, f.nPos, sToken, &bHex);
            if (bHex || sToken != "}")
                endLevel(f);
            continue;
        }

        _CFrame& f = vFrames.back();
        f.nPos = _readToken(f.sText, f.nPos, sToken, &bHex);
        if (bHex) {
            xReader.textToken(sToken, true);
            continue;
        }
        if (sToken.isEmpty() || sToken == "}") {
            endLevel(f);
            continue;
        }
        if (sToken == "{") {
            xReader.endFallback();
            ++f.nLevels;
            xReader.openLevel();
            xReader.flush();
            continue;
        }
        if (sToken == "{HYPERLINK") {
            xReader.endFallback();
            // Target between double quotes; "{...}" parts make the display text.
            const QByteArray& s = f.sText;
            const int nSize = s.size();
            int p = f.nPos;
            QByteArray sTarget;
            QByteArray sDisplay;
            int nDisplayStart = -1, nDisplayEnd = -1, nDisplayParts = 0;
            bool bQuote = false;
            while (p < nSize && s[p] != 0) {
                const char c = s[p];
                if (c == '"') {
                    ++p;
                    if (bQuote)
                        break;
                    bQuote = true;
                } else if (c == '{') {
                    const int nStart = ++p;
                    while (p < nSize && s[p] != '}' && s[p] != 0)
                        ++p;
                    if (p > nStart) {
                        sDisplay += s.mid(nStart, p - nStart);
                        nDisplayStart = nStart;
                        nDisplayEnd = p;
                        ++nDisplayParts;
                    }
                    if (p < nSize && s[p] == '}')
                        ++p;
                } else if (c == '}') {
                    break;
                } else {
                    sTarget += c;
                    ++p;
                }
            }
            f.nPos = p;
            if (sTarget.isEmpty()) {
                endLevel(f);
                continue;
            }
            QByteArray sLink;
            for (int i = 0; i < sTarget.size(); ++i) {
                if (sTarget[i] != '\\')
                    sLink += sTarget[i];
                else if (i + 1 < sTarget.size() && sTarget[i + 1] == '\'')
                    sLink += '%', ++i;
            }
            // Display text is read at once as content before the link; a single part is read
            // in place. Each nesting of a field inside display text scans the rest of that text
            // again, so beyond a depth no real document reaches the display text is passed over.
            if (!sDisplay.isEmpty() && vFrames.size() <= c_nMaxFieldDepth) {
                f.sLink = sLink;
                QByteArray sView = nDisplayParts == 1 ? QByteArray::fromRawData(s.constData() + nDisplayStart,
                                                                                nDisplayEnd - nDisplayStart)
                                                      : sDisplay;
                vFrames.push_back(_CFrame{sView, 0, 1, QByteArray()});
                xReader.flush();
                xReader.openLevel();
                continue;
            }
            if (!sDisplay.isEmpty())
                xReader.flush(); // as reading the display text would
            xReader.setLinkTarget(sLink);
            f.nPos = _readToken(f.sText, f.nPos, sToken, &bHex);
            if (bHex || sToken != "}")
                endLevel(f);
            continue;
        }
        if (!sToken.startsWith('\\')) {
            xReader.textToken(sToken, false);
            continue;
        }

        // A control word or symbol.
        const QByteArray sWord = trimmedWord(sToken);
        bool bSymbol = false;
        for (const _CSymbol& xSymbol : c_vSymbols) {
            if (sWord == xSymbol.pszWord) {
                // While the fallback of a \uN is passed over, a symbol counts as one character.
                if (!xReader.takeFallback())
                    xReader.appendText(xSymbol.pszText);
                bSymbol = true;
                break;
            }
        }
        if (bSymbol)
            continue;
        xReader.endFallback();

        int n = 0;
        // Paragraph words.
        if (sWord == "\\par") {
            xReader.paragraphBreak();
        } else if (sWord == "\\pard") {
            xReader.paragraphReset();
        } else if (_wordParam(sWord, "\\fi", n)) {
            xReader.flush();
        } else if (_wordParam(sWord, "\\li", n)) {
            xReader.flush();
            if (n != 0)
                xReader.m_nLeftIndent = n;
        } else if (_wordParam(sWord, "\\ri", n)) {
            xReader.flush();
            if (n != 0)
                xReader.m_nRightIndent = n;
        } else if (_wordParam(sWord, "\\sb", n) || _wordParam(sWord, "\\sa", n)) {
            xReader.flush();
        } else if (_wordParam(sWord, "\\sl", n)) {
            xReader.flush();
            if (n > 0)
                xReader.m_nLineSpacing = n;
        } else if (sWord == "\\ql" || sWord == "\\qc" || sWord == "\\qr") {
            xReader.flush();
            xReader.m_nAlign = sWord == "\\ql" ? 0 : sWord == "\\qc" ? 1 : 2;
        }
        // Tables and lists.
        else if (sWord == "\\fonttbl") {
            f.nPos = _readFontTable(xReader, f.sText, f.nPos);
        } else if (sWord == "\\colortbl" || sWord == "\\colortbl;") {
            f.nPos = _readColorTable(xReader, f.sText, f.nPos);
        } else if (sWord == "\\trowd") {
            xReader.tableRowStart();
        } else if (sWord == "\\row") {
            xReader.rowEnd();
        } else if (sWord == "\\cell") {
            xReader.cellEnd();
        } else if (sWord == "\\pntext") {
            f.nPos = _skipGroup(f.sText, f.nPos);
            xReader.listItemStart();
        }
        // Character words; a parameter of 0 turns a flag off, any other turns it on.
        else if (sWord == "\\b") {
            xReader.flush();
            xReader.m_bBold = true;
        } else if (_wordParam(sWord, "\\b", n)) {
            xReader.flush();
            xReader.m_bBold = n != 0;
        } else if (sWord == "\\i") {
            xReader.flush();
            xReader.m_bItalic = true;
        } else if (_wordParam(sWord, "\\i", n)) {
            xReader.flush();
            xReader.m_bItalic = n != 0;
        } else if (sWord == "\\ul" || sWord == "\\uld" || sWord == "\\uldb") {
            xReader.flush();
            xReader.m_bUnderline = true;
        } else if (sWord == "\\ulnone") {
            xReader.flush();
            xReader.m_bUnderline = false;
        } else if (_wordParam(sWord, "\\ul", n)) {
            xReader.flush();
            xReader.m_bUnderline = n != 0;
        } else if (sWord == "\\strike" || sWord == "\\strikedl") {
            xReader.flush();
            xReader.m_bStrike = true;
        } else if (_wordParam(sWord, "\\strike", n)) {
            xReader.flush();
            xReader.m_bStrike = n != 0;
        } else if (sWord == "\\v") {
            xReader.flush();
            xReader.m_bHidden = true;
        } else if (_wordParam(sWord, "\\v", n)) {
            xReader.flush();
            xReader.m_bHidden = n != 0;
        } else if (_wordParam(sWord, "\\f", n)) {
            xReader.flush();
            xReader.m_nFont = n;
        } else if (_wordParam(sWord, "\\fs", n)) {
            xReader.flush();
            xReader.m_nFontSize = n;
        } else if (_wordParam(sWord, "\\cf", n)) {
            xReader.flush();
            xReader.m_nTextColor = n;
        } else if (_wordParam(sWord, "\\cb", n) || _wordParam(sWord, "\\highlight", n)) {
            xReader.flush();
            xReader.m_nBackColor = n;
        } else if (sWord == "\\super") {
            xReader.flush();
            xReader.m_nVertPos = 1;
        } else if (sWord == "\\sub") {
            xReader.flush();
            xReader.m_nVertPos = -1;
        } else if (sWord == "\\nosupersub") {
            xReader.flush();
            xReader.m_nVertPos = 0;
        }
        // Pictures and destinations.
        else if (sWord == "\\pict") {
            xReader.flush();
            f.nPos = m_bPicture ? _readPicture(xReader, f.sText, f.nPos) : _skipGroup(f.sText, f.nPos);
        } else if (isOneOf(sWord, c_vSkipped)) {
            f.nPos = _skipGroup(f.sText, f.nPos);
        } else if (sWord == "\\*") {
            f.nPos = _readToken(f.sText, f.nPos, sToken, &bHex);
            if (sToken.isEmpty()) {
                endLevel(f);
            } else if (!bHex && isOneOf(trimmedWord(sToken), c_vSkippedStar)) {
                f.nPos = _skipGroup(f.sText, f.nPos);
            }
        }
        // Code page and Unicode characters.
        else if (_wordParam(sWord, "\\ansicpg", n)) {
            xReader.setCodePage(n);
        } else if (_wordParam(sWord, "\\uc", n)) {
            xReader.setFallbackCount(n);
        } else {
            QByteArray sRest;
            if (unicodeWord(sWord, n, &sRest)) {
                xReader.unicodeChar(n);
                if (!sRest.isEmpty())
                    xReader.textToken(sRest, false);
            }
        }
    }
}
