// The rich-text editor's keyboard, mouse, wheel, paste and drag-and-drop handling:
// editing shortcuts for the view, Tab and Backtab in tables and lists, the thread chooser
// after "[[", context requests, link clicks and hover, the format brush, Ctrl+wheel zoom
// and links or images for dropped attachments and URLs.
#include "editors/QRichTextEditEx.h"

#include "core/HtmlUtils.h"
#include "core/ImageBounds.h"
#include "editors/KeyInput_p.h"
#include "editors/QTextCursorEx.h"
#include "editors/TextEditCore_p.h"
#include "model/DbItem.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "widgets/QMainWndBase.h"

#include <QApplication>
#include <QDebug>
#include <QJSValue>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QWheelEvent>

namespace {

const char* const s_lpszReadonlyWarning = "Cannot modify the document opened in readonly mode.";

// Moves the cursor into the next (nStep 1) or previous (-1) cell of its table.
void moveToCell(QTextCursor& c, int nStep)
{
    // Outside a table currentTable is null and c stays as it was, so a caller may set it back
    // without harm.
    QTextTable* pTable = c.currentTable();
    if (!pTable)
        return;
    const QTextTableCell xCell = pTable->cellAt(c);
    // Cells are numbered row by row, so a step can cross the end of a row. With 3 columns, row 0,
    // column 2 is index 2; a step of 1 gives 3, which is split again into row 1, column 0. A step
    // before the first cell or past the last leaves the cursor in place, and no row is added.
    int nIndex = xCell.row() * pTable->columns() + xCell.column() + nStep;
    const int nCount = pTable->rows() * pTable->columns();
    if (nIndex < 0 || nIndex >= nCount)
        return;
    const QTextTableCell xNext = pTable->cellAt(nIndex / pTable->columns(), nIndex % pTable->columns());
    if (xNext.isValid())
        c = xNext.firstCursorPosition();
}

} // namespace

// --- keys ---

bool QRichTextEditEx::event(QEvent* pEvent)
{
    // Key presses are taken here and not in keyPressEvent because QWidget::event may spend Tab and
    // Backtab on moving the focus before keyPressEvent is called. A branch that returns true ends
    // the handling, so keyPressEvent gets just the keys that fall through to the base class.
    if (pEvent->type() != QEvent::KeyPress)
        return QTextEdit::event(pEvent);
    auto* pKey = static_cast<QKeyEvent*>(pEvent);
    // Numeric pad keys carry KeypadModifier; with it masked out they compare equal to the same
    // keys of the main block.
    const Qt::KeyboardModifiers nMods = pKey->modifiers() & ~Qt::KeypadModifier;
    const int nKey = pKey->key();
    if (nKey == Qt::Key_Escape && nMods == Qt::NoModifier) {
        textEditCore::passEscapeToWindow(*this, pEvent);
        return true;
    }
    // A key claimed here is only announced by the signal and never reaches QTextEdit, which might
    // act on it a second time. The signal is sent in readonly mode too.
    if (textEditCore::isViewEditKey(nKey, nMods)) {
        emit editorHotkeyPressed(nKey, nMods);
        return true;
    }
    if (nKey == Qt::Key_Tab && nMods == Qt::NoModifier) {
        QTextCursor c = textCursor();
        // Moving between cells changes no text, so the table is tested before the readonly state
        // and Tab navigates in both modes.
        if (c.currentTable()) {
            moveToCell(c, 1);
            setTextCursor(c);
        } else if (isReadonly()) {
            qWarning().noquote() << s_lpszReadonlyWarning;
        } else if (c.hasSelection()) {
            indent();
        } else {
            insertPlainText(QStringLiteral("\t"));
        }
        return true;
    }
    // Shift+Tab arrives as Key_Backtab with the Shift modifier still set, so a test for
    // NoModifier, as made for Tab, would miss it.
    if (nKey == Qt::Key_Backtab) {
        QTextCursor c = textCursor();
        if (c.currentTable()) {
            moveToCell(c, -1);
            setTextCursor(c);
        } else if (!c.hasSelection()) {
            // Without a selection Backtab gives the focus away instead of editing, which is why
            // this comes before the readonly check.
            emit setFocusForBackTab();
        } else if (isReadonly()) {
            qWarning().noquote() << s_lpszReadonlyWarning;
        } else {
            outdent();
        }
        return true;
    }
    return QTextEdit::event(pEvent);
}

