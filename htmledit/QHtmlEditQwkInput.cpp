// The HTML editor's own event handling: the keys it takes over from the web view, focus
// signals, the format brush's pointer events, Ctrl+wheel zoom, drag and drop, the thread
// menu and the elements under a point.
#include "htmledit/QHtmlEditQwk.h"

#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"

#include <QApplication>
#include <QDebug>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWebFrame>
#include <QWheelEvent>

// True means that the caller must swallow the key. It also logs the refusal, so call it only when
// a key is really about to edit.
bool QHtmlEditQwk::refuseEditKey() const
{
    if (!isReadonly())
        return false;
    qWarning() << "Cannot modify the document opened in readonly mode.";
    return true;
}

bool QHtmlEditQwk::event(QEvent* pEvent)
{
    // The user's gestures that may follow a link, each with the link the program itself
    // reads at that moment (before the engine acts on the event).
    switch (pEvent->type()) {
    case QEvent::MouseButtonRelease:
        // A release away from any link stores an empty URL, so the link of an earlier gesture does
        // not linger.
        m_xGestureLink =
            page()->mainFrame()->hitTestContent(static_cast<QMouseEvent*>(pEvent)->pos()).linkUrl();
        m_tLinkGesture.start();
        break;
    case QEvent::KeyPress: {
        const int k = static_cast<QKeyEvent*>(pEvent)->key();
        // Only the link at the caret: the user's Tab is the editor's and a click does not
        // focus a link, so a link with the focus is one the page put it on.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            m_xGestureLink = linkHitAtCaret().linkUrl();
            m_tLinkGesture.start();
        }
        break;
    }
    default:
        break;
    }
    // Key presses alone are sorted out below; other events go to the view once the link has been
    // noted.
    if (pEvent->type() != QEvent::KeyPress)
        return QWebView::event(pEvent);
    auto* pKey = static_cast<QKeyEvent*>(pEvent);
    const int k = pKey->key();
    const Qt::KeyboardModifiers m = pKey->modifiers();
    const bool bHotKey = k == Qt::Key_C || k == Qt::Key_V || k == Qt::Key_X || k == Qt::Key_Z;
    if (bHotKey) {
        // The modifiers are compared for equality, so Ctrl+V is taken but Ctrl+Shift+V goes to the
        // view. A taken key is only announced by the signal, and returning true keeps the engine
        // from carrying it out a second time.
        if (m == Qt::ControlModifier || (k == Qt::Key_Z && m == (Qt::ControlModifier | Qt::ShiftModifier))) {
            emit editorHotkeyPressed(k, m);
            return true;
        }
        return QWebView::event(pEvent);
    }
    switch (k) {
    case Qt::Key_Escape:
        if (m != Qt::NoModifier)
            return QWebView::event(pEvent);
        // Escape is for the window around the editor, such as a dialog. An editor that is its own
        // window must not send the event to itself, or it would come back here without end.
        if (window() && window() != this)
            QCoreApplication::sendEvent(window(), pEvent);
        return true;
    case Qt::Key_Tab:
        if (m != Qt::NoModifier)
            return QWebView::event(pEvent);
        // The order decides: moving between cells works in a read-only document as well, so it
        // comes before the refusal. The empty branch still ends in return true, so a refused Tab
        // does not move the focus.
        if (isTableInContext())
            moveToNextLine();
        else if (refuseEditKey())
            ;
        else if (isNumberedList() || hasSelection() || isBulletedList())
            indent();
        else
            insertTabChar();
        return true;
    case Qt::Key_Backtab:
        // No modifier test here, since Shift+Tab arrives as Key_Backtab with Shift held. Outside
        // tables, lists and selections the key hands the focus back through the signal.
        if (isTableInContext())
            moveToPreviousLine();
        else if (isNumberedList() || hasSelection() || isBulletedList()) {
            if (!refuseEditKey())
                outdent();
        } else
            emit setFocusForBackTab();
        return true;
    case Qt::Key_Backspace:
        // Ctrl+Backspace is swallowed in an editable document too.
        if (m & Qt::ControlModifier)
            return true;
        if (m == Qt::NoModifier && refuseEditKey())
            return true;
        return QWebView::event(pEvent);
    case Qt::Key_Delete:
        if (m == Qt::NoModifier && refuseEditKey())
            return true;
        return QWebView::event(pEvent);
    default:
        return QWebView::event(pEvent);
    }
}

void QHtmlEditQwk::focusInEvent(QFocusEvent* pEvent)
{
    // The view handles the event first, so receivers of the signal find the focus change done.
    // focusOutEvent() keeps the same order.
    QWebView::focusInEvent(pEvent);
    emit focusIn();
}

void QHtmlEditQwk::focusOutEvent(QFocusEvent* pEvent)
{
    QWebView::focusOutEvent(pEvent);
    emit focusOut();
}

