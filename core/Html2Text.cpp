// HTML-to-text extraction: a byte scanner for tags, attributes and text segments.
#include "core/Html2Text.h"

#include <algorithm>
#include <cstring>

#include "core/CharRefDecoder.h"

namespace {

inline bool isBlank(char c)
{
    // The cast matters where char is signed: a UTF-8 byte from 0x80 up would be negative there and
    // fail the lower bound. Zero is not a blank here, unlike in isSpaceOrControl.
    return uchar(c) >= 0x01 && uchar(c) <= 0x20;
}

inline bool isSpaceOrControl(char c)
{
    return uchar(c) <= 0x20;
}

// Folds ASCII letters only, whatever the locale, so the bytes of multi-byte characters pass
// through unchanged.
inline char toLowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

void foldLower(QByteArray& s)
{
    for (char& c : s)
        c = toLowerAscii(c);
}

// A miss gives pEnd, not null, so callers can use the result as the end of a range without a
// separate case; findText and findTextFolded keep the same rule.
const char* findByte(const char* p, const char* pEnd, char c)
{
    const void* pHit = std::memchr(p, c, size_t(pEnd - p));
    return pHit ? static_cast<const char*>(pHit) : pEnd;
}

const char* findText(const char* p, const char* pEnd, const char* pszNeedle)
{
    return std::search(p, pEnd, pszNeedle, pszNeedle + std::strlen(pszNeedle));
}

// First occurrence of the lower-case needle, letter case of the haystack ignored; the
// search stops at the first hit, so scanning a page once stays linear.
const char* findTextFolded(const char* p, const char* pEnd, const QByteArray& sNeedle)
{
    return std::search(p, pEnd, sNeedle.constBegin(), sNeedle.constEnd(),
                       [](char a, char b) { return toLowerAscii(a) == b; });
}

// Appends the segment with every run of bytes <= 0x20 written as one space.
void appendCollapsed(QByteArray& sOut, const char* p, const char* pEnd)
{
    // Each call sees one segment only, so blanks on both sides of a tag are not merged: "a "
    // before it and " b" after it leave two spaces in the output.
    while (p < pEnd) {
        if (isSpaceOrControl(*p)) {
            sOut.append(' ');
            ++p;
            while (p < pEnd && isBlank(*p))
                ++p;
        } else {
            const char* pRun = p;
            while (p < pEnd && !isSpaceOrControl(*p))
                ++p;
            sOut.append(pRun, int(p - pRun));
        }
    }
}

// Reads the tag that starts at p (just after "<"); returns the position after it.
const char* scanTag(const char* p, const char* pEnd, QByteArray& sName, QByteArray& sAttrs)
{
    sName.clear();
    sAttrs.clear();
    const char* const pTagStart = p;
    while (p < pEnd && isBlank(*p))
        ++p;
    if (p >= pEnd)
        return p;
    // Comments are tested before the search for ">", since their text may contain that character.
    // One that is never closed takes the rest of the input.
    if (pEnd - p >= 3 && std::memcmp(p, "!--", 3) == 0) {
        sName = "!--";
        const char* pClose = findText(p + 3, pEnd, "-->");
        return pClose < pEnd ? pClose + 3 : pEnd;
    }
    const char* pGt = findByte(p, pEnd, '>');
    // A tag without ">" ends the scan: the name stays empty, so the caller adds nothing for it and
    // finds no more input.
    if (pGt >= pEnd)
        return pEnd;
    if (pGt == pTagStart)
        return pGt + 1;
    // The name is read from the byte right after "<", not from behind the skipped blanks. With a
    // blank there the name is empty and the remainder becomes attribute text, so "< br>" makes no
    // line break.
    const char* q = pTagStart;
    while (q < pGt && !isSpaceOrControl(*q))
        ++q;
    sName = QByteArray(pTagStart, int(q - pTagStart));
    while (q < pGt && isBlank(*q))
        ++q;
    if (q < pGt)
        sAttrs = QByteArray(q, int(pGt - q));
    return pGt + 1;
}

// Reads one attribute from p; returns the position after it. Name or value may stay empty.
const char* parseAttribute(const char* p, const char* pEnd, QByteArray& sName, QByteArray& sValue)
{
    sName.clear();
    sValue.clear();
    while (p < pEnd && isBlank(*p))
        ++p;
    if (p >= pEnd)
        return p;

    bool bHasValue = false;
    // Every byte looked at is consumed, the delimiter included, so p moves forward on each call
    // with input left. The loop in tagAttributeNotes relies on this to end.
    while (p < pEnd) {
        const char c = *p++;
        if (c == '=') {
            bHasValue = true;
            break;
        }
        if (c == '\t' || c == '\n' || c == ' ' || c == '/')
            break;
        sName.append(c);
    }
    // The name ended at a blank, a slash or the end of the text. An equals sign may still follow,
    // as in href ="x"; if none does, p already stands at the next attribute and the value stays
    // empty.
    if (!bHasValue) {
        if (sName.isEmpty())
            return p;
        while (p < pEnd && isSpaceOrControl(*p))
            ++p;
        if (p >= pEnd || *p != '=')
            return p;
        ++p;
    }

    // The quote that opened the value is the one that closes it; the other kind is plain text
    // inside, so title="it's" gives it's. Blanks and tabs end the value only outside quotes.
    enum { OUTSIDE, IN_DOUBLE, IN_SINGLE } eQuote = OUTSIDE;
    QByteArray sText;
    while (p < pEnd) {
        const char c = *p++;
        if (c == '\t' || c == ' ') {
            if (eQuote == OUTSIDE)
                break;
            sText.append(c);
        } else if (c == '"' || c == '\'') {
            const auto eMine = (c == '"') ? IN_DOUBLE : IN_SINGLE;
            if (eQuote == eMine)
                break;
            if (eQuote != OUTSIDE) {
                sText.append(c);
            } else {
                // A quote right after unquoted text ends the value and is dropped: title=a"b"
                // gives a.
                if (!sText.isEmpty())
                    break;
                eQuote = eMine;
            }
        } else if (c == '\\') {
            // A backslash takes the next byte literally, so an escaped quote does not close the
            // value. As the last byte it is dropped.
            if (p >= pEnd)
                break;
            const char n = *p++;
            sText.append((n == '\t' || n == ' ') ? ' ' : n);
        } else {
            sText.append(c);
        }
    }
    if (!sText.isEmpty())
        sValue = sText;
    return p;
}

// Decodes "%hh" escapes and "+" the way form-encoded values are written. A value byte 0 or
// an escape cut short by the end stops the decoding.
void decodePercentEscapes(const QByteArray& sText, QByteArray& sOut, bool bZeroTerminate)
{
    const char* p = sText.constData();
    const char* const pEnd = p + sText.size();
    while (p < pEnd) {
        const char c = *p;
        if (c == '+') {
            sOut.append(' ');
            ++p;
        } else if (c == '%') {
            if (pEnd - p < 3)
                break;
            // Like "%2x": the leading hexadecimal digits of the two bytes.
            int nValue = 0;
            int nDigits = 0;
            // Stops at the first byte that is not a hexadecimal digit: "%41" gives 4 * 16 + 1 =
            // 65, the letter A, while "%4g" gives 4.
            for (int i = 1; i <= 2; ++i) {
                const char d = p[i];
                int v = -1;
                if (d >= '0' && d <= '9')
                    v = d - '0';
                else if (d >= 'a' && d <= 'f')
                    v = d - 'a' + 10;
                else if (d >= 'A' && d <= 'F')
                    v = d - 'A' + 10;
                if (v < 0)
                    break;
                nValue = nValue * 16 + v;
                ++nDigits;
            }
            // Both bytes after the percent sign are consumed even when they held fewer than two
            // digits. nDigits tells "%zz", which becomes "?", from "%00", whose value really is
            // zero.
            p += 3;
            if (nDigits == 0) {
                sOut.append('?');
            } else {
                if (nValue == 0)
                    break;
                sOut.append(char(nValue));
            }
        } else {
            sOut.append(c);
            ++p;
        }
    }
    if (bZeroTerminate)
        sOut.append('\0');
}

// Gives the wanted attributes in their source order: title="Home" href="/x" with both flags set
// becomes "( Home ) ( /x )". Attributes without a value leave no note.
QByteArray tagAttributeNotes(const QByteArray& sAttrs, int nFlags)
{
    QByteArray sNotes;
    const char* p = sAttrs.constData();
    const char* const pEnd = p + sAttrs.size();
    QByteArray sName, sValue;
    while (p < pEnd) {
        p = parseAttribute(p, pEnd, sName, sValue);
        if (sName.isEmpty() || sValue.isEmpty())
            continue;
        foldLower(sName);
        const bool bWanted = (sName == "title" && (nFlags & HTML2TEXT_TITLES)) ||
                             (sName == "href" && (nFlags & HTML2TEXT_HREFS));
        if (!bWanted)
            continue;
        if (!sNotes.isEmpty())
            sNotes.append(' ');
        // Values without a percent sign skip the decoding and keep their plus signs: "a+b" stays,
        // but "a+b%21" becomes "a b!".
        if (sValue.contains('%')) {
            QByteArray sDecoded;
            decodePercentEscapes(sValue, sDecoded, true);
            sValue = QByteArray(sDecoded.constData()); // up to the zero byte
        }
        sNotes.append("( ").append(sValue).append(" )");
    }
    return sNotes;
}

} // namespace

