// The root of the converter's XHTML tree, with the elements every result shares: html, head
// and body, the hidden picture file list, the footer, the scripts and the DOCTYPE line.
#pragma once

#include "core/Rtf2HtmlElm_p.h"

class _CRtf2Html::_CHtmlDoc : public _CRtf2Html::_CHtmlElm
{
public:
    _CHtmlDoc();
    ~_CHtmlDoc() override;

    // The writings of the children, joined; the root itself has no tag.
    [[nodiscard]] QByteArray write() const override;

    // Adds html (namespace, language), head (charset meta, style, title from the options)
    // and body; returns the body.
    _CHtmlElm* addHtmlHeadBody(const _CRtf2Html& xOpts);

    // The hidden list (id "ID_PictFileNames") of written picture files, when vNames is set.
    static void addPictureFileList(_CHtmlElm* pParent, const QByteArrayList& vNames);
    // The footer div, when the options carry a footer text.
    static void addFooter(_CHtmlElm* pParent, const _CRtf2Html& xOpts);
    // One script element per entry of the options' script list.
    static void addScripts(_CHtmlElm* pParent, const _CRtf2Html& xOpts);

    // The whole conversion of text that is not RTF: one div per line.
    [[nodiscard]] static QByteArray convertPlainText(const QByteArray& sText, const _CRtf2Html& xOpts);

    // The XHTML 1.1 document type declaration.
    [[nodiscard]] static QByteArray docTypeLine();
};
