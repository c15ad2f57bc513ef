// The rich-text editor: construction and settings, loading and export, state, selection
// and undo, find and replace with match highlighting, zoom and printing.
#include "editors/QRichTextEditEx.h"

#include "core/ColorUtils.h"
#include "core/LocalFile.h"
#include "core/QueryItem.h"
#include "editors/QCodeSyntaxHighlighter.h"
#include "editors/QTextDocumentEx.h"
#include "editors/TextEditCore_p.h"
#include "model/DbItem.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "settings/UiMacros.h"
#include "widgets/QComboBoxFontSize.h"
#include "widgets/WaitCursor.h"

#include <QDebug>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPrinter>
#include <QRegularExpression>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QVector>

namespace {

// Marking found text is always on, threads are the caller's choice and the rest follows the
// settings. They are read at the moment of the call, which loadContent makes on each load;
// applySettings does not pass them to the highlighter.
unsigned int highlightFlags(bool bThread)
{
    unsigned int n = QCodeSyntaxHighlighter::FlagFoundStyle;
    if (bThread)
        n |= QCodeSyntaxHighlighter::FlagThread;
    if (g_xOpt.m_bRichEditDetectUrls)
        n |= QCodeSyntaxHighlighter::FlagUrl;
    if (g_xOpt.m_bRichEditHighlightNumbers)
        n |= QCodeSyntaxHighlighter::FlagNum;
    if (g_xOpt.m_bRichEditHighlightDatestamps)
        n |= QCodeSyntaxHighlighter::FlagDate;
    if (g_xOpt.m_bRichEditHighlightTimestamps)
        n |= QCodeSyntaxHighlighter::FlagTime;
    return n;
}

} // namespace

QColor QRichTextEditEx::linkColorOfTheme()
{
    return _CColorUtils::fromString(uiMacros().macros().value(QStringLiteral("DocumentHyperlinkColor")));
}

QRichTextEditEx::QRichTextEditEx(QWidget* pParent, _CDbItem* pDbItem, int nEditorType)
    : QTextEdit(pParent), _CEditInterface(pDbItem, nEditorType)
{
    setFocusPolicy(Qt::WheelFocus);
    // Without tracking, Qt reports mouse moves only while a button is down. The viewport is the
    // widget that receives them, so it needs the setting as well.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // Keeps the base class from opening its own context menu.
    setContextMenuPolicy(Qt::NoContextMenu);
    // The document is a child of the editor, so Qt frees it. It must be in place before the
    // highlighter is built and the settings are applied, since both work on it.
    m_pDocument = new QTextDocumentEx(pDbItem, this);
    setDocument(m_pDocument);
    // A default font in pixels is written as a pixel size that reads back as the text's
    // own size; in points a note reads back as it was written.
    QFont xDefault = m_pDocument->defaultFont();
    if (xDefault.pointSizeF() <= 0) {
        // A font given in pixels reports a point size of -1; QFontInfo works out the real one. At
        // 96 dpi a 16 pixel font becomes 16 * 72 / 96 = 12 points.
        xDefault.setPointSizeF(QFontInfo(xDefault).pointSizeF());
        m_pDocument->setDefaultFont(xDefault);
    }
    applySelectionPalette();
    m_pHighlighter = new QCodeSyntaxHighlighter(m_pDocument, QString());
    connect(this, &QTextEdit::selectionChanged, this, &QRichTextEditEx::onSelectionChanged);
    applySettings();
}

QRichTextEditEx::~QRichTextEditEx()
{
    // The document lives until the base class destructors run, so the highlighter goes while its
    // document still exists. The null pointer makes the test in loadContent skip it from here on.
    delete m_pHighlighter;
    m_pHighlighter = nullptr;
}

void QRichTextEditEx::applySelectionPalette()
{
    textEditCore::keepSelectionColoursInactive(*this);
}

void QRichTextEditEx::applySettings()
{
    // Setting the margin can mark the document modified, so the flag is saved first and put back
    // after the changes. A setting of 0 or less leaves the current margin or tab stop as it is.
    const bool bModified = document()->isModified();
    if (g_xOpt.m_dContentDefDocumentMargin > 0)
        document()->setDocumentMargin(g_xOpt.m_dContentDefDocumentMargin);
    if (g_xOpt.m_nRichEditTabStopWidth > 0)
        setTabStopDistance(g_xOpt.m_nRichEditTabStopWidth);
    document()->setModified(bModified);
    applySelectionPalette();
}

