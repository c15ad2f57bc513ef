// The plain-text editor's keyboard, mouse, wheel and drag-and-drop handling: editing
// shortcuts for the view, Tab and Backtab, the thread chooser after "[[", context
// requests with the URL or thread under the mouse, hover tracking, Ctrl+wheel zoom and
// Markdown links for dropped attachments, files and database links.
#include "editors/QPlainTextEditEx.h"

#include "core/HtmlUtils.h"
#include "core/LocalFile.h"
#include "editors/KeyInput_p.h"
#include "editors/QTextCursorEx.h"
#include "editors/TextEditCore_p.h"
#include "model/DbItem.h"
#include "settings/AppSettings.h"

#include <QApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QWheelEvent>

// The extension is taken from m_sCurDocName, not from the URL of the loaded text, and lowercased
// first, so "Notes.MD" counts as md. The right-click and the hover both ask here, so they agree on
// where thread tags are looked for.
bool QPlainTextEditEx::isThreadDocument() const
{
    const QString sExt = _CLocalFile::extOf(m_sCurDocName).toLower();
    return sExt == QLatin1String("txt") || sExt == QLatin1String("md");
}

// --- keys ---

bool QPlainTextEditEx::event(QEvent* pEvent)
{
    // These keys are caught here rather than in keyPressEvent because QWidget::event can treat Tab
    // and Backtab as focus navigation before keyPressEvent sees them. Returning true ends the
    // handling, so keyPressEvent does not run for them.
    if (pEvent->type() == QEvent::KeyPress) {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        // Keys of the numeric pad carry KeypadModifier; without the mask they would fail the
        // comparisons with NoModifier below.
        const Qt::KeyboardModifiers nMods = pKey->modifiers() & ~Qt::KeypadModifier;
        const int nKey = pKey->key();
        if (nKey == Qt::Key_Escape && nMods == Qt::NoModifier) {
            textEditCore::passEscapeToWindow(*this, pEvent);
            return true;
        }
        // The widget only reports these keys; the work is left to the receiver of the signal, and
        // the key is used up either way.
        if (textEditCore::isViewEditKey(nKey, nMods)) {
            emit editorHotkeyPressed(nKey, nMods);
            return true;
        }
        // A read-only document also uses up the bare Tab, so it does not move the focus out of the
        // editor. Tab with a modifier goes on to the base class.
        if (nKey == Qt::Key_Tab && nMods == Qt::NoModifier) {
            if (isReadonly())
                qWarning().noquote() << "Cannot modify the document opened in readonly mode.";
            else
                insertPlainText(QStringLiteral("\t"));
            return true;
        }
        // No modifier test here: Shift+Tab arrives as Key_Backtab with the Shift modifier still
        // set, so a comparison with NoModifier would miss it.
        if (nKey == Qt::Key_Backtab) {
            emit setFocusForBackTab();
            return true;
        }
    }
    return QPlainTextEdit::event(pEvent);
}

void QPlainTextEditEx::keyPressEvent(QKeyEvent* pEvent)
{
    // Ignoring the event keeps the key out of the text and lets Qt offer it to the parent widget.
    if (isAltCharacterKey(pEvent)) {
        pEvent->ignore();
        return;
    }
    // The base class goes first so that afterKeyPress finds the text and the cursor as the key
    // left them. The callback disregards the cursor it is given and returns the rectangle of the
    // widget's own text cursor, in viewport coordinates.
    QPlainTextEdit::keyPressEvent(pEvent);
    textEditCore::afterKeyPress(*this, pEvent, [this](const QTextCursor&) { return cursorRect(); });
}

void QPlainTextEditEx::focusInEvent(QFocusEvent* pEvent)
{
    QPlainTextEdit::focusInEvent(pEvent);
    emit focusIn();
}

void QPlainTextEditEx::focusOutEvent(QFocusEvent* pEvent)
{
    QPlainTextEdit::focusOutEvent(pEvent);
    emit focusOut();
}

// --- mouse and wheel ---

void QPlainTextEditEx::mousePressEvent(QMouseEvent* pEvent)
{
    QPlainTextEdit::mousePressEvent(pEvent);
    if (pEvent->button() != Qt::RightButton)
        return;
    // The signal is sent here for the right button itself, so a receiver cannot take it as proof
    // that the keyboard focus has moved.
    emit focusOut();
    _CContextMenuData xData;
    const QTextCursor c = cursorForPosition(pEvent->pos());
    if (!c.isNull()) {
        bool bSelected = false;
        // A thread is tried before a URL and the first hit ends the search, so at most one of the
        // two context fields is filled here. The hit also becomes the selection, so commands that
        // work on the selection cover the whole tag or address.
        if (isThreadDocument()) {
            const auto xThread = QTextCursorEx(c).detectThread();
            if (!xThread.first.isEmpty() && xThread.second.hasSelection()) {
                setTextCursor(xThread.second);
                xData.sThreadInContext = xThread.first;
                bSelected = true;
                qDebug().noquote() << "Context/thread:" << xThread.first;
            }
        }
        if (!bSelected) {
            const auto xUrl = QTextCursorEx(c).detectUrl();
            if (!xUrl.first.isEmpty() && xUrl.second.hasSelection()) {
                setTextCursor(xUrl.second);
                xData.sLinkInContext = xUrl.first;
                bSelected = true;
                qDebug().noquote() << "Context/url:" << xUrl.first;
            }
        }
        if (!bSelected)
            setTextCursor(c);
    }
    xData.bReadonly = isReadOnly();
    emit contextMenuRequest(pEvent->pos(), xData);
    pEvent->accept();
}

