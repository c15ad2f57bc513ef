// The plain-text editor: loading and highlighting, insertion, find and replace, fonts
// through the settings, margins, zoom and bookmarks.
#include "editors/QPlainTextEditEx.h"

#include "core/Html2Text.h"
#include "core/HtmlUtils.h"
#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "core/QueryItem.h"
#include "editors/QCodeSyntaxHighlighter.h"
#include "editors/QTextCursorEx.h"
#include "editors/QTextDocumentEx.h"
#include "editors/TextEditCore_p.h"
#include "settings/AppSettings.h"
#include "settings/UiMacros.h"
#include "widgets/QMainWndBase.h"
#include "widgets/WaitCursor.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMimeData>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace {

// "PlainEdit.DefTxtFmt" completed from the theme's text format and the UI font.
_CTextCharFormat effectiveFormat()
{
    // Works on a copy, so the stored setting keeps only what was chosen for plain editors. The
    // order ranks the sources: that setting first, then the theme, then the UI font.
    _CTextCharFormat x = g_xOpt.m_xPlainEditDefTxtFmt;
    x.applyDefaults(static_cast<const _CTextCharFormat&>(g_xOpt.m_xAppUI));
    x.applyDefaults(g_xOpt.m_xUIFont);
    return x;
}

// After a change of "PlainEdit.DefTxtFmt": the macros and style sheets that carry it to
// every plain editor.
void applyFormatChange()
{
    // The macros come first because the style sheets are reloaded with their values. Before a main
    // window exists, only the macros are updated.
    uiMacros().update(g_xOpt);
    if (QMainWndBase::s_pMainWnd)
        QMainWndBase::s_pMainWnd->reloadQss();
}

// Builds the highlighter's flags from the file type and the settings. The pattern is anchored and
// ignores case, so "MD" gets FlagThread while "mdx" does not; an empty type gets just the found
// style and the flags switched on in the settings.
unsigned int flagsForFileType(const QString& sFileType)
{
    static const QRegularExpression s_reThreadTypes(QStringLiteral("^(txt|md)$"),
                                                    QRegularExpression::CaseInsensitiveOption);
    unsigned int n = QCodeSyntaxHighlighter::FlagFoundStyle;
    if (s_reThreadTypes.match(sFileType).hasMatch())
        n |= QCodeSyntaxHighlighter::FlagThread;
    if (g_xOpt.m_bPlainEditDetectUrls)
        n |= QCodeSyntaxHighlighter::FlagUrl;
    if (g_xOpt.m_bPlainEditHighlightNumbers)
        n |= QCodeSyntaxHighlighter::FlagNum;
    if (g_xOpt.m_bPlainEditHighlightDatestamps)
        n |= QCodeSyntaxHighlighter::FlagDate;
    if (g_xOpt.m_bPlainEditHighlightTimestamps)
        n |= QCodeSyntaxHighlighter::FlagTime;
    return n;
}

} // namespace

QPlainTextEditEx::QPlainTextEditEx(QWidget* pParent, _CDbItem* pDbItem, int nEditorType)
    : QPlainTextEdit(pParent), _CEditInterface(pDbItem, nEditorType)
{
    setFocusPolicy(Qt::WheelFocus);
    // The editor shows no context menu of its own; Qt leaves the request to the parent widget.
    setContextMenuPolicy(Qt::NoContextMenu);
    setMouseTracking(true);
    // In a scroll area the viewport receives the mouse moves, so tracking on the editor alone
    // would not report moves without a pressed button.
    viewport()->setMouseTracking(true);
    // Starts without a file type; setPlainText or syntaxHighlight supplies one.
    m_pHighlighter = new QCodeSyntaxHighlighter(document(), QString());
    applySettings();
}

QPlainTextEditEx::~QPlainTextEditEx()
{
    // This body runs before the base class tears down the document, so the highlighter goes while
    // its document still exists. The null pointer matches the checks made elsewhere in the class.
    delete m_pHighlighter;
    m_pHighlighter = nullptr;
}

