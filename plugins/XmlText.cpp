// Reading XML text into the program's XML tree and writing it back, with explicit stacks
// in place of recursion so that nesting depth is bounded by memory only.
#include "plugins/XmlText.h"

#include "core/CharRefDecoder.h"
#include "plugins/XmlElement.h"

#include <QSet>

#include <cstring>
#include <vector>

namespace {

// The five named references the reader knows, in the order they are tried.
const char* const s_aXmlRefs[] = {"&lt;", "<", "&gt;", ">", "&quot;", "\"", "&apos;", "'", "&amp;", "&"};
const int s_nXmlRefs = 10;

// Pushed by a step that read a start tag whose content follows.
const int kStepDescend = 100;

inline bool isBlank(char c)
{
    return uchar(c) >= 0x01 && uchar(c) <= 0x20;
}

inline const char* skipBlanks(const char* p, const char* pEnd)
{
    while (p < pEnd && isBlank(*p))
        ++p;
    return p;
}

// The first occurrence of the n bytes at pNeedle in [p, pEnd), or null.
const char* findBytes(const char* p, const char* pEnd, const char* pNeedle, int n)
{
    if (n <= 0)
        return p;
    while (pEnd - p >= n) {
        const void* q = std::memchr(p, pNeedle[0], size_t(pEnd - p - n + 1));
        if (!q)
            return nullptr;
        p = static_cast<const char*>(q);
        if (std::memcmp(p, pNeedle, size_t(n)) == 0)
            return p;
        ++p;
    }
    return nullptr;
}

void decodeInto(QByteArray& sOut, const char* a, const char* b)
{
    sOut.clear();
    decodeCharRefs(sOut, QByteArray::fromRawData(a, int(b - a)), s_aXmlRefs, s_nXmlRefs, true);
}

// Tag and attribute names seen while reading one text. A document repeats a few names
// many times: every node of a name shares one copy instead of allocating its own.
// Cache: docs/caches.md, XML names of a parse.
class _CNameCache
{
public:
    QByteArray nameOf(const char* p, int n)
    {
        const auto it = m_vNames.constFind(QByteArray::fromRawData(p, n));
        if (it != m_vNames.cend())
            return *it;
        QByteArray s(p, n);
        if (m_vNames.size() < kMaxNames)
            m_vNames.insert(s);
        return s;
    }

private:
    static const int kMaxNames = 4096; // a text of ever new names gains nothing from keeping them
    QSet<QByteArray> m_vNames;
};

bool readAttributes(const char* p, const char* pEnd, _CXmlElement& xNode, _CNameCache* pNames);

// Step 4 for the node just appended with its tag; the cursor stands after the tag.
int readNodeBody(const char** pp, const char* pEnd, _CXmlElement* pNode, _CXmlElement** ppDescend,
                 _CNameCache& xNames)
{
    const QByteArray& sTag = pNode->tag();
    const char* p = *pp;
    if (sTag == "!--") {
        const char* f = findBytes(p, pEnd, "-->", 3);
        if (!f)
            return XmlStepError;
        pNode->setText(QByteArray(p, int(f - p)));
        *pp = f + 3;
        return XmlStepComment;
    }
    if (sTag == "!DOCTYPE") {
        const char* f = static_cast<const char*>(std::memchr(p, '>', size_t(pEnd - p)));
        if (!f)
            return XmlStepError;
        pNode->setText(QByteArray(p, int(f - p)));
        *pp = f + 1;
        return XmlStepDoctype;
    }
    if (sTag.startsWith('!'))
        return XmlStepError;
    if (sTag.startsWith('?')) {
        const char* f = findBytes(p, pEnd, "?>", 2);
        if (!f)
            return XmlStepError;
        if (sTag == "?xml")
            readAttributes(p, f, *pNode, &xNames);
        else
            pNode->setText(QByteArray(p, int(f - p)));
        *pp = f + 2;
        return XmlStepPi;
    }
    // The start tag ends at the first ">" after an even number of double quotes.
    const char* c = p;
    bool bInQuotes = false;
    while (c < pEnd && !(*c == '>' && !bInQuotes)) {
        if (*c == '"')
            bInQuotes = !bInQuotes;
        ++c;
    }
    if (c >= pEnd)
        return XmlStepError;
    const bool bSelfClosing = readAttributes(p, c, *pNode, &xNames);
    *pp = c + 1;
    if (bSelfClosing)
        return XmlStepElement;
    if (*pp >= pEnd)
        return XmlStepError;
    *ppDescend = pNode;
    return kStepDescend;
}

// One step without descending: steps 1 to 4 of reading below pParent.
int readStep(const char** pp, const char* pEnd, _CXmlElement* pParent, _CXmlElement** ppDescend,
             _CNameCache& xNames)
{
    const char* const p0 = *pp;
    // 1. The parent's closing tag: "<", "/", the name, ">" (blanks allowed before the name).
    const char* c = skipBlanks(p0, pEnd);
    if (c < pEnd && *c == '<') {
        c = skipBlanks(c + 1, pEnd);
        if (c < pEnd && *c == '/') {
            c = skipBlanks(c + 1, pEnd);
            const char* pName = c;
            bool bNoClosingTag = false;
            while (c < pEnd && *c != '>') {
                if (isBlank(*c) || *c == '/') {
                    bNoClosingTag = true;
                    break;
                }
                ++c;
            }
            if (!bNoClosingTag && c > pName) {
                const QByteArray& sTag = pParent->tag();
                if (c - pName == sTag.size() &&
                    std::memcmp(pName, sTag.constData(), size_t(sTag.size())) == 0) {
                    *pp = c < pEnd ? c + 1 : pEnd;
                    return XmlStepClose;
                }
                return XmlStepError;
            }
        }
    }
    // 2. The start of a node: "<" and a tag (a comment's "!--" stands alone).
    c = skipBlanks(p0, pEnd);
    if (c < pEnd && *c == '<') {
        c = skipBlanks(c + 1, pEnd);
        const char* pTag = c;
        while (c < pEnd && !isBlank(*c) && *c != '/' && *c != '>') {
            ++c;
            if (c - pTag == 3 && std::memcmp(pTag, "!--", 3) == 0)
                break;
        }
        if (c > pTag) {
            _CXmlElement* pNode = pParent->appendChild(xNames.nameOf(pTag, int(c - pTag)), QByteArray());
            *pp = c;
            return readNodeBody(pp, pEnd, pNode, ppDescend, xNames);
        }
    }
    // 3. Character data of the parent, up to its closing tag.
    const QByteArray& sTag = pParent->tag();
    const int nTag = sTag.size();
    for (const char* f = p0; (f = findBytes(f, pEnd, "</", 2)) != nullptr; f += 2) {
        if (pEnd - f >= nTag + 3 && std::memcmp(f + 2, sTag.constData(), size_t(nTag)) == 0 &&
            f[nTag + 2] == '>') {
            decodeInto(pParent->textRef(), p0, f);
            *pp = f + nTag + 3;
            return XmlStepCharData;
        }
    }
    return XmlStepError;
}

void appendEscaped(QByteArray& sOut, const QByteArray& s)
{
    const char* p = s.constData();
    const char* const pEnd = p + s.size();
    const char* pRun = p;
    for (; p < pEnd; ++p) {
        const uchar c = uchar(*p);
        const char* pszRef = nullptr;
        switch (c) {
        case '"':
            pszRef = "&quot;";
            break;
        case '&':
            pszRef = "&amp;";
            break;
        case '\'':
            pszRef = "&apos;";
            break;
        case '<':
            pszRef = "&lt;";
            break;
        case '>':
            pszRef = "&gt;";
            break;
        default:
            if (c < 0x01 || c > 0x1F)
                continue;
        }
        sOut.append(pRun, int(p - pRun));
        if (pszRef) {
            sOut.append(pszRef);
        } else {
            sOut.append("&#");
            sOut.append(QByteArray::number(int(c)));
            sOut.append(';');
        }
        pRun = p + 1;
    }
    sOut.append(pRun, int(pEnd - pRun));
}

// The line of a node up to the end of its attributes.
void appendLineStart(QByteArray& sOut, const QByteArray& sIndent, const _CXmlElement& x)
{
    sOut += sIndent;
    sOut += '<';
    sOut += x.tag();
    for (const _CXmlElement::_CAttr& a : x.attributes()) {
        sOut += ' ';
        sOut += a.first;
        sOut += "=\"";
        appendEscaped(sOut, a.second);
        sOut += '"';
    }
}

void appendClosingTag(QByteArray& sOut, const QByteArray& sTag)
{
    sOut += "</";
    sOut += sTag;
    sOut += '>';
}

} // namespace