void QPlainTextEditEx::mouseReleaseEvent(QMouseEvent* pEvent)
{
    QPlainTextEdit::mouseReleaseEvent(pEvent);
}

void QPlainTextEditEx::mouseMoveEvent(QMouseEvent* pEvent)
{
    QPlainTextEdit::mouseMoveEvent(pEvent);
    // While a button is held the move belongs to a selection or a drag, so the hover state is left
    // as it is.
    if (pEvent->buttons() != Qt::NoButton)
        return;
    const QTextCursor c = cursorForPosition(pEvent->pos());
    if (c.isNull())
        return;
    QString sText;
    if (isThreadDocument()) {
        const auto xThread = QTextCursorEx(c).detectThread();
        if (!xThread.first.isEmpty())
            sText = QStringLiteral("Thread: ") + xThread.first;
    }
    // A URL is looked for only when no thread was found and both settings are on; otherwise the
    // text stays empty and the move counts as leaving a link.
    if (sText.isEmpty() && g_xOpt.m_bPlainEditDetectUrls && g_xOpt.m_bPlainEditTrackUrls)
        sText = QTextCursorEx(c).detectUrl().first;
    if (!sText.isEmpty()) {
        const QCursor* pCursor = QGuiApplication::overrideCursor();
        // Override cursors form an application-wide stack. Testing the shape avoids pushing
        // another hand cursor with every move over the same link.
        if (!pCursor || pCursor->shape() != Qt::ClosedHandCursor)
            QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
        emit linkHover(QUrl(sText, QUrl::TolerantMode));
    } else {
        // The loop pops until the stack is empty, whatever its depth. This branch runs for each
        // move over ordinary text, so linkLeave is repeated and its receivers must bear that.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        emit linkLeave();
    }
}

void QPlainTextEditEx::wheelEvent(QWheelEvent* pEvent)
{
    // One wheel event is one point, however far the wheel turned. The event is accepted even when
    // stepFontSize refuses the size at a limit, so the text does not scroll instead.
    if ((pEvent->modifiers() & Qt::ControlModifier) && g_xOpt.m_bContentCtrlWheelToZoom) {
        stepFontSize(pEvent->angleDelta().y() < 0 ? -1 : 1);
        pEvent->accept();
        return;
    }
    QPlainTextEdit::wheelEvent(pEvent);
}

// --- drag and drop ---

void QPlainTextEditEx::dragEnterEvent(QDragEnterEvent* pEvent)
{
    QPlainTextEdit::dragEnterEvent(pEvent);
    if (isReadonly())
        return;
    const QMimeData* pData = pEvent->mimeData();
    // This runs after the base class so that it can also accept attachments, a format the base
    // class does not know.
    if (pData->hasText() || pData->hasUrls() || pData->hasFormat(QLatin1String(s_lpszMimeAttachments))) {
        pEvent->setDropAction(Qt::CopyAction);
        pEvent->accept();
    }
    textEditCore::logDragFormats("TextEdit/DragEnter/MimeTypes:", pData);
}

void QPlainTextEditEx::dragMoveEvent(QDragMoveEvent* pEvent)
{
    QPlainTextEdit::dragMoveEvent(pEvent);
    // Attachments carry no text the widget could take; a Markdown document takes them
    // as links.
    if (!isReadonly() && isMarkdown() &&
        pEvent->mimeData()->hasFormat(QLatin1String(s_lpszMimeAttachments))) {
        pEvent->setDropAction(Qt::CopyAction);
        pEvent->accept();
    }
}

// The links keep the order of the dropped pieces. An empty list tells dropEvent to leave the
// widget's own result alone.
QStringList QPlainTextEditEx::markdownLinksOfDrop(const QMimeData* pData) const
{
    QStringList vLinks;
    for (const textEditCore::_CDroppedPiece& x : textEditCore::droppedPieces(pData, m_pDbItem, false)) {
        const QString sTarget = markdownTarget(x.sTarget);
        if (x.bImage)
            vLinks << _CHtmlUtils::imageLink(sTarget, x.sText, x.sText, true);
        else
            vLinks << _CHtmlUtils::anchorLink(sTarget, x.sText, x.bFileName ? x.sText : QString(), true);
    }
    return vLinks;
}

void QPlainTextEditEx::dropEvent(QDropEvent* pEvent)
{
    // The count must be taken before the base class handles the drop, as it is the only way to
    // recognise the drop's own step. With 3 steps before and 4 after, one undo returns to 3; with
    // 3 still, nothing was inserted and only the cursor moves to the drop point.
    const int nUndoBefore = document()->availableUndoSteps();
    QPlainTextEdit::dropEvent(pEvent);
    QWidget::setFocus();
    if (!isMarkdown() || isReadonly())
        return;
    const QMimeData* pData = pEvent->mimeData();
    const QStringList vLinks = markdownLinksOfDrop(pData);
    if (vLinks.isEmpty())
        return;
    // Only the step the widget's own drop added is taken back, never an earlier edit.
    if (pData->hasText() && document()->availableUndoSteps() > nUndoBefore)
        undo();
    else if (document()->availableUndoSteps() == nUndoBefore)
        setTextCursor(cursorForPosition(pEvent->pos()));
    // Two links become "A<br>", a line break and "B": the tag breaks the line in the rendered
    // Markdown, the newline in the source. A single link gets neither.
    insertPlainText(vLinks.join(QStringLiteral("<br>\n")));
    pEvent->acceptProposedAction();
}