void QRichTextEditEx::refreshInterface()
{
    const QColor xColor = linkColorOfTheme();
    if (!xColor.isValid())
        return;
    // The recolouring clears the undo history; with edits to undo it waits for the next
    // load, which recolours anyway.
    if (document()->isUndoAvailable() || document()->isRedoAvailable())
        return;
    m_pDocument->adjustHyperlinkColor(xColor);
}

// --- state ---

bool QRichTextEditEx::isDirty() const
{
    return document()->isModified();
}

void QRichTextEditEx::setDirty(bool bDirty)
{
    document()->setModified(bDirty);
}

bool QRichTextEditEx::isEmpty() const
{
    return document()->isEmpty();
}

bool QRichTextEditEx::isReadonly() const
{
    return isReadOnly();
}

void QRichTextEditEx::setReadonly(bool bReadonly)
{
    textEditCore::setReadonly(*this, bReadonly);
}

bool QRichTextEditEx::isTextWrappable() const
{
    return textEditCore::isTextWrappable(*this);
}

void QRichTextEditEx::setTextWrappable(bool bWrap)
{
    textEditCore::setTextWrappable(*this, bWrap);
}

QString QRichTextEditEx::toHtmlText(const QString&) const
{
    // The argument only names the charset in the header of the export. The result is still a
    // QString, so whoever stores it has to encode it as UTF-8 to match.
    return document()->toHtml("UTF-8");
}

QString QRichTextEditEx::toPlainText(const QString&) const
{
    return document()->toPlainText();
}

QString QRichTextEditEx::getSelHtml() const
{
    return textCursor().selection().toHtml("UTF-8");
}

QString QRichTextEditEx::getSelText() const
{
    // Going through the fragment turns paragraph separators into newlines, which
    // QTextCursor::selectedText() would not do.
    return textCursor().selection().toPlainText();
}

void QRichTextEditEx::clearContents()
{
    clear();
    _CEditInterface::clearContents();
    m_pDocument->setCurDocPath(QString());
    // Comes last so that the steps before it cannot leave the emptied document marked as modified.
    setDirty(false);
}

// --- loading ---

void QRichTextEditEx::setHtmlText(const QString& sHtml, const QUrl& xUrl)
{
    loadContent(sHtml, xUrl, true);
}

void QRichTextEditEx::setPlainText(const QString& sText, const QUrl& xUrl)
{
    loadContent(sText, xUrl, false);
}

// Both kinds of load share this order: highlighter, document path, wrapping, text, modified flag,
// reading position. The path has to be set before the text, since relative images resolve against
// it as the content is laid out.
void QRichTextEditEx::loadContent(const QString& sText, const QUrl& xUrl, bool bHtml)
{
    m_xDocUrl = xUrl;
    if (m_pHighlighter) {
        QString sExt = _CLocalFile::extOf(xUrl.toString()).toLower();
        if (bHtml) {
            // The toolkit's own HTML shows as running text, so qrich and html are highlighted as
            // txt; another extension, such as md, is passed on unchanged. Threads are always
            // marked in this branch.
            const QString sType = (sExt == QLatin1String("qrich") || sExt == QLatin1String("html"))
                                      ? QStringLiteral("txt")
                                      : sExt;
            m_pHighlighter->setFileType(sType, QString(), highlightFlags(true));
        } else {
            // A URL without an extension falls back on the name of the current document. The
            // extension then decides about threads: "md" matches and gets the thread flag, "cpp"
            // does not. The anchors in the pattern keep longer extensions such as "mdx" out.
            if (sExt.isEmpty())
                sExt = _CLocalFile::extOf(m_sCurDocName).toLower();
            static const QRegularExpression s_reThreadTypes(QStringLiteral("^(txt|md)$"),
                                                            QRegularExpression::CaseInsensitiveOption);
            m_pHighlighter->setFileType(sExt, sText, highlightFlags(s_reThreadTypes.match(sExt).hasMatch()));
        }
    }
    // Without a database entry the path is cleared, so no path of an earlier document stays
    // behind.
    m_pDocument->setCurDocPath(m_pDbItem ? m_pDbItem->extractQsfPathFromFileLink(xUrl) : QString());
    setTextWrappable(g_xOpt.m_bRichEditWordWrappable);
    if (bHtml) {
        document()->setHtml(sText);
        // The HTML carries the link colour it was saved with, so the theme's colour is applied
        // once the content is there. It happens before the modified flag is reset, so recolouring
        // alone does not make a freshly loaded document dirty.
        const QColor xColor = linkColorOfTheme();
        if (xColor.isValid())
            m_pDocument->adjustHyperlinkColor(xColor);
    } else {
        document()->setPlainText(sText);
    }
    document()->setModified(false); // a document just loaded has no changes
    moveToStartOfDoc();
    restoreReadingPosition();
}