// Margin and tab width apply only when positive; 0 or less leaves the present value. The modified
// flag is put back afterwards, so applying settings cannot make an unchanged document look edited.
void QPlainTextEditEx::applySettings()
{
    const bool bModified = document()->isModified();
    if (g_xOpt.m_dContentDefDocumentMargin > 0)
        document()->setDocumentMargin(g_xOpt.m_dContentDefDocumentMargin);
    if (g_xOpt.m_nPlainEditTabStopWidth > 0)
        setTabWidth(g_xOpt.m_nPlainEditTabStopWidth);
    document()->setModified(bModified);

    textEditCore::keepSelectionColoursInactive(*this);
}

void QPlainTextEditEx::refreshInterface()
{
    if (QMainWndBase::s_pMainWnd)
        QMainWndBase::s_pMainWnd->reloadQss();
}

// --- state ---

QString QPlainTextEditEx::language() const
{
    // value(0) gives an empty string when the highlighter has no syntax name.
    return m_pHighlighter ? m_pHighlighter->syntaxNames().value(0) : QString();
}

bool QPlainTextEditEx::isDirty() const
{
    return document()->isModified();
}

void QPlainTextEditEx::setDirty(bool bDirty)
{
    document()->setModified(bDirty);
}

bool QPlainTextEditEx::isEmpty() const
{
    return document()->isEmpty();
}

bool QPlainTextEditEx::isReadonly() const
{
    return isReadOnly();
}

void QPlainTextEditEx::setReadonly(bool bReadonly)
{
    textEditCore::setReadonly(*this, bReadonly);
}

bool QPlainTextEditEx::isTextWrappable() const
{
    return textEditCore::isTextWrappable(*this);
}

void QPlainTextEditEx::setTextWrappable(bool bWrap)
{
    textEditCore::setTextWrappable(*this, bWrap);
}

// Exports the plain text as an HTML document, so a typed "<b>" comes out escaped and not as bold.
// The argument is ignored.
QString QPlainTextEditEx::toHtmlText(const QString&) const
{
    return document()->toHtml("UTF-8");
}

QString QPlainTextEditEx::toPlainText(const QString&) const
{
    return QPlainTextEdit::toPlainText();
}

QString QPlainTextEditEx::getSelHtml() const
{
    return textCursor().selection().toHtml("UTF-8");
}

QString QPlainTextEditEx::getSelText() const
{
    // Taken through a fragment, which gives ordinary newlines; the cursor's selectedText() would
    // hold Unicode paragraph separators instead.
    return textCursor().selection().toPlainText();
}

void QPlainTextEditEx::clearContents()
{
    clear();
    _CEditInterface::clearContents();
    // Comes last, so that nothing the clearing did leaves the document marked as modified.
    setDirty(false);
}

// --- loading ---

void QPlainTextEditEx::setHtmlText(const QString& sHtml, const QUrl& xUrl)
{
    // The HTML is shown as source, not converted; only insertHtmlText converts.
    setPlainText(sHtml, xUrl);
}

// Loads a document in a fixed order: file type, wrapping, text, cursor, scroll position. Each load
// also resets the wrapping to the setting, undoing an earlier setTextWrappable on this editor.
void QPlainTextEditEx::setPlainText(const QString& sText, const QUrl& xUrl)
{
    m_xDocUrl = xUrl;
    if (m_pHighlighter) {
        // The URL's extension wins and the document name is the fallback: with an extensionless
        // URL and the name "Readme.MD" the type is "md".
        QString sFileType = _CLocalFile::extOf(xUrl.toString()).toLower();
        if (sFileType.isEmpty())
            sFileType = _CLocalFile::extOf(m_sCurDocName).toLower();
        // The type is set before the text goes in, so that the new text is coloured by its own
        // rules and not by those of the previous document.
        m_pHighlighter->setFileType(sFileType, sText, flagsForFileType(sFileType));
    }
    setTextWrappable(g_xOpt.m_bPlainEditWordWrappable);
    QPlainTextEdit::setPlainText(sText);
    // Moving the cursor can scroll the view, so it has to happen before the wanted position is
    // restored.
    moveToStartOfDoc();
    _scrollDownAccordingly();
}

