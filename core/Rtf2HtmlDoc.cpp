// Root of the converter's tree and the elements shared by the RTF and plain-text paths.
#include "core/Rtf2HtmlDoc_p.h"

// Builds the elements around and beside the converted text and keeps them under a root that has no
// tag and no parent. A fragment hangs its elements straight on this root, a full page puts them
// below body, and writing the root joins the texts of its children either way. Text that is not
// RTF is converted here from start to end. The shared parts are appended to the parent they are
// given, so the order of the calls is the order in the result.
_CRtf2Html::_CHtmlDoc::_CHtmlDoc() : _CHtmlElm(nullptr, QByteArray(), QByteArray()) {}

_CRtf2Html::_CHtmlDoc::~_CHtmlDoc() = default;

QByteArray _CRtf2Html::_CHtmlDoc::write() const
{
    QByteArray sOut;
    // The root's own writeTo() would put an empty tag pair around the result.
    for (int i = 0; i < childCount(); ++i)
        child(i)->writeTo(sOut);
    return sOut;
}

_CRtf2Html::_CHtmlElm* _CRtf2Html::_CHtmlDoc::addHtmlHeadBody(const _CRtf2Html& xOpts)
{
    _CHtmlElm* pHtml = addChild("html");
    pHtml->setAttribute("xmlns", "http://www.w3.org/1999/xhtml");
    pHtml->setAttribute("xml:lang", "en");
    _CHtmlElm* pHead = pHtml->addChild("head");
    if (!xOpts.m_sCharset.isEmpty()) {
        _CHtmlElm* pMeta = pHead->addChild("meta");
        pMeta->setAttribute("http-equiv", "Content-Type");
        pMeta->setAttribute("content", "text/html; charset=" + xOpts.m_sCharset);
    }
    // The writer wraps style text in a CDATA section, while title text is escaped like other
    // element text.
    if (!xOpts.m_sStyle.isEmpty())
        pHead->addChild("style")->text() = xOpts.m_sStyle;
    if (!xOpts.m_sTitle.isEmpty())
        pHead->addChild("title")->text() = xOpts.m_sTitle;
    return pHtml->addChild("body");
}

void _CRtf2Html::_CHtmlDoc::addPictureFileList(_CHtmlElm* pParent, const QByteArrayList& vNames)
{
    if (vNames.isEmpty())
        return;
    _CHtmlElm* pList = pParent->addChild("ul");
    pList->setAttribute("id", "ID_PictFileNames");
    pList->setStyle("display", "none");
    for (const QByteArray& sName : vNames)
        pList->addChild("li")->setAttribute("fn", sName);
}

void _CRtf2Html::_CHtmlDoc::addFooter(_CHtmlElm* pParent, const _CRtf2Html& xOpts)
{
    if (xOpts.m_sFooter.isEmpty())
        return;
    _CHtmlElm* pFooter = pParent->addChild("div");
    pFooter->text() = xOpts.m_sFooter;
    pFooter->setAttribute("id", "ID_Footer");
    pFooter->setStyle("text-align", "right");
    pFooter->setStyle("margin-top", "4em");
    pFooter->setStyle("padding-top", "4px");
    pFooter->setStyle("border-top", "2px solid gray");
}

void _CRtf2Html::_CHtmlDoc::addScripts(_CHtmlElm* pParent, const _CRtf2Html& xOpts)
{
    for (const QByteArray& sFile : xOpts.m_vJsFiles) {
        _CHtmlElm* pScript = pParent->addChild("script");
        pScript->setAttribute("type", "text/javascript");
        pScript->setAttribute("language", "javascript");
        pScript->setAttribute("src", sFile);
    }
}

QByteArray _CRtf2Html::_CHtmlDoc::convertPlainText(const QByteArray& sText, const _CRtf2Html& xOpts)
{
    _CHtmlDoc xDoc;
    _CHtmlElm* pParent = xOpts.m_bInner ? static_cast<_CHtmlElm*>(&xDoc) : xDoc.addHtmlHeadBody(xOpts);
    int nStart = 0;
    for (;;) {
        const int nLf = sText.indexOf('\n', nStart);
        // A length of -1 takes the rest of the text, for a last line without LF.
        QByteArray sLine = sText.mid(nStart, nLf < 0 ? -1 : nLf - nStart);
        // This also cuts the CR of a CR LF pair. The unsigned compare keeps UTF-8 bytes from 0x80
        // up, which are negative where char is signed.
        int nLen = sLine.size();
        while (nLen > 0 && static_cast<unsigned char>(sLine[nLen - 1]) <= 0x20)
            --nLen;
        sLine.truncate(nLen);
        pParent->addChild("div")->text() = sLine;
        // An LF at the very end starts no further line: "a\nb\n" gives two divs, "a\n\nb" gives
        // three with the middle one empty. Empty text gives one empty div.
        if (nLf < 0 || nLf + 1 >= sText.size())
            break;
        nStart = nLf + 1;
    }
    addFooter(pParent, xOpts);
    addScripts(pParent, xOpts);
    return xDoc.write();
}

QByteArray _CRtf2Html::_CHtmlDoc::docTypeLine()
{
    return "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
           "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">";
}