// Expects a name already in lower case, as html2Text passes it. Closing names such as "/p" are not
// in the list, so a block adds its line break at the opening tag only.
bool isBlockTag(const QByteArray& sName)
{
    static const char* const s_aBlockTags[] = {
        "address", "article", "aside",    "blockquote", "details", "dialog", "dd",      "div",
        "dl",      "dt",      "fieldset", "figcaption", "figure",  "footer", "form",    "h1",
        "h2",      "h3",      "h4",       "h5",         "h6",      "header", "hgroup",  "hr",
        "li",      "main",    "nav",      "ol",         "p",       "pre",    "section", "table",
    };
    for (const char* psz : s_aBlockTags)
        if (sName == psz)
            return true;
    return false;
}

// Each round copies the text before the next "<", lets scanTag move p past the tag, then adds what
// the tag stands for: notes first, then a line break or tab. Breaks and tabs are written whatever
// nFlags holds.
QByteArray html2Text(const QByteArray& sHtml, int nFlags)
{
    const char* const pBegin = sHtml.constData();
    // Input ends at its first zero byte, so the scanners below never meet one.
    const char* const pEnd = pBegin + qstrnlen(pBegin, uint(sHtml.size()));
    const bool bText = (nFlags & HTML2TEXT_TEXT) != 0;
    const bool bNotes = (nFlags & (HTML2TEXT_TITLES | HTML2TEXT_HREFS)) != 0;

    QByteArray sOut;
    sOut.reserve(int(pEnd - pBegin));
    int nPreDepth = 0;
    bool bAfterBreak = false;
    QByteArray sName, sAttrs;

    const char* p = pBegin;
    for (;;) {
        const char* pLt = findByte(p, pEnd, '<');
        if (pLt >= pEnd) {
            if (bText && p < pEnd) {
                if (nPreDepth < 1) {
                    // Unlike text before a tag, the last segment is trimmed at both ends: a
                    // newline after the final closing tag adds nothing to the output.
                    const char* pLast = pEnd;
                    while (pLast > p && isSpaceOrControl(pLast[-1]))
                        --pLast;
                    const char* pFirst = p;
                    while (pFirst < pLast && isBlank(*pFirst))
                        ++pFirst;
                    appendCollapsed(sOut, pFirst, pLast);
                } else {
                    sOut.append(p, int(pEnd - p));
                }
            }
            break;
        }
        if (bText && pLt > p) {
            if (nPreDepth < 1)
                appendCollapsed(sOut, p, pLt);
            else
                sOut.append(p, int(pLt - p));
        }

        p = scanTag(pLt + 1, pEnd, sName, sAttrs);
        foldLower(sName);
        // A depth rather than a flag, so closing an inner pre leaves the outer one's text
        // uncollapsed.
        if (sName == "pre")
            ++nPreDepth;
        else if (sName == "/pre")
            --nPreDepth;

        // Script and style bodies may contain "<", so they are skipped as a whole up to their own
        // closing tag, in any letter case. Without one, the rest of the input is dropped.
        if (sName == "script" || sName == "style") {
            const QByteArray sClose = "</" + sName + ">";
            const char* pClose = findTextFolded(p, pEnd, sClose);
            p = pClose < pEnd ? pClose + sClose.size() : pEnd;
            continue;
        }

        if (bNotes && !sAttrs.isEmpty()) {
            const QByteArray sNotes = tagAttributeNotes(sAttrs, nFlags);
            if (!sNotes.isEmpty())
                sOut.append(' ').append(sNotes).append(' ');
        }

        if (sName == "br" || isBlockTag(sName)) {
            sOut.append('\n');
            bAfterBreak = true;
        } else if (sName == "td" || sName == "th") {
            // The first cell after a line break gets no tab: table, tr, then two td cells holding
            // a and b give a newline, a, a tab and b.
            if (!bAfterBreak)
                sOut.append('\t');
            bAfterBreak = false;
        }
    }

    // Runs over the finished output, after all tags are scanned, so a "<" that comes from a
    // reference cannot start a tag. References inside the notes pass through it too.
    if (nFlags & HTML2TEXT_CHARREFS) {
        QByteArray sDecoded;
        decodeCharRefs(sDecoded, sOut, g_aHtmlCharRefs, g_nHtmlCharRefs);
        return sDecoded;
    }
    return sOut;
}