void QRichTextEditEx::keyPressEvent(QKeyEvent* pEvent)
{
    // Ignoring the event before QTextEdit sees it keeps the key from being typed and lets Qt offer
    // it to the parent widget.
    if (isAltCharacterKey(pEvent)) {
        pEvent->ignore();
        return;
    }
    QTextEdit::keyPressEvent(pEvent);
    // This must follow the base class call: the helper then works with the text and caret as the
    // key left them.
    textEditCore::afterKeyPress(*this, pEvent, [this](const QTextCursor& c) { return cursorRect(c); });
}

void QRichTextEditEx::focusInEvent(QFocusEvent* pEvent)
{
    QTextEdit::focusInEvent(pEvent);
    emit focusIn();
}

void QRichTextEditEx::focusOutEvent(QFocusEvent* pEvent)
{
    QTextEdit::focusOutEvent(pEvent);
    emit focusOut();
}

// --- mouse and wheel ---

void QRichTextEditEx::mousePressEvent(QMouseEvent* pEvent)
{
    // QTextEdit goes first, so the cursor changes below have the last word. The press position and
    // its link are stored for mouseReleaseEvent, which needs both to tell a click from a drag.
    QTextEdit::mousePressEvent(pEvent);
    m_ptPress = pEvent->pos();
    if (pEvent->button() == Qt::LeftButton) {
        m_sCurrentLink = anchorAt(pEvent->pos());
        return;
    }
    if (pEvent->button() != Qt::RightButton)
        return;
    // The signal is sent for the right press itself, besides focusOutEvent, so a receiver can't
    // take it as proof that the focus has left.
    emit focusOut();
    _CContextMenuData xData;
    const QTextCursor c = cursorForPosition(pEvent->pos());
    if (!c.isNull()) {
        const QString sLink = anchorAt(pEvent->pos());
        if (!sLink.isEmpty()) {
            // The run of characters around the click that carry the same link.
            const QTextBlock b = c.block();
            // The range starts empty at the click and grows with each touching fragment of the
            // same link. For a click at 12, a fragment from 10 to 18 gives 10 to 18; a following
            // one from 18 to 22, split off by a different format, touches at 18 and moves the end
            // to 22.
            int nStart = c.position(), nEnd = c.position();
            for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (!f.isValid())
                    continue;
                const bool bSame = f.charFormat().anchorHref() == sLink;
                const int nFragEnd = f.position() + f.length();
                if (bSame && f.position() <= nEnd && nFragEnd >= nStart) {
                    nStart = qMin(nStart, f.position());
                    nEnd = qMax(nEnd, nFragEnd);
                }
            }
            QTextCursor xSel(document());
            xSel.setPosition(nStart);
            xSel.setPosition(nEnd, QTextCursor::KeepAnchor);
            setTextCursor(xSel);
            xData.sLinkInContext = sLink;
            qDebug().noquote() << "Context/Anchor:" << sLink;
        } else {
            // Plain text is searched for a thread before a URL, so text that fits both counts as a
            // thread. The cursor returned with the name becomes the selection, and the menu data
            // carries the matching text.
            const auto xThread = QTextCursorEx(c).detectThread();
            if (!xThread.first.isEmpty() && xThread.second.hasSelection()) {
                setTextCursor(xThread.second);
                xData.sThreadInContext = xThread.first;
                qDebug().noquote() << "Context/Thread:" << xThread.first;
            } else {
                const auto xUrl = QTextCursorEx(c).detectUrl();
                if (!xUrl.first.isEmpty() && xUrl.second.hasSelection()) {
                    setTextCursor(xUrl.second);
                    xData.sLinkInContext = xUrl.first;
                    qDebug().noquote() << "Context/Url:" << xUrl.first;
                }
            }
        }
        // A selection, found above or made earlier by the user, is kept for the menu; only without
        // one does the caret move to the click.
        if (!textCursor().hasSelection())
            setTextCursor(c);
    }
    xData.bReadonly = isReadonly();
    xData.bImageInContext = m_bImageInContext;
    xData.bTableInContext = isTableInContext();
    // The position is in viewport coordinates, as the mouse event gave it, and must be mapped
    // before it is used on the screen.
    emit contextMenuRequest(pEvent->pos(), xData);
    pEvent->accept();
}

