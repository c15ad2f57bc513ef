// The plain-text editor's keyboard, mouse, wheel and drag-and-drop handling: editing
// shortcuts for the view, Tab and Backtab, the thread chooser after "[[", context
// requests with the URL or thread under the mouse, hover tracking, Ctrl+wheel zoom and
// Markdown links for dropped attachments, files and database links.
#include "editors/QPlainTextEditEx.h"

#include "core/HtmlUtils.h"
#include "core/LocalFile.h"
#include "core/Url.h"
#include "editors/KeyInput_p.h"
#include "editors/QTextCursorEx.h"
#include "model/DbItem.h"
#include "settings/AppSettings.h"

#include <QApplication>
#include <QDebug>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTextBlock>
#include <QWheelEvent>

bool QPlainTextEditEx::isThreadDocument() const
{
    const QString sExt = _CLocalFile::extOf(m_sCurDocName).toLower();
    return sExt == QLatin1String("txt") || sExt == QLatin1String("md");
}

// --- keys ---

bool QPlainTextEditEx::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress) {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        const Qt::KeyboardModifiers nMods = pKey->modifiers() & ~Qt::KeypadModifier;
        const int nKey = pKey->key();
        if (nKey == Qt::Key_Escape && nMods == Qt::NoModifier) {
            QWidget* pWindow = window();
            if (pWindow && pWindow != this)
                QApplication::sendEvent(pWindow, pEvent);
            return true;
        }
        const bool bCtrl = nMods == Qt::ControlModifier;
        if ((bCtrl && (nKey == Qt::Key_C || nKey == Qt::Key_V || nKey == Qt::Key_X || nKey == Qt::Key_Z)) ||
            (nMods == (Qt::ControlModifier | Qt::ShiftModifier) && nKey == Qt::Key_Z)) {
            emit editorHotkeyPressed(nKey, nMods);
            return true;
        }
        if (nKey == Qt::Key_Tab && nMods == Qt::NoModifier) {
            if (isReadonly())
                qWarning().noquote() << "Cannot modify the document opened in readonly mode.";
            else
                insertPlainText(QStringLiteral("\t"));
            return true;
        }
        if (nKey == Qt::Key_Backtab) {
            emit setFocusForBackTab();
            return true;
        }
    }
    return QPlainTextEdit::event(pEvent);
}

void QPlainTextEditEx::keyPressEvent(QKeyEvent* pEvent)
{
    if (isAltCharacterKey(pEvent)) {
        pEvent->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(pEvent);
    const Qt::KeyboardModifiers nMods = pEvent->modifiers() & ~Qt::KeypadModifier;
    const int nKey = pEvent->key();
    switch (nKey) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!(nMods & Qt::ShiftModifier))
            emit selectionChanged();
        break;
    default:
        break;
    }
    if (nMods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return;

    // Thread completion after two opening brackets.
    static const QChar s_cFullWidth(0x3010);
    const bool bBracket = nKey == Qt::Key_BracketLeft || pEvent->text() == QString(s_cFullWidth);
    QTextCursor c = textCursor();
    if (!bBracket || c.anchor() < 2)
        return;
    c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 2);
    static const QRegularExpression s_reOpen(QStringLiteral("(\\[\\[|\\x{3010}\\x{3010})$"));
    const QString sTyped = c.selectedText();
    if (!s_reOpen.match(sTyped).hasMatch())
        return;
    const QRect rcCaret = cursorRect();
    const QRect rcTyped = QFontMetrics(c.charFormat().font()).boundingRect(sTyped);
    const QPoint pt = viewport()->mapToGlobal(QPoint(rcCaret.right() + 4 + (rcTyped.right() - rcTyped.left()),
                                                     rcCaret.top() + rcCaret.height() / 2));
    emit focusOut();
    QString sThread;
    emit aboutToThread(sThread, pt);
    if (sThread.isEmpty())
        return;
    setTextCursor(c);
    insertPlainText(QStringLiteral("[[ ") + sThread + QStringLiteral(" ]] "));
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
    emit focusOut();
    _CContextMenuData xData;
    const QTextCursor c = cursorForPosition(pEvent->pos());
    if (!c.isNull()) {
        bool bSelected = false;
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
    if (sText.isEmpty() && g_xOpt.m_bPlainEditDetectUrls && g_xOpt.m_bPlainEditTrackUrls)
        sText = QTextCursorEx(c).detectUrl().first;
    if (!sText.isEmpty()) {
        const QCursor* pCursor = QGuiApplication::overrideCursor();
        if (!pCursor || pCursor->shape() != Qt::ClosedHandCursor)
            QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
        emit linkHover(QUrl(sText, QUrl::TolerantMode));
    } else {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        emit linkLeave();
    }
}