int parseNode(const char** ppCursor, const char* pEnd, _CXmlElement* pParent)
{
    // The elements whose content is being read, innermost last.
    std::vector<_CXmlElement*> vOpen;
    _CNameCache xNames;
    _CXmlElement* pCur = pParent;
    for (;;) {
        _CXmlElement* pDescend = nullptr;
        int r = readStep(ppCursor, pEnd, pCur, &pDescend, xNames);
        if (r == kStepDescend) {
            vOpen.push_back(pDescend);
            pCur = pDescend;
            continue;
        }
        // r is the result of a step in the content of vOpen.back() (or of the whole call).
        for (;;) {
            if (vOpen.empty())
                return r;
            if (r == XmlStepClose || r == XmlStepCharData)
                r = XmlStepElement; // the element ends
            else if (r != XmlStepError && *ppCursor < pEnd)
                break; // its content goes on
            // else an error, or the input ran out: the element's step gives that result
            vOpen.pop_back();
        }
        pCur = vOpen.back();
    }
}

bool readDocument(_CXmlElement& xDoc, const QByteArray& sText)
{
    xDoc.reset();
    const int nNul = sText.indexOf('\0');
    const char* p = sText.constData();
    const char* const pEnd = p + (nNul >= 0 ? nNul : sText.size());
    for (;;) {
        if (skipBlanks(p, pEnd) == pEnd)
            return true;
        const int r = parseNode(&p, pEnd, &xDoc);
        if (r == XmlStepError || r == XmlStepClose)
            return false;
        if (r == XmlStepCharData)
            return skipBlanks(p, pEnd) == pEnd;
    }
}