void QRichTextEditEx::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // The base class completes the selection first, and the brush formats what is selected after
    // that.
    QTextEdit::mouseReleaseEvent(pEvent);
    if (pEvent->button() == Qt::LeftButton) {
        if (g_xOpt.m_nFormatBrushMode > 0) {
            // Every left release uses one application of the brush.
            const int nWas = g_xOpt.m_nFormatBrushMode--;
            if (nWas == 1)
                unsetFormatBrushCursor();
            if (!isReadonly() && hasSelection())
                applyTextFormatAtCursor(g_xOpt.m_xFormatBrush);
        } else if (!m_sCurrentLink.isEmpty() && pEvent->pos() == m_ptPress &&
                   anchorAt(pEvent->pos()) == m_sCurrentLink && pEvent->modifiers() == Qt::NoModifier) {
            // The button must come up at exactly the pressed point, over the same link and without
            // modifiers, so a drag begun on a link selects text and opens nothing. An active brush
            // takes the release first.
            emit linkClicked(QUrl(m_sCurrentLink));
        }
    }
    // No point inside the viewport equals (-1, -1), so a later release can't match an old press.
    m_ptPress = QPoint(-1, -1);
}

void QRichTextEditEx::mouseMoveEvent(QMouseEvent* pEvent)
{
    QTextEdit::mouseMoveEvent(pEvent);
    // An active brush has its own override cursor, which the hover shapes must not replace.
    if (g_xOpt.m_nFormatBrushMode > 0 || pEvent->buttons() != Qt::NoButton)
        return;
    QString sText = anchorAt(pEvent->pos());
    Qt::CursorShape nShape = Qt::PointingHandCursor;
    if (sText.isEmpty()) {
        const QTextCursor c = cursorForPosition(pEvent->pos());
        if (!c.isNull()) {
            const auto xThread = QTextCursorEx(c).detectThread();
            // A real anchor has already won at this point. Threads are detected regardless of the
            // options, URLs only when both are on, and either gets the closed hand.
            if (!xThread.first.isEmpty())
                sText = QStringLiteral("Thread: ") + xThread.first;
            else if (g_xOpt.m_bRichEditDetectUrls && g_xOpt.m_bRichEditTrackUrls)
                sText = QTextCursorEx(c).detectUrl().first;
            nShape = Qt::ClosedHandCursor;
        }
    }
    if (sText.isEmpty()) {
        // Override cursors form an application-wide stack, so one restore may uncover another
        // override; the loop empties it. linkLeave is sent at every move over plain text, so
        // receivers must bear repeats.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        emit linkLeave();
        return;
    }
    // An existing override is changed, not pushed again; otherwise the stack would grow with every
    // move over a link.
    const QCursor* pCursor = QGuiApplication::overrideCursor();
    if (!pCursor)
        QGuiApplication::setOverrideCursor(nShape);
    else if (pCursor->shape() != nShape)
        QGuiApplication::changeOverrideCursor(nShape);
    emit linkHover(QUrl(sText, QUrl::TolerantMode));
}

void QRichTextEditEx::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    QTextEdit::mouseDoubleClickEvent(pEvent);
    if (pEvent->button() == Qt::LeftButton && m_bImageInContext && QMainWndBase::s_pMainWnd)
        QMainWndBase::s_pMainWnd->runPluginScriptByID(QStringLiteral("p.Image.Resize"), QJSValue(), false);
}

void QRichTextEditEx::wheelEvent(QWheelEvent* pEvent)
{
    if ((pEvent->modifiers() & Qt::ControlModifier) && g_xOpt.m_bContentCtrlWheelToZoom) {
        if (pEvent->angleDelta().y() < 0)
            zoomOut();
        else
            zoomIn();
        // Returning here keeps QTextEdit, which zooms on Ctrl+wheel itself when it is not
        // editable, from zooming a second time. With the option off it gets the event.
        pEvent->accept();
        return;
    }
    QTextEdit::wheelEvent(pEvent);
}

