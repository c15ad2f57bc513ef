// The bodies the plain-text and the rich-text editor share. Both widgets offer the same
// text-cursor, document and scroll calls, so each operation is written once over the
// widget type; the editors' members forward to it.
#pragma once

#include "core/LocalFile.h"
#include "core/QRE.h"
#include "core/Url.h"
#include "editors/FindOptions.h"
#include "editors/KeyInput_p.h"
#include "editors/QCodeSyntaxHighlighter.h"
#include "editors/QTextDocumentEx.h"
#include "model/DbItem.h"
#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QDebug>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QPalette>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QUrl>
#include <QVector>

namespace textEditCore {

// A selection keeps its colours while the editor has no focus.
inline void keepSelectionColoursInactive(QWidget& xEdit)
{
    QPalette xPalette = xEdit.palette();
    for (QPalette::ColorRole nRole : {QPalette::Highlight, QPalette::HighlightedText})
        xPalette.setBrush(QPalette::Inactive, nRole, QBrush(xPalette.color(QPalette::Active, nRole)));
    xEdit.setPalette(xPalette);
}

// Reported by the editor's readOnlyChanged 50 ms later.
template <class TEdit> void setReadonly(TEdit& xEdit, bool bReadonly)
{
    xEdit.setReadOnly(bReadonly);
    QTimer::singleShot(50, &xEdit, [&xEdit, bReadonly]() { emit xEdit.readOnlyChanged(bReadonly); });
}

template <class TEdit> bool isTextWrappable(const TEdit& xEdit)
{
    return xEdit.wordWrapMode() != QTextOption::NoWrap;
}

template <class TEdit> void setTextWrappable(TEdit& xEdit, bool bWrap)
{
    if (bWrap) {
        xEdit.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        xEdit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        xEdit.setWordWrapMode(QTextOption::NoWrap);
        xEdit.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}

template <class TEdit> void deselect(TEdit& xEdit)
{
    QTextCursor c = xEdit.textCursor();
    c.clearSelection();
    xEdit.setTextCursor(c);
}

template <class TEdit> void setTabWidth(TEdit& xEdit, int nPixels)
{
    if (nPixels > 0 && !qFuzzyCompare(xEdit.tabStopDistance(), qreal(nPixels)))
        xEdit.setTabStopDistance(nPixels);
}

template <class TEdit> QPair<qlonglong, qlonglong> scrollBarValue(const TEdit& xEdit)
{
    return qMakePair(qlonglong(xEdit.horizontalScrollBar()->value()),
                     qlonglong(xEdit.verticalScrollBar()->value()));
}

// Scrolls to a remembered position; a part not above 0 is left as it is.
template <class TEdit> void scrollTo(TEdit& xEdit, const QPair<qlonglong, qlonglong>& xPos)
{
    if (xPos.first > 0)
        xEdit.horizontalScrollBar()->setValue(int(xPos.first));
    if (xPos.second > 0)
        xEdit.verticalScrollBar()->setValue(int(xPos.second));
}

// --- find and replace ---

// Marks every match of the phrase (none for an empty phrase) and puts the caret at the
// first one from the caret on. Nothing for a hidden editor or one without a document.
template <class TEdit>
void highlightMatchOccurrences(TEdit& xEdit, QCodeSyntaxHighlighter* pHighlighter, const QUrl& xDocUrl,
                               const QString& sPhrase, const _CFindOptions& xOpts)
{
    if (!pHighlighter || !xEdit.isVisible() || xDocUrl.isEmpty())
        return;
    _CWaitCursor xWait;
    if (sPhrase.isEmpty()) {
        pHighlighter->clearMatchOccurrences();
        pHighlighter->rehighlight();
        return;
    }
    const QString sPattern = xOpts.bRegExp ? sPhrase : QRegularExpression::escape(sPhrase);
    pHighlighter->highlightMatchOccurrences(QRE(sPattern, xOpts.bCaseSensitive
                                                              ? QRegularExpression::NoPatternOption
                                                              : QRegularExpression::CaseInsensitiveOption));
    pHighlighter->rehighlight();

    QTextCursor c =
        QTextDocumentEx::findMatchOccurrence(sPhrase, xOpts, xEdit.document(), xEdit.textCursor());
    if (c.isNull()) {
        qWarning().noquote() << "Failed to locate the first occurrence of:" << sPhrase;
        return;
    }
    c.setPosition(c.selectionStart());
    xEdit.setTextCursor(c);
}

// Selects the next match; an empty phrase only deselects.
template <class TEdit> bool findText(TEdit& xEdit, const QString& sPhrase, const _CFindOptions& xOpts)
{
    if (xEdit.document()->isEmpty())
        return false;
    if (sPhrase.isEmpty()) {
        deselect(xEdit);
        return true;
    }
    const QTextCursor c = QTextDocumentEx::find(sPhrase, xOpts, xEdit.document(), xEdit.textCursor());
    if (c.isNull())
        return false;
    xEdit.setTextCursor(c);
    return true;
}

// Replaces the selection when it matches, then selects the next match.
template <class TEdit>
bool replaceText(TEdit& xEdit, const QString& sPhrase, const QString& sReplaceWith,
                 const _CFindOptions& xOpts)
{
    if (xEdit.isReadonly())
        return false;
    const QTextCursor c = xEdit.textCursor();
    if (c.hasSelection()) {
        const auto xResult =
            QTextDocumentEx::applyCapturingGroups(c.selection().toPlainText(), sPhrase, xOpts, sReplaceWith);
        if (xResult.first)
            xEdit.insertPlainText(xResult.second);
    }
    return findText(xEdit, sPhrase, xOpts);
}

// Every match from the document start, one undo step; the count replaced.
template <class TEdit>
int replaceAll(TEdit& xEdit, const QString& sPhrase, const QString& sReplaceWith, const _CFindOptions& xOpts)
{
    if (sPhrase.isEmpty() || xEdit.isReadonly())
        return 0;
    _CFindOptions xOnce = xOpts;
    xOnce.bWrapAround = false; // the run ends at the document end
    // One cursor walks the document; the widget's caret follows once at the end, so a long
    // run neither lays out nor scrolls at every match.
    QTextDocument* pDoc = xEdit.document();
    QTextCursor c(pDoc);
    c.beginEditBlock();
    int nCount = 0;
    while (true) {
        const QTextCursor xFound = QTextDocumentEx::find(sPhrase, xOnce, pDoc, c);
        if (xFound.isNull())
            break;
        c = xFound;
        if (!c.hasSelection()) {
            // A zero-length match replaces nothing; the search goes on one character on.
            if (!c.movePosition(QTextCursor::NextCharacter))
                break;
            continue;
        }
        const auto xResult =
            QTextDocumentEx::applyCapturingGroups(c.selection().toPlainText(), sPhrase, xOnce, sReplaceWith);
        if (xResult.first) {
            c.insertText(xResult.second);
            ++nCount;
        }
    }
    c.endEditBlock();
    xEdit.setTextCursor(c);
    return nCount;
}

// --- keys ---

// Esc goes to the window (a dialog closes, the main window takes its own Esc).
inline void passEscapeToWindow(QWidget& xEdit, QEvent* pEvent)
{
    QWidget* pWindow = xEdit.window();
    if (pWindow && pWindow != &xEdit)
        QCoreApplication::sendEvent(pWindow, pEvent);
}

// Ctrl+C, V, X, Z and Ctrl+Shift+Z: the view's edit commands, not the widget's own.
inline bool isViewEditKey(int nKey, Qt::KeyboardModifiers nMods)
{
    return (nMods == Qt::ControlModifier &&
            (nKey == Qt::Key_C || nKey == Qt::Key_V || nKey == Qt::Key_X || nKey == Qt::Key_Z)) ||
           (nMods == (Qt::ControlModifier | Qt::ShiftModifier) && nKey == Qt::Key_Z);
}

// What follows the widget's own handling of a key press: a caret move without Shift
// reports selectionChanged; two opening brackets typed without modifiers ask for a thread
// (aboutToThread at the chooser's point) and put "[[ name ]] " in their place.
// fnCaretRect gives the caret rectangle the chooser's point is measured from, given the
// cursor that selects the brackets.
template <class TEdit, class TCaretRect>
void afterKeyPress(TEdit& xEdit, QKeyEvent* pEvent, TCaretRect fnCaretRect)
{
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
            emit xEdit.selectionChanged();
        break;
    default:
        break;
    }
    if (nMods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return;

    static const QChar s_cFullWidthBracket(0x3010);
    const bool bBracket = nKey == Qt::Key_BracketLeft || pEvent->text() == QString(s_cFullWidthBracket);
    QTextCursor c = xEdit.textCursor();
    if (!bBracket || c.anchor() < 2)
        return;
    c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 2);
    static const QRegularExpression s_reThreadOpening(QStringLiteral("(\\[\\[|\\x{3010}\\x{3010})$"));
    const QString sTyped = c.selectedText();
    if (!s_reThreadOpening.match(sTyped).hasMatch())
        return;
    const QRect rcCaret = fnCaretRect(c);
    const QRect rcTyped = QFontMetrics(c.charFormat().font()).boundingRect(sTyped);
    const QPoint pt = xEdit.viewport()->mapToGlobal(QPoint(
        rcCaret.right() + 4 + (rcTyped.right() - rcTyped.left()), rcCaret.top() + rcCaret.height() / 2));
    emit xEdit.focusOut();
    QString sThread;
    emit xEdit.aboutToThread(sThread, pt);
    if (sThread.isEmpty())
        return;
    xEdit.setTextCursor(c);
    xEdit.insertPlainText(QStringLiteral("[[ ") + sThread + QStringLiteral(" ]] "));
}

// --- drag and drop ---

// Logs the formats a drag brings, unless it is one of the toolkit's own type-name drags.
inline void logDragFormats(const char* lpszLabel, const QMimeData* pData)
{
    if (!pData->hasFormat(QStringLiteral("application/x-qt-mime-type-name")))
        qDebug().noquote() << lpszLabel
                           << QStringLiteral("(") + pData->formats().join(QStringLiteral(", ")) +
                                  QStringLiteral(")");
}

// One piece a drop of attachments or URLs inserts: an image or a link to sTarget, shown
// as sText. bFileName: sText is a file name (of an attachment or a file URL), else the
// label of another link.
struct _CDroppedPiece
{
    bool bImage = false;
    bool bFileName = true;
    QString sTarget;
    QString sText;
};

// The pieces of a drop: the attachments of the program's lists (images by their bare file
// name, other files as database links), else each URL (local files by their file name,
// database links by the first of their file name, item text, database name and database
// file, other URLs as they came). bRichText: the rich-text editor's form, which reads the
// attachment list up to a NUL, leaves out attachments that give no link and writes the
// blanks of URLs as "%20".
inline QVector<_CDroppedPiece> droppedPieces(const QMimeData* pData, _CDbItem* pDbItem, bool bRichText)
{
    QVector<_CDroppedPiece> vPieces;
    if (pData->hasFormat(QLatin1String(s_lpszMimeAttachments))) {
        QByteArray xPayload = pData->data(QLatin1String(s_lpszMimeAttachments));
        const int iNul = bRichText ? xPayload.indexOf('\0') : -1;
        if (iNul >= 0)
            xPayload.truncate(iNul);
        for (const QString& sPath :
             QString::fromUtf8(xPayload).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString sFolder = _CLocalFile::dirOf(sPath, true);
            const QString sName = _CLocalFile::leafOf(sPath);
            if (isImageFileName(sName)) {
                vPieces.append({true, true, sName, sName});
            } else if (pDbItem) {
                const QString sLink =
                    pDbItem->makeHyperlinkOfQsfEntry(pDbItem->dbFilePath(), sFolder, sName, QString(), true);
                if (!bRichText || !sLink.isEmpty())
                    vPieces.append({false, true, sLink, sName});
            }
        }
        return vPieces;
    }
    static const QRegularExpression s_reDroppedFileUrl(QStringLiteral("^file://(.+?)/([^/]+)$"));
    for (const QString& sUrl : _CUrl::urlsFromMimeData(pData)) {
        QString s = sUrl;
        if (bRichText)
            s.replace(QLatin1Char(' '), QStringLiteral("%20"));
        const QRegularExpressionMatch m = s_reDroppedFileUrl.match(s);
        if (m.hasMatch()) {
            const QString sName = _CUrl::unescape(m.captured(2));
            vPieces.append({isImageFileName(sName), true, s, sName});
            continue;
        }
        QString sLabel;
        _CDbItem::_CKvxHyperlinkInfo xInfo;
        if (pDbItem && pDbItem->parseKvxHyperlink(s, xInfo)) {
            const QString vCandidates[] = {xInfo.m_sFileName, xInfo.itemText(pDbItem), xInfo.dbName(pDbItem),
                                           xInfo.m_sDbFile};
            for (const QString& sCandidate : vCandidates) {
                if (!sCandidate.isEmpty()) {
                    sLabel = sCandidate;
                    break;
                }
            }
        }
        if (sLabel.isEmpty())
            sLabel = sUrl;
        vPieces.append({false, false, s, sLabel});
    }
    return vPieces;
}

} // namespace textEditCore