// True only when a pending anchor was reached. An anchor that fails stays pending for a later
// call, and the stored scroll position is then not used. Without an anchor the view goes to that
// position and the result is false.
bool QPlainTextEditEx::_scrollDownAccordingly()
{
    if (!m_sAnchorToScroll.isEmpty()) {
        if (!triggerBookmarkAnchor(m_sAnchorToScroll))
            return false;
        m_sAnchorToScroll.clear();
        // The anchor has decided the position, so the stored one is dropped with it.
        m_xPosToScroll = qMakePair(0LL, 0LL);
        return true;
    }
    textEditCore::scrollTo(*this, m_xPosToScroll);
    return false;
}

// Chooses the language by name alone, as no text is handed over. The flags hold only the found
// style, so thread, URL, number, date and time marking stay off until the next setPlainText. The
// text is already in the document, hence the explicit rehighlight.
void QPlainTextEditEx::syntaxHighlight(const QString& sLanguage)
{
    if (!m_pHighlighter)
        return;
    _CWaitCursor xWait;
    m_pHighlighter->setFileType(sLanguage, QString(), QCodeSyntaxHighlighter::FlagFoundStyle);
    m_pHighlighter->rehighlight();
}

// --- insertion ---

bool QPlainTextEditEx::insertHtmlText(const QString& sHtml)
{
    if (isReadonly())
        return false;
    QString sText;
    if (isMarkdown()) {
        // A temporary rich-text document parses the HTML and writes it out as GitHub Markdown,
        // which keeps formatting that has a Markdown form.
        QTextDocumentEx xDoc(m_pDbItem, nullptr);
        xDoc.setHtml(sHtml);
        sText = xDoc.toMarkdown(QTextDocument::MarkdownDialectGitHub);
        qDebug() << "Auto-conversion of text formatting from HTML to MD;"
                 << _CNamedVar<int>("nHtml", sHtml.size()) << _CNamedVar<int>("nMD", sText.size());
    } else {
        // Entities are decoded after the conversion to text, so an escaped "&lt;b&gt;" can end as
        // the literal "<b>" instead of being taken for a tag.
        sText = _CHtmlUtils::decode(QString::fromUtf8(html2Text(sHtml.toUtf8(), -1)));
        qDebug() << "Auto-conversion of text formatting from HTML to TXT;"
                 << _CNamedVar<int>("nHtml", sHtml.size()) << _CNamedVar<int>("nMD", sText.size());
    }
    return insertPlainText(sText);
}

// The Qt method of this name inserts even into a read-only editor, because read-only blocks only
// the user's input; the check here closes that way. True means the insertion was carried out, even
// for an empty text.
bool QPlainTextEditEx::insertPlainText(const QString& sText)
{
    if (isReadonly())
        return false;
    QPlainTextEdit::insertPlainText(sText);
    return true;
}

// HTML is converted only if the data holds some and the kind is "htm" or "html" in any letter
// case. Everything else is left to the interface's own handling.
bool QPlainTextEditEx::insertMimeData(const QMimeData* pData, const QString& sKind)
{
    if (!pData)
        return false;
    const QString s = sKind.toLower();
    if (pData->hasHtml() && (s == QLatin1String("htm") || s == QLatin1String("html")))
        return insertHtmlText(pData->html());
    return _CEditInterface::insertMimeData(pData, sKind);
}

bool QPlainTextEditEx::_pasteRtf()
{
    return _CEditInterface::_pasteRtf();
}

// --- selection, undo ---

bool QPlainTextEditEx::hasSelection() const
{
    return textCursor().hasSelection();
}