void QPlainTextEditEx::wheelEvent(QWheelEvent* pEvent)
{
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
    if (pData->hasText() || pData->hasUrls() || pData->hasFormat(QLatin1String(s_lpszMimeAttachments))) {
        pEvent->setDropAction(Qt::CopyAction);
        pEvent->accept();
    }
    if (!pData->hasFormat(QStringLiteral("application/x-qt-mime-type-name")))
        qDebug().noquote() << "TextEdit/DragEnter/MimeTypes:"
                           << QStringLiteral("(") + pData->formats().join(QStringLiteral(", ")) +
                                  QStringLiteral(")");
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

QStringList QPlainTextEditEx::markdownLinksOfDrop(const QMimeData* pData) const
{
    QStringList vLinks;
    if (pData->hasFormat(QLatin1String(s_lpszMimeAttachments))) {
        const QStringList vPaths = QString::fromUtf8(pData->data(QLatin1String(s_lpszMimeAttachments)))
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& sPath : vPaths) {
            const QString sFolder = _CLocalFile::dirOf(sPath, true);
            const QString sName = _CLocalFile::leafOf(sPath);
            if (isImageFileName(sName)) {
                vLinks << _CHtmlUtils::imageLink(markdownTarget(sName), sName, sName, true);
            } else if (m_pDbItem) {
                const QString sLink = m_pDbItem->makeHyperlinkOfQsfEntry(m_pDbItem->dbFilePath(), sFolder,
                                                                         sName, QString(), true);
                vLinks << _CHtmlUtils::anchorLink(markdownTarget(sLink), sName, sName, true);
            }
        }
        return vLinks;
    }
    static const QRegularExpression s_reFileUrl(QStringLiteral("^file://(.+?)/([^/]+)$"));
    for (const QString& sUrl : _CUrl::urlsFromMimeData(pData)) {
        const QRegularExpressionMatch m = s_reFileUrl.match(sUrl);
        if (m.hasMatch()) {
            const QString sName = _CUrl::unescape(m.captured(2));
            if (isImageFileName(sName))
                vLinks << _CHtmlUtils::imageLink(markdownTarget(sUrl), sName, sName, true);
            else
                vLinks << _CHtmlUtils::anchorLink(markdownTarget(sUrl), sName, sName, true);
            continue;
        }
        QString sLabel;
        _CDbItem::_CKvxHyperlinkInfo xInfo;
        if (m_pDbItem && m_pDbItem->parseKvxHyperlink(sUrl, xInfo)) {
            const QString vCandidates[] = {xInfo.m_sFileName, xInfo.itemText(m_pDbItem),
                                           xInfo.dbName(m_pDbItem), xInfo.m_sDbFile};
            for (const QString& s : vCandidates) {
                if (!s.isEmpty()) {
                    sLabel = s;
                    break;
                }
            }
        }
        if (sLabel.isEmpty())
            sLabel = sUrl;
        vLinks << _CHtmlUtils::anchorLink(markdownTarget(sUrl), sLabel, QString(), true);
    }
    return vLinks;
}

void QPlainTextEditEx::dropEvent(QDropEvent* pEvent)
{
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
    insertPlainText(vLinks.join(QStringLiteral("<br>\n")));
    pEvent->acceptProposedAction();
}