// A pending anchor takes precedence over a pending scroll position. If the anchor is not found,
// the position is not used either, and the view stays at the start where loadContent put it.
void QRichTextEditEx::restoreReadingPosition()
{
    if (!m_sAnchorToScroll.isEmpty()) {
        // The target stays pending when this document lacks it.
        if (triggerBookmarkAnchor(m_sAnchorToScroll)) {
            // The position is dropped together with the anchor, otherwise the next load would jump
            // to a place meant for this one.
            m_sAnchorToScroll.clear();
            m_xPosToScroll = qMakePair(0LL, 0LL);
        }
        return;
    }
    // At (0, 0) the full layout is skipped, because the top can be shown without knowing the
    // scroll ranges.
    if (m_xPosToScroll.first > 0 || m_xPosToScroll.second > 0) {
        // A load lays the document out step by step; the scroll ranges are whole only
        // once the layout has reached the end.
        document()->documentLayout()->blockBoundingRect(document()->lastBlock());
    }
    textEditCore::scrollTo(*this, m_xPosToScroll);
}

bool QRichTextEditEx::insertHtmlText(const QString& sHtml)
{
    if (isReadonly())
        return false;
    // textCursor() returns a copy, but the insertion works on the shared document, so it shows in
    // the widget. A selection is replaced.
    textCursor().insertHtml(sHtml);
    return true;
}

bool QRichTextEditEx::insertPlainText(const QString& sText)
{
    if (isReadonly())
        return false;
    textCursor().insertText(sText);
    return true;
}

// --- selection, undo ---

void QRichTextEditEx::onSelectionChanged()
{
    // charFormat() describes the character before the cursor. When that is no link, linkHover goes
    // out with an empty URL, which tells receivers that the link is gone.
    const QTextCursor c = textCursor();
    m_sCurrentLink = c.charFormat().anchorHref();
    emit linkHover(QUrl(m_sCurrentLink));
    const QTextCursor n = normalisedCursor();
    // An image takes up exactly one character. Selected at position 5 it gives anchor 5 and
    // position 6, a difference of 1, and the format before position 6 is the image's. A selection
    // made backwards would give -1, hence the normalised cursor.
    m_bImageInContext =
        !document()->isEmpty() && n.position() - n.anchor() == 1 && n.charFormat().isImageFormat();
}

bool QRichTextEditEx::hasSelection() const
{
    return textCursor().hasSelection();
}

bool QRichTextEditEx::hasFocus() const
{
    // The class name is needed: an unqualified call would find this override and recurse without
    // end. The same holds for setFocus and selectAll.
    return QWidget::hasFocus();
}

void QRichTextEditEx::setFocus()
{
    QWidget::setFocus();
}

bool QRichTextEditEx::isTableInContext() const
{
    return textCursor().currentTable() != nullptr;
}

bool QRichTextEditEx::isLinkInContext() const
{
    return !normalisedCursor().charFormat().anchorHref().isEmpty();
}

bool QRichTextEditEx::canUndo() const
{
    return document()->isUndoAvailable();
}

bool QRichTextEditEx::canRedo() const
{
    return document()->isRedoAvailable();
}

void QRichTextEditEx::_undo()
{
    undo();
}

void QRichTextEditEx::_redo()
{
    redo();
}

void QRichTextEditEx::deleteSelection()
{
    if (isReadonly())
        return;
    QTextCursor c = textCursor();
    c.deletePreviousChar();
}

void QRichTextEditEx::selectAll()
{
    QTextEdit::selectAll();
}

void QRichTextEditEx::deselect()
{
    textEditCore::deselect(*this);
}

void QRichTextEditEx::moveToStartOfDoc()
{
    // A fresh cursor at 0 rather than moveCursor(Start): moving measures the block the
    // cursor leaves, which after a load is the last one, and that lays the whole document
    // out at once instead of step by step while the start is already shown.
    setTextCursor(QTextCursor(document()));
}

void QRichTextEditEx::moveToEndOfDoc()
{
    moveCursor(QTextCursor::End);
}

void QRichTextEditEx::beginContentEditing(const QString&)
{
    // The document, not the cursor, counts open edit blocks, so endContentEditing can close this
    // one through another copy of the cursor. Each begin needs its end, or later edits join the
    // same undo step. The undo name is dropped, as a QTextDocument's steps have none.
    textCursor().beginEditBlock();
}

void QRichTextEditEx::endContentEditing()
{
    textCursor().endEditBlock();
}

// --- find and replace ---

void QRichTextEditEx::_highlightMatchOccurrences()
{
    textEditCore::highlightMatchOccurrences(*this, m_pHighlighter, m_xDocUrl, m_sMatchPhrase,
                                            m_xMatchOptions);
}