void QRichTextEditEx::enterEvent(QEvent* pEvent)
{
    QTextEdit::enterEvent(pEvent);
    if (g_xOpt.m_nFormatBrushMode <= 0)
        return;
    // As in mouseMoveEvent, the top of the stack is replaced when there is one, so entering
    // repeatedly adds no further levels.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(commonIcons().m_curFormatBrush);
    else
        QGuiApplication::setOverrideCursor(commonIcons().m_curFormatBrush);
}

void QRichTextEditEx::leaveEvent(QEvent* pEvent)
{
    QTextEdit::leaveEvent(pEvent);
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

// --- paste ---

bool QRichTextEditEx::canInsertFromMimeData(const QMimeData* pSource) const
{
    return pSource->hasImage() || QTextEdit::canInsertFromMimeData(pSource);
}

void QRichTextEditEx::insertFromMimeData(const QMimeData* pSource)
{
    // HTML is taken before an image because a source may offer both, and the HTML keeps text and
    // links that a picture would lose. Passing the document lets the parser resolve resources
    // through it.
    if (pSource->hasHtml()) {
        textCursor().insertFragment(QTextDocumentFragment::fromHtml(pSource->html(), document()));
        return;
    }
    if (pSource->hasImage()) {
        _insertImageData(QPixmap::fromImage(_CImageBounds::imageOfMimeData(pSource)), QString());
        return;
    }
    QTextEdit::insertFromMimeData(pSource);
}

// --- drag and drop ---

void QRichTextEditEx::dragEnterEvent(QDragEnterEvent* pEvent)
{
    QTextEdit::dragEnterEvent(pEvent);
    if (isReadonly())
        return;
    const QMimeData* pData = pEvent->mimeData();
    // The base class may have refused formats it doesn't know, such as the attachments; accepting
    // after it overrides that answer.
    if (pData->hasHtml() || pData->hasText() || pData->hasUrls() || pData->hasImage() ||
        pData->hasFormat(QLatin1String(s_lpszMimeAttachments))) {
        pEvent->setDropAction(Qt::CopyAction);
        pEvent->accept();
    }
    textEditCore::logDragFormats("RichEdit/DragEnter/MimeTypes:", pData);
}

void QRichTextEditEx::dragMoveEvent(QDragMoveEvent* pEvent)
{
    QTextEdit::dragMoveEvent(pEvent);
}

QStringList QRichTextEditEx::htmlOfDrop(const QMimeData* pData) const
{
    // An empty list tells dropEvent to keep whatever the base class inserted.
    QStringList vHtml;
    for (const textEditCore::_CDroppedPiece& x : textEditCore::droppedPieces(pData, m_pDbItem, true)) {
        if (x.bImage)
            vHtml << _CHtmlUtils::imageLink(x.sTarget, x.sText, x.sText, false);
        else
            vHtml << _CHtmlUtils::anchorLink(x.sTarget, x.sText, x.sText, false);
    }
    return vHtml;
}

void QRichTextEditEx::dropEvent(QDropEvent* pEvent)
{
    // The count is taken before the base class drop to show whether that drop edited the text. If
    // 4 steps become 5, the plain insertion is undone and the links take its place; if 4 stay 4,
    // nothing was inserted and the caret is moved to the drop point instead.
    const int nUndoBefore = document()->availableUndoSteps();
    QTextEdit::dropEvent(pEvent);
    QWidget::setFocus();
    const QMimeData* pData = pEvent->mimeData();
    if (!pData || isReadonly())
        return;
    const QStringList vHtml = htmlOfDrop(pData);
    if (vHtml.isEmpty())
        return;
    // Only the step the widget's own drop added is taken back, never an earlier edit.
    if ((pData->hasHtml() || pData->hasText()) && document()->availableUndoSteps() > nUndoBefore)
        undo();
    else if (document()->availableUndoSteps() == nUndoBefore)
        setTextCursor(cursorForPosition(pEvent->pos()));
    insertHtmlText(vHtml.join(QStringLiteral("\n")));
    pEvent->acceptProposedAction();
}