void QHtmlEditQwk::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton) {
        // The brush is applied before the view sees the release, while the selection still stands.
        // The mode counts the uses left: 2 allows one more after this, 1 is the last. A release
        // without a selection, or in a read-only document, uses up none.
        if (!isReadonly() && hasSelection() && g_xOpt.m_nFormatBrushMode > 0) {
            applyTextFormatAtCursor(g_xOpt.m_xFormatBrush);
            --g_xOpt.m_nFormatBrushMode;
        }
        if (g_xOpt.m_nFormatBrushMode < 1)
            unsetFormatBrushCursor();
    }
    QWebView::mouseReleaseEvent(pEvent);
}

void QHtmlEditQwk::enterEvent(QEvent*)
{
    if (g_xOpt.m_nFormatBrushMode <= 0)
        return;
    const QCursor& xBrush = commonIcons().m_curFormatBrush;
    // One override cursor is pushed if there is none; otherwise the top one is changed, so
    // repeated entries don't pile up on the stack. Only the shapes are compared.
    const QCursor* pCur = QGuiApplication::overrideCursor();
    if (!pCur)
        QGuiApplication::setOverrideCursor(xBrush);
    else if (pCur->shape() != xBrush.shape())
        QGuiApplication::changeOverrideCursor(xBrush);
}

void QHtmlEditQwk::leaveEvent(QEvent*)
{
    // Takes away the cursor but not the brush mode, so enterEvent() shows the brush again on
    // return.
    unsetFormatBrushCursor();
}

void QHtmlEditQwk::wheelEvent(QWheelEvent* pEvent)
{
    if ((QGuiApplication::keyboardModifiers() & Qt::ControlModifier) && g_xOpt.m_bContentCtrlWheelToZoom) {
        if (pEvent->angleDelta().y() < 0)
            zoomOut();
        else
            zoomIn();
        // The event ends here, so the page does not scroll while it zooms.
        pEvent->accept();
        return;
    }
    QWebView::wheelEvent(pEvent);
}

void QHtmlEditQwk::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // The view goes first because it may turn the drag down; accepting afterwards overrules it. A
    // read-only document keeps the view's own answer.
    QWebView::dragEnterEvent(pEvent);
    if (isReadonly())
        return;
    pEvent->acceptProposedAction();
    const QMimeData* pMime = pEvent->mimeData();
    if (pMime && !pMime->hasFormat(QStringLiteral("application/x-qt-mime-type-name")))
        qDebug().noquote() << "HtmlEdit/DragEnter/MimeTypes:"
                           << QStringLiteral("(%1)").arg(pMime->formats().join(QStringLiteral(", ")));
}

void QHtmlEditQwk::dragMoveEvent(QDragMoveEvent* pEvent)
{
    QWebView::dragMoveEvent(pEvent);
    if (!isReadonly())
        pEvent->accept();
}

void QHtmlEditQwk::dragLeaveEvent(QDragLeaveEvent* pEvent)
{
    QWebView::dragLeaveEvent(pEvent);
}

void QHtmlEditQwk::dropEvent(QDropEvent* pEvent)
{
    // The drop is made by the engine, so the editing calls around it are what mark it as a content
    // change. They must enclose the base call.
    beginContentEditing(QStringLiteral("dropEvent"));
    QWebView::dropEvent(pEvent);
    endContentEditing();
    pEvent->accept();
}

void QHtmlEditQwk::onAboutToThread(const QPoint& pt)
{
    emit focusOut();
    const QPoint ptGlobal = mapToGlobal(pt);
    QString sThread;
    // The receiver fills in sThread during the emit, so it has to be connected directly. An empty
    // text afterwards means that nothing was chosen.
    emit aboutToThread(sThread, ptGlobal);
    if (!sThread.isEmpty())
        jsEval(QStringLiteral("dom.threadWith(%1);").arg(_escapeJsString(sThread, true)));
}

QWebElement QHtmlEditQwk::_getElementAt(const QPoint& pt) const
{
    const QWebHitTestResult x = page()->mainFrame()->hitTestContent(pt);
    return x.isNull() ? QWebElement() : x.element();
}

QString QHtmlEditQwk::_getElmPathAt(const QPoint& pt) const
{
    QStringList v;
    // Walks from the hit element up to the root and prepends each name, which puts the root first,
    // as in HTML/BODY/P/IMG. Where nothing is hit the path is empty.
    for (QWebElement e = _getElementAt(pt); !e.isNull(); e = e.parent())
        v.prepend(e.tagName());
    return v.join(QLatin1Char('/'));
}

QWebElement QHtmlEditQwk::_getImgElmAt(const QPoint& pt) const
{
    const QWebElement e = _getElementAt(pt);
    // Only the element hit is tested, not its parents. A null element has an empty tag name and so
    // falls through to the null result.
    return e.tagName().toLower() == QLatin1String("img") ? e : QWebElement();
}

QString QHtmlEditQwk::_getUriOfImgAt(const QPoint& pt) const
{
    const QWebElement e = _getImgElmAt(pt);
    // The attribute comes back as the document has it, so it may be a relative address.
    return e.isNull() ? QString() : e.attribute(QStringLiteral("src"));
}