bool QRichTextEditEx::findText(const QString& sPhrase, const _CFindOptions& xOpts)
{
    return textEditCore::findText(*this, sPhrase, xOpts);
}

bool QRichTextEditEx::replaceText(const QString& sPhrase, const QString& sReplaceWith,
                                  const _CFindOptions& xOpts)
{
    return textEditCore::replaceText(*this, sPhrase, sReplaceWith, xOpts);
}

int QRichTextEditEx::replaceAll(const QString& sPhrase, const QString& sReplaceWith,
                                const _CFindOptions& xOpts)
{
    return textEditCore::replaceAll(*this, sPhrase, sReplaceWith, xOpts);
}

// --- format brush, zoom, view ---

void QRichTextEditEx::setFormatBrushCursor()
{
    setCursor(commonIcons().m_curFormatBrush);
}

void QRichTextEditEx::unsetFormatBrushCursor()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

// Works in two passes: the first collects the fragments whose size may change, the second writes
// the new formats. Changing formats while walking the blocks could split or merge fragments under
// the iterator.
void QRichTextEditEx::stepFragmentSizes(int nDelta)
{
    const QStringList vPresets = QComboBoxFontSize::presetFontSizes();
    // The first and last presets serve as the limits, which relies on the list being in ascending
    // order.
    const int nMin = vPresets.isEmpty() ? 6 : int(vPresets.first().toDouble());
    const int nMax = vPresets.isEmpty() ? 288 : int(vPresets.last().toDouble());
    const QFont xDefault = document()->defaultFont();
    // A default font given in pixels has no point size of its own.
    const int nDefault =
        int(xDefault.pointSizeF() > 0 ? xDefault.pointSizeF() : QFontInfo(xDefault).pointSizeF());

    // The stored positions stay valid through the second pass because only formats change, never
    // the length of the text.
    struct _CRange
    {
        int nPos, nLen;
        QTextCharFormat xFmt;
    };
    QVector<_CRange> vRanges;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid())
                continue;
            QTextCharFormat xFmt = f.charFormat();
            // Fractions are cut off before the step: 10.5 points counts as 10 and becomes 11 or 9.
            int nSize = int(xFmt.fontPointSize());
            // With a default of 9, zooming in writes an explicit 10 into text that had no size.
            // Zooming out then gives an explicit 9, and since the size is now stored, a further
            // step out goes on to 8.
            if (!xFmt.hasProperty(QTextFormat::FontPointSize)) {
                if (nDelta < 0)
                    continue;     // zooming out leaves text of the default size alone
                nSize = nDefault; // shown at the document's default size
            }
            const int nNew = nSize + nDelta;
            // Each fragment is judged alone, so with limits of 6 and 288 text at 288 stays while
            // text at 12 grows to 13. Only the limit in the direction of the step counts: text at
            // 4 may still grow to 5, but text at 6 does not shrink.
            const bool bFits = nDelta > 0 ? (nSize >= 0 && nNew <= nMax) : (nNew > 0 && nNew >= nMin);
            if (!bFits)
                continue;
            xFmt.setFontPointSize(nNew);
            vRanges.append({f.position(), f.length(), xFmt});
        }
    }
    // Leaving here avoids an empty edit block when no fragment can change.
    if (vRanges.isEmpty())
        return;
    // A separate cursor leaves the user's cursor and selection alone, and the edit block makes the
    // whole zoom a single undo step.
    QTextCursor c(document());
    c.beginEditBlock();
    for (const _CRange& r : vRanges) {
        c.setPosition(r.nPos);
        c.setPosition(r.nPos + r.nLen, QTextCursor::KeepAnchor);
        // setCharFormat replaces the whole format. The stored one is a copy of the fragment's own
        // with only the size changed, so bold, colours and links survive.
        c.setCharFormat(r.xFmt);
    }
    c.endEditBlock();
}

void QRichTextEditEx::zoomIn()
{
    stepFragmentSizes(1);
}

void QRichTextEditEx::zoomOut()
{
    stepFragmentSizes(-1);
}

QSize QRichTextEditEx::viewSize() const
{
    // This is the size of the whole widget, scroll bars included, not of the viewport.
    return size();
}

QPair<qlonglong, qlonglong> QRichTextEditEx::scrollBarValue() const
{
    return textEditCore::scrollBarValue(*this);
}

void QRichTextEditEx::printOut(QPrinter* pPrinter) const
{
    if (pPrinter)
        print(pPrinter);
}

void QRichTextEditEx::setTabWidth(int nPixels)
{
    textEditCore::setTabWidth(*this, nPixels);
}
