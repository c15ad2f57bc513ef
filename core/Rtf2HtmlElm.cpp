// Element tree of the RTF converter: element operations, escaping and the text writer.
#include "core/Rtf2HtmlElm_p.h"

#include <utility>

_CRtf2Html::_CHtmlElm::_CHtmlElm(_CHtmlElm* pParent, const QByteArray& sTag, const QByteArray& sText)
    : m_pParent(pParent), m_sTag(sTag), m_sText(sText)
{
}

_CRtf2Html::_CHtmlElm::~_CHtmlElm()
{
    // Children are taken over before each one dies, so every destructor call is shallow.
    std::vector<std::unique_ptr<_CHtmlElm>> vPending;
    vPending.reserve(m_vChildren.size());
    for (auto it = m_vChildren.rbegin(); it != m_vChildren.rend(); ++it)
        vPending.push_back(std::move(*it));
    m_vChildren.clear();
    while (!vPending.empty()) {
        std::unique_ptr<_CHtmlElm> pElm = std::move(vPending.back());
        vPending.pop_back();
        for (auto it = pElm->m_vChildren.rbegin(); it != pElm->m_vChildren.rend(); ++it)
            vPending.push_back(std::move(*it));
        pElm->m_vChildren.clear();
    }
}

_CRtf2Html::_CHtmlElm* _CRtf2Html::_CHtmlElm::addChild(const QByteArray& sTag)
{
    m_vChildren.push_back(std::make_unique<_CHtmlElm>(this, sTag, QByteArray()));
    return m_vChildren.back().get();
}

void _CRtf2Html::_CHtmlElm::removeLastChild()
{
    if (m_vChildren.empty())
        return;
    std::unique_ptr<_CHtmlElm> pLast = std::move(m_vChildren.back());
    m_vChildren.pop_back();
}

void _CRtf2Html::_CHtmlElm::setAttribute(const QByteArray& sName, const QByteArray& sValue)
{
    for (auto& xAttr : m_vAttrs) {
        if (xAttr.first == sName) {
            if (!xAttr.second.isEmpty())
                xAttr.second += "; ";
            xAttr.second += sValue;
            return;
        }
    }
    m_vAttrs.append(qMakePair(sName, sValue));
}

void _CRtf2Html::_CHtmlElm::setStyle(const QByteArray& sName, const QByteArray& sValue)
{
    const QByteArray sSafe = cssValue(sValue);
    for (auto& xStyle : m_vStyles) {
        if (xStyle.first == sName) {
            xStyle.second = sSafe;
            return;
        }
    }
    m_vStyles.append(qMakePair(sName, sSafe));
}

// Appends c, or its named reference when c is one of the five markup characters.
static void appendEscapedChar(QByteArray& sOut, char c)
{
    switch (c) {
    case '"':
        sOut += "&quot;";
        break;
    case '&':
        sOut += "&amp;";
        break;
    case '\'':
        sOut += "&apos;";
        break;
    case '<':
        sOut += "&lt;";
        break;
    case '>':
        sOut += "&gt;";
        break;
    default:
        sOut += c;
        break;
    }
}

QByteArray _CRtf2Html::_CHtmlElm::escape(const QByteArray& sText, bool bDropControls)
{
    QByteArray sOut;
    sOut.reserve(sText.size() + sText.size() / 8);
    int nBlanks = 0;
    for (char c : sText) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x1F) {
            // XML allows only TAB, LF and CR among the control characters (even as
            // references), so the others, a zero byte included, are dropped and the page
            // stays well-formed.
            if (bDropControls || (b != 0x09 && b != 0x0A && b != 0x0D))
                continue;
            if (b == 0x09)
                sOut += " &nbsp; &nbsp; &nbsp; &nbsp;";
            else
                sOut += "&#" + QByteArray::number(int(b)) + ';';
            nBlanks = 0;
            continue;
        }
        if (b == 0x20) {
            if (nBlanks == 0) {
                sOut += ' ';
                nBlanks = 1;
            } else {
                sOut += "&nbsp;";
                nBlanks = 0;
            }
            continue;
        }
        nBlanks = 0;
        appendEscapedChar(sOut, c);
    }
    return sOut;
}