bool QPlainTextEditEx::hasFocus() const
{
    return QWidget::hasFocus();
}

void QPlainTextEditEx::setFocus()
{
    QWidget::setFocus();
}

bool QPlainTextEditEx::canUndo() const
{
    return document()->isUndoAvailable();
}

bool QPlainTextEditEx::canRedo() const
{
    return document()->isRedoAvailable();
}

void QPlainTextEditEx::_undo()
{
    undo();
}

void QPlainTextEditEx::_redo()
{
    redo();
}

// Without a selection this acts like Backspace and removes the character before the cursor; at the
// start of the document nothing happens.
void QPlainTextEditEx::deleteSelection()
{
    if (isReadonly())
        return;
    QTextCursor c = textCursor();
    if (c.hasSelection())
        c.removeSelectedText();
    else
        c.deletePreviousChar();
    // textCursor() returns a copy, so the editor's own cursor is set from it after the edit.
    setTextCursor(c);
}

void QPlainTextEditEx::selectAll()
{
    QPlainTextEdit::selectAll();
}

void QPlainTextEditEx::deselect()
{
    textEditCore::deselect(*this);
}

void QPlainTextEditEx::moveToStartOfDoc()
{
    moveCursor(QTextCursor::Start);
}

void QPlainTextEditEx::moveToEndOfDoc()
{
    moveCursor(QTextCursor::End);
}

// Edits up to the matching endContentEditing undo as one step. The block is counted in the
// document, so it does not matter that each call uses a different cursor copy, but every begin
// needs its end.
void QPlainTextEditEx::beginContentEditing(const QString&)
{
    textCursor().beginEditBlock();
}

void QPlainTextEditEx::endContentEditing()
{
    textCursor().endEditBlock();
}

// --- find and replace ---

void QPlainTextEditEx::_highlightMatchOccurrences()
{
    textEditCore::highlightMatchOccurrences(*this, m_pHighlighter, m_xDocUrl, m_sMatchPhrase,
                                            m_xMatchOptions);
}

bool QPlainTextEditEx::findText(const QString& sPhrase, const _CFindOptions& xOpts)
{
    return textEditCore::findText(*this, sPhrase, xOpts);
}

bool QPlainTextEditEx::replaceText(const QString& sPhrase, const QString& sReplaceWith,
                                   const _CFindOptions& xOpts)
{
    return textEditCore::replaceText(*this, sPhrase, sReplaceWith, xOpts);
}

int QPlainTextEditEx::replaceAll(const QString& sPhrase, const QString& sReplaceWith,
                                 const _CFindOptions& xOpts)
{
    return textEditCore::replaceAll(*this, sPhrase, sReplaceWith, xOpts);
}

// --- fonts, margins, zoom ---

QString QPlainTextEditEx::fontFamily() const
{
    return effectiveFormat().m_sFontFamily;
}

// Writes the shared setting, so the change is not limited to this editor. fontFamily returns the
// completed format, which need not equal the stored value.
void QPlainTextEditEx::setFontFamily(const QString& sFamily)
{
    g_xOpt.m_xPlainEditDefTxtFmt.m_sFontFamily = sFamily;
    applyFormatChange();
}

double QPlainTextEditEx::fontSize() const
{
    return effectiveFormat().m_dFontSize;
}

void QPlainTextEditEx::setFontSize(double dPointSize)
{
    g_xOpt.m_xPlainEditDefTxtFmt.m_dFontSize = dPointSize;
    applyFormatChange();
}

QColor QPlainTextEditEx::foreColor() const
{
    return effectiveFormat().m_clrForeground;
}

QColor QPlainTextEditEx::backColor() const
{
    return effectiveFormat().m_clrBackground;
}

void QPlainTextEditEx::setForeColor(const QColor& xColor)
{
    // An invalid colour is ignored, so this cannot be used to unset the stored colour.
    if (!xColor.isValid())
        return;
    g_xOpt.m_xPlainEditDefTxtFmt.m_clrForeground = xColor;
    applyFormatChange();
}