bool readAttributeList(const QByteArray& sText, _CXmlElement& xNode)
{
    return readAttributes(sText.constData(), sText.constData() + sText.size(), xNode, nullptr);
}

namespace {
bool readAttributes(const char* p, const char* pEnd, _CXmlElement& xNode, _CNameCache* pNames)
{
    QByteArray sValue;
    for (;;) {
        p = skipBlanks(p, pEnd);
        const char* pName = p;
        while (p < pEnd && !isBlank(*p) && *p != '=' && *p != '>' && *p != '/')
            ++p;
        if (p < pEnd && *p == '/')
            ++p; // a "/" ends the name and belongs to it
        if (p == pName)
            return false;
        if (p - pName == 1 && *pName == '/')
            return true;
        const QByteArray sName =
            pNames ? pNames->nameOf(pName, int(p - pName)) : QByteArray(pName, int(p - pName));
        const char* pValue = p;
        const char* pValueEnd = p;
        p = skipBlanks(p, pEnd);
        if (p < pEnd && *p == '=') {
            p = skipBlanks(p + 1, pEnd);
            if (p < pEnd && (*p == '"' || *p == '\'')) {
                const char cQuote = *p++;
                pValue = p;
                while (p < pEnd && *p != cQuote)
                    ++p;
                pValueEnd = p;
                if (p < pEnd)
                    ++p;
            } else {
                pValue = p;
                while (p < pEnd && !isBlank(*p) && *p != '>' && *p != '/' && *p != '"' && *p != '\'')
                    ++p;
                pValueEnd = p;
                if (p < pEnd && (*p == '"' || *p == '\''))
                    ++p;
            }
        }
        decodeInto(sValue, pValue, pValueEnd);
        xNode.setAttribute(sName, sValue);
    }
}
} // namespace

void writeChildren(const _CXmlElement& xNode, const QByteArray& sDelimiter, const QByteArray& sIndent,
                   bool bSelfClosing, QByteArray& sOut)
{
    struct _CFrame
    {
        const _CXmlElement* pNode;
        int iNext;
    };
    std::vector<_CFrame> vStack{{&xNode, 0}};
    QByteArray sTabs = sIndent; // the indent of the lines of the top frame's children
    while (!vStack.empty()) {
        _CFrame& f = vStack.back();
        if (f.iNext >= f.pNode->childCount()) {
            const _CXmlElement* pDone = f.pNode;
            vStack.pop_back();
            if (vStack.empty())
                break;
            sTabs.chop(1);
            if (!pDone->text().isEmpty()) {
                // The text follows the last child's line directly: read back, it is the
                // element's text again, with nothing added.
                sOut.chop(sDelimiter.size());
                appendEscaped(sOut, pDone->text());
            } else {
                sOut += sTabs;
            }
            appendClosingTag(sOut, pDone->tag());
            sOut += sDelimiter;
            continue;
        }
        const _CXmlElement* k = f.pNode->childAt(f.iNext++);
        const QByteArray& sTag = k->tag();
        appendLineStart(sOut, sTabs, *k);
        if (sTag.startsWith('!')) {
            sOut += k->text();
            sOut += (sTag == "!--") ? "-->" : ">";
        } else if (sTag.startsWith('?')) {
            sOut += k->text();
            sOut += " ?>";
        } else if (k->childCount() > 0) {
            sOut += '>';
            sOut += sDelimiter;
            vStack.push_back({k, 0});
            sTabs += '\t';
            continue;
        } else if (!k->text().isEmpty()) {
            sOut += '>';
            appendEscaped(sOut, k->text());
            appendClosingTag(sOut, sTag);
        } else if (bSelfClosing) {
            sOut += " />";
        } else {
            sOut += '>';
            appendClosingTag(sOut, sTag);
        }
        sOut += sDelimiter;
    }
}

QByteArray writeDocument(const _CXmlElement& xDoc, const QByteArray& sDocType, const QByteArray& sDelimiter,
                         bool bSelfClosing)
{
    QByteArray sOut;
    sOut.reserve(0x190000);
    if (!xDoc.findChild("?xml")) {
        sOut += "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
        sOut += sDelimiter;
    }
    if (!sDocType.isEmpty()) {
        sOut += "<!DOCTYPE ";
        sOut += sDocType;
        sOut += '>';
        sOut += sDelimiter;
    }
    writeChildren(xDoc, sDelimiter, QByteArray(), bSelfClosing, sOut);
    return sOut;
}

QByteArray xmlEscape(const QByteArray& s)
{
    QByteArray sOut;
    sOut.reserve(s.size() * 2);
    appendEscaped(sOut, s);
    return sOut;
}

QByteArray xmlBytesOf(const QString& s)
{
    QByteArray x = s.toUtf8();
    const int i = x.indexOf('\0');
    if (i >= 0)
        x.truncate(i);
    return x;
}