QByteArray _CRtf2Html::_CHtmlElm::escapeAttribute(const QByteArray& sValue)
{
    QByteArray sOut;
    sOut.reserve(sValue.size());
    for (char c : sValue) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x1F)
            continue;
        appendEscapedChar(sOut, c);
    }
    return sOut;
}

QByteArray _CRtf2Html::_CHtmlElm::cssValue(const QByteArray& sValue)
{
    QByteArray sOut;
    sOut.reserve(sValue.size());
    for (char c : sValue) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F)
            continue;
        switch (c) {
        case '"':
        case ';':
        case '{':
        case '}':
        case '<':
        case '>':
        case '\\':
            break;
        default:
            sOut += c;
            break;
        }
    }
    return sOut;
}

// Script text inside a CDATA section: a "]]>" in it would end the section early and let
// the rest be read as markup, so each one is split over two sections ("]]" ends one, ">"
// starts the next); the parsed text stays the same.
static QByteArray cdataText(const QByteArray& sText)
{
    QByteArray sOut = sText;
    sOut.replace("]]>", "]]]]><![CDATA[>");
    return sOut;
}

// Style text inside its CDATA section. "]]>" would end the section and "</" could end the
// style element when the page is read as HTML; both are broken with a CSS escape ("\>",
// "\/" mean ">" and "/" in CSS), so the rules mean the same and nothing leaks into markup.
static QByteArray styleText(const QByteArray& sText)
{
    QByteArray sOut = sText;
    sOut.replace("]]>", "]]\\>");
    sOut.replace("</", "<\\/");
    return sOut;
}

static bool breaksLineInRtfHtml(const QByteArray& sTag)
{
    static const char* const s_vTags[] = {"p", "div", "ul", "ol", "li", "table", "tr", "td"};
    for (const char* psz : s_vTags) {
        if (sTag == psz)
            return true;
    }
    return false;
}

void _CRtf2Html::_CHtmlElm::writeStart(QByteArray& sOut) const
{
    if (breaksLineInRtfHtml(m_sTag))
        sOut += "\r\n";
    sOut += '<';
    sOut += m_sTag;
    for (const auto& xAttr : m_vAttrs) {
        sOut += ' ';
        sOut += xAttr.first;
        sOut += "=\"";
        sOut += escapeAttribute(xAttr.second);
        sOut += '"';
    }
    if (!m_vStyles.isEmpty()) {
        QByteArray sStyle;
        for (int i = 0; i < m_vStyles.size(); ++i) {
            if (i > 0)
                sStyle += "; ";
            sStyle += m_vStyles[i].first;
            sStyle += ": ";
            sStyle += m_vStyles[i].second;
        }
        sOut += " style=\"";
        sOut += escapeAttribute(sStyle);
        sOut += '"';
    }
    sOut += '>';
    if (!m_sText.isEmpty()) {
        if (m_sTag == "style") {
            sOut += "/*<![CDATA[*/\r\n";
            sOut += styleText(m_sText);
            sOut += "\r\n/*]]>*/";
        } else if (m_sTag == "script") {
            sOut += "//<![CDATA[\r\n";
            sOut += cdataText(m_sText);
            sOut += "\r\n//]]>";
        } else {
            sOut += escape(m_sText, false);
        }
    } else if (m_sTag == "div" && m_vChildren.empty()) {
        sOut += "<br />";
    }
}

void _CRtf2Html::_CHtmlElm::writeEnd(QByteArray& sOut) const
{
    sOut += "</";
    sOut += m_sTag;
    sOut += '>';
}

void _CRtf2Html::_CHtmlElm::writeTo(QByteArray& sOut) const
{
    // Depth-first with an explicit stack: (element, index of the next child to write).
    std::vector<std::pair<const _CHtmlElm*, size_t>> vStack;
    vStack.emplace_back(this, 0);
    writeStart(sOut);
    while (!vStack.empty()) {
        auto& xTop = vStack.back();
        const _CHtmlElm* pElm = xTop.first;
        if (xTop.second < pElm->m_vChildren.size()) {
            const _CHtmlElm* pChild = pElm->m_vChildren[xTop.second++].get();
            pChild->writeStart(sOut);
            vStack.emplace_back(pChild, 0);
        } else {
            pElm->writeEnd(sOut);
            vStack.pop_back();
        }
    }
}

QByteArray _CRtf2Html::_CHtmlElm::write() const
{
    QByteArray sOut;
    writeTo(sOut);
    return sOut;
}