void QPlainTextEditEx::setBackColor(const QColor& xColor)
{
    if (!xColor.isValid())
        return;
    g_xOpt.m_xPlainEditDefTxtFmt.m_clrBackground = xColor;
    applyFormatChange();
}

QString QPlainTextEditEx::getDocumentMargin(const QString&) const
{
    // At most six significant digits and no trailing zeros: 4.0 gives "4" and 2.5 gives "2.5".
    return QString::number(document()->documentMargin(), 'g', 6);
}

// A QTextDocument has one margin for all sides, so only the first value counts. "12.5" sets it and
// "-3" leaves it alone, yet both return true. The setting is not touched, so applySettings can
// replace the value.
bool QPlainTextEditEx::setDocumentMargin(const QString& sTop, const QString&, const QString&, const QString&)
{
    const double d = sTop.toDouble(); // text that is no number reads as 0
    if (d >= 0)
        document()->setDocumentMargin(d);
    return true;
}

// Steps from the effective size, so it works even while no size is stored. A step past either
// limit is refused, not clamped; the limits themselves are allowed. From 12, a step of 1 stores 13
// for all plain editors.
bool QPlainTextEditEx::stepFontSize(double dDelta)
{
    const double d = fontSize() + dDelta;
    if (d < s_dMinFontSize || d > s_dMaxFontSize)
        return false;
    setFontSize(d);
    return true;
}

void QPlainTextEditEx::zoomIn()
{
    stepFontSize(1);
}

void QPlainTextEditEx::zoomOut()
{
    stepFontSize(-1);
}

void QPlainTextEditEx::zoomReset()
{
    // A stored size of 0 stands for none, so the size comes from the theme or the UI font again.
    // This bypasses the limits in stepFontSize.
    setFontSize(0);
}

void QPlainTextEditEx::setTabWidth(int nPixels)
{
    textEditCore::setTabWidth(*this, nPixels);
}

QSize QPlainTextEditEx::viewSize() const
{
    // The whole widget with frame and scroll bars, not just the viewport.
    return QSize(width(), height());
}

// --- bookmarks, scroll, links ---

QString QPlainTextEditEx::makeBookmarkAnchor()
{
    // The anchor is the cursor's character position as decimal text, such as "120", which
    // triggerBookmarkAnchor reads back. It does not follow the text when something before it is
    // inserted or removed.
    return QString::number(textCursor().position());
}

bool QPlainTextEditEx::triggerBookmarkAnchor(const QString& sName)
{
    if (sName.isEmpty())
        return false;
    const int nPos = sName.toInt(); // text that is no number reads as 0
    // The count includes the final paragraph end, so the last valid position is one less: "abc"
    // counts 4, position 3 is its end and 4 is refused.
    if (nPos < 0 || nPos >= document()->characterCount())
        return false;
    QTextCursor c = textCursor();
    c.setPosition(nPos);
    setTextCursor(c);
    centerCursor();
    // Jumping to an anchor takes the keyboard focus, also when it happens during loading through
    // _scrollDownAccordingly.
    QWidget::setFocus();
    return true;
}

QPair<qlonglong, qlonglong> QPlainTextEditEx::scrollBarValue() const
{
    return textEditCore::scrollBarValue(*this);
}

QString QPlainTextEditEx::getSelectedHyperlink(bool bDetect) const
{
    // Plain text carries no link formatting, so a link can only be detected from the characters
    // around the cursor; without bDetect the result is empty.
    return bDetect ? QTextCursorEx(textCursor()).detectUrl().first : QString();
}

QString QPlainTextEditEx::getCurrentHyperlink(bool bDetect) const
{
    return getSelectedHyperlink(bDetect);
}

void QPlainTextEditEx::printOut(QPrinter* pPrinter) const
{
    if (pPrinter)
        print(pPrinter);
}
