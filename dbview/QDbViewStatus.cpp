// The services around the current content editor: which editor is current, the status
// text of its document and cursor, remembered scroll positions, the thread refresh on
// focus-out, deferred match highlighting and the editor-changed notice.
#include "dbview/QDbView.h"

#include "core/DateTimeSmart.h"
#include "core/Html2Text.h"
#include "core/HtmlUtils.h"
#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "editors/EditInterface.h"
#include "editors/QPanelFindReplace.h"
#include "editors/QPlainTextEditEx.h"
#include "editors/QRichTextEditEx.h"
#include "htmledit/QHtmlEditQwk.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "model/DbTableOps.h"
#include "panes/QDbRelationList.h"
#include "settings/AppSettings.h"

#include <QDateTime>
#include <QDebug>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <QTimer>

#include <algorithm>

// Maps the editor numbers 1, 2 and 3 to the HTML, rich text and plain text editors, and the other
// services work on what this returns. An unknown number or an editor not yet created gives null,
// so callers test the pointer. The editors' signals arrive at the slots here, which refresh the
// status text. A content change also sets a flag on the current editor, and the next focus-out
// uses that flag to decide whether the threads are read from the text again.
_CEditInterface* QDbView::editorOf(int nKind) const
{
    switch (nKind) {
    case 1:
        return m_pHtmlEdit;
    case 2:
        return m_pRichEdit;
    case 3:
        return m_pPlainEdit;
    default:
        return nullptr;
    }
}

_CEditInterface* QDbView::curContentEditor() const
{
    return editorOf(m_nCurEditor);
}

void QDbView::clearAllEditors()
{
    for (int nKind = 1; nKind <= 3; ++nKind) {
        if (_CEditInterface* p = editorOf(nKind))
            p->clearContents();
    }
}

void QDbView::setAllEditorsClean()
{
    for (int nKind = 1; nKind <= 3; ++nKind) {
        if (_CEditInterface* p = editorOf(nKind))
            p->setDirty(false);
    }
}

void QDbView::clearContentEditors(bool bAll)
{
    if (bAll)
        clearAllEditors();
    else if (_CEditInterface* p = curContentEditor())
        p->clearContents();
}

// ---- scroll positions ----

namespace {
bool scrollLess(const QDbView::_CScrollPos& a, int nEditor, const QString& sPath)
{
    // This is the sort order of m_vScrollPositions: editor number first, then path. The binary
    // search in saveScrollBarValue depends on it, so a change here must suit both the search and
    // the insertion.
    return a.nEditor != nEditor ? a.nEditor < nEditor : a.sQsfFn < sPath;
}
} // namespace

void QDbView::saveScrollBarValue()
{
    _CEditInterface* p = curContentEditor();
    const QString sPath = p ? p->docFile() : QString();
    if (sPath.isEmpty())
        return;
    const QPair<qlonglong, qlonglong> x = p->scrollBarValue();
    const int nEditor = p->m_nEditorType;
    // The 0 is only a placeholder for the value lower_bound wants. The lambda takes the real key
    // from its captures.
    auto it = std::lower_bound(m_vScrollPositions.begin(), m_vScrollPositions.end(), 0,
                               [&](const _CScrollPos& a, int) { return scrollLess(a, nEditor, sPath); });
    // The old entry is erased before the new one goes in, so a pair of editor and path occurs at
    // most once. erase returns the position that followed, which is the right place for the
    // insertion and keeps the list sorted.
    if (it != m_vScrollPositions.end() && it->nEditor == nEditor && it->sQsfFn == sPath)
        it = m_vScrollPositions.erase(it);
    // Only a vertical offset above 0 is kept. For a document without an entry, scrollBarValueOf
    // answers with 0, 0.
    if (x.second > 0)
        m_vScrollPositions.insert(it, _CScrollPos{sPath, nEditor, x.first, x.second});
}

QPair<qlonglong, qlonglong> QDbView::scrollBarValueOf(const QString& sQsfFn, int nEditor) const
{
    for (const _CScrollPos& x : m_vScrollPositions) {
        if (x.nEditor == nEditor && x.sQsfFn == sQsfFn)
            return {x.nH, x.nV};
    }
    return {0, 0};
}

// ---- status text ----

namespace {
// "anchor+distance" or "anchor-distance" with a selection, else "line, column".
QString cursorPositionText(const QTextCursor& c)
{
    // With the anchor at 10, a cursor at 25 gives "10+15" and a cursor at 4 gives "10-6", so the
    // sign shows the direction of the selection.
    if (c.hasSelection()) {
        const int nAnchor = c.anchor(), nPos = c.position();
        return QStringLiteral("%1%2%3")
            .arg(nAnchor)
            .arg(nPos > nAnchor ? QStringLiteral("+") : QStringLiteral("-"))
            .arg(qAbs(nPos - nAnchor));
    }
    // Qt counts blocks and columns from 0, so the start of the fifth block reads "5, 1".
    return QStringLiteral("%1, %2").arg(c.blockNumber() + 1).arg(c.columnNumber() + 1);
}
} // namespace

QString QDbView::contentEditorStatsMsg() const
{
    QString sMsg = QStringLiteral("N/A");
    _CEditInterface* p = curContentEditor();
    if (!p || !m_pDb)
        return sMsg;
    const QString sFolder = p->m_sCurDocPath;
    const QString sDoc = p->docFile();
    const QString sName = _CLocalFile::leafOf(sDoc);
    const bool bExists = !sDoc.isEmpty() && m_pDb->exists(sDoc);
    // A default note name is accepted before its file exists in the database. Such a document gets
    // its caption but no time, as sTime stays empty.
    if (!sDoc.isEmpty() && (bExists || isDefNoteFn(sName, true))) {
        QString sTime;
        if (bExists)
            sTime = _CDateTimeSmart(QDateTime::fromSecsSinceEpoch(m_pDb->getModifyTime(sDoc))).smartString();
        static const char* const s_vCaptions[][3] = {
            {"_~_~_notes.html", "Info.Status.HtmlDoc", "Html Document"},
            {"_~_~_notes.qrich", "Info.Status.RichText", "Rich Text Document"},
            {"_~_~_notes.txt", "Info.Status.PlainText", "Plain Text Document"},
            {"_~_~_notes.md", "Info.Status.Markdown", "Markdown Documet"},
            {"_~_~_notes.rtf", "Info.Status.RtfText", "RTF Documet"},
        };
        // The file name is the fallback, replaced by a caption only when it equals one of the
        // default note names in the table.
        sMsg = sName;
        for (const auto& x : s_vCaptions) {
            if (sName == QLatin1String(x[0]))
                sMsg = g_xOpt.msgOf(QLatin1String(x[1]), QLatin1String(x[2]));
        }
        if (p->m_nEditorType == 3 && m_pPlainEdit) {
            sMsg += QStringLiteral(" (PlainEdit: %1)").arg(cursorPositionText(m_pPlainEdit->textCursor()));
        } else if (p->m_nEditorType == 2 && m_pRichEdit) {
            const QTextCursor c = m_pRichEdit->textCursor();
            QString sPart = cursorPositionText(c);
            // currentTable gives null when the cursor is outside a table, and the table part is
            // then left out.
            if (const QTextTable* pTable = c.currentTable())
                sPart += QStringLiteral(" Table: %1x%2").arg(pTable->rows()).arg(pTable->columns());
            if (m_pRichEdit->isImageInContext()) {
                const QSize xSize = m_pRichEdit->getImageDimension(false);
                if (xSize.width() > 0 && xSize.height() > 0)
                    sPart += QStringLiteral(" Image: %1x%2").arg(xSize.width()).arg(xSize.height());
            }
            sMsg += QStringLiteral(" (RichEdit: %1)").arg(sPart);
        } else if (p->m_nEditorType == 1 && m_pHtmlEdit) {
            // This inner sName hides the document's name, which was already worked into sMsg
            // above.
            const QString sName =
                m_pHtmlEdit->isReadonly() ? QStringLiteral("HtmlView") : QStringLiteral("HtmlEdit");
            const QString sZoom = QStringLiteral("%1x").arg(m_pHtmlEdit->zoomFactor());
            sMsg += QStringLiteral(" (%1 %2)").arg(sName, sZoom);
            if (!m_pHtmlEdit->isDomLoaded())
                sMsg += QStringLiteral(" ") + QStringLiteral(" Loading ...");
        }
        if (!sTime.isEmpty())
            sMsg += QStringLiteral("  ") + sTime;
    } else if (!sFolder.isEmpty() && m_pDb->exists(sFolder)) {
        sMsg = QStringLiteral("Image gallery");
    }
    return sMsg;
}

void QDbView::showContentEditorStatsMsg()
{
    emit statusMsgChanged(contentEditorStatsMsg());
}

// ---- editor slots ----

void QDbView::onEditModeChanged()
{
    // Replacing makes sense only in an editor that can be changed, so the find panel follows the
    // read-only state.
    if (_CEditInterface* p = curContentEditor())
        m_pTextFindPanel->enableReplace(!p->isReadonly());
    showContentEditorStatsMsg();
}

void QDbView::onEditorSelectionChanged()
{
    showContentEditorStatsMsg();
    emit editSelectionChanged();
}

void QDbView::onEditorContentsChanged()
{
    showContentEditorStatsMsg();
    if (_CEditInterface* p = curContentEditor())
        p->m_bContentsChanged = true;
}

void QDbView::onEditorFocusIn()
{
    showContentEditorStatsMsg();
}

void QDbView::onEditorFocusOut()
{
    _CEditInterface* p = curContentEditor();
    // The flag limits the work to focus changes that follow an edit. It is cleared whatever
    // updateThreadList returns, so leaving the editor again without typing does nothing.
    if (p && !p->isReadonly() && p->m_bContentsChanged) {
        updateThreadList();
        p->m_bContentsChanged = false;
    }
}

// ---- threads ----

bool QDbView::isMainText(const QString& sFolder, const QString& sName) const
{
    if (!m_pDb || !g_xOpt.m_bContentAutoDetectThreads || sName.isEmpty())
        return false;
    // The default note names are tested first, so the database is searched for a preferred file
    // only for other names.
    return isDefNoteFn(sName, true) || sName == _CDbTableOps::detectPreferredFile(
                                                    *m_pDb, sFolder, QStringLiteral("html;htm;qrich;txt;md"));
}

bool QDbView::updateThreadList()
{
    _CEditInterface* p = curContentEditor();
    if (!p || !p->m_pDbItem || isReadonly() || !g_xOpt.m_bContentAutoDetectThreads)
        return false;
    const QString sFolder = p->m_sCurDocPath;
    const QString sName = p->m_sCurDocName;
    if (!isMainText(sFolder, sName))
        return false;
    const QString sExt = _CLocalFile::extOf(sName).toLower();
    // A plain text editor on an HTML or qrich file shows markup, and markup must not be searched
    // for threads. Only txt and md pass, in either case of letters.
    if (p->isPlainEdit() &&
        !QRegularExpression(QStringLiteral("^(txt|md)$"), QRegularExpression::CaseInsensitiveOption)
             .match(sExt)
             .hasMatch()) {
        qDebug() << "Ignore threads in Html source code.";
        return false;
    }
    QString sText;
    // Markup is reduced to text and its entities are decoded, so that threads are looked for in
    // what the reader sees. The other formats are used as they are.
    if (sExt == QLatin1String("html") || sExt == QLatin1String("htm") || sExt == QLatin1String("qrich"))
        sText = _CHtmlUtils::decode(QString::fromUtf8(html2Text(p->toHtmlText().toUtf8(), HTML2TEXT_TEXT)));
    else
        sText = p->toPlainText();
    const int n = _CDbTableOps::updateThreadListWith(*m_pDb, sFolder, sText);
    if (n > 0) {
        qDebug() << "Threads updated:" << n;
        refreshThreadView();
    }
    if (m_pRelationList) {
        // The pane is opened only if the display mode isn't 0, the list is hidden and the item has
        // threads to show. The database query comes last, so it is skipped when a cheaper test has
        // already failed.
        if (g_xOpt.m_nViewRelationPaneDisplayMode != 0 && !m_pRelationList->isVisible() &&
            !_CDbTableOps::listThreadsByInfoItem(*m_pDb, sFolder, true, true).isEmpty())
            m_pRelationPane->show();
        m_pRelationList->reloadThreads();
        m_pRelationList->autoResizeColumns();
    }
    return true;
}

// ---- highlighting ----

void QDbView::highlightMatchOccurrences(const QString& sPhrase, const _CFindOptions& xOpts, bool bAllViews)
{
    // The arguments are captured by value because the caller's references may be gone after the
    // 500 ms. Passing this as context drops the call if the view is destroyed first.
    QTimer::singleShot(500, this, [this, sPhrase, xOpts, bAllViews] {
        if (!sPhrase.isEmpty())
            qDebug() << "highlightMatchOccurrences:" << QStringLiteral("<%1>").arg(sPhrase)
                     << _CNamedVar<QString>("xOpts", xOpts.toString(QStringLiteral("+")))
                     << _CNamedVar<bool>("bAllViews", bAllViews);
        if (bAllViews) {
            for (int nKind = 1; nKind <= 3; ++nKind) {
                if (_CEditInterface* p = editorOf(nKind))
                    p->highlightMatchOccurrences(sPhrase, xOpts);
            }
        } else if (_CEditInterface* p = curContentEditor()) {
            if (!p->isEmpty())
                p->highlightMatchOccurrences(sPhrase, xOpts);
        }
    });
}

void QDbView::clearMacthOccurrences(bool bAllViews)
{
    if (bAllViews) {
        for (int nKind = 1; nKind <= 3; ++nKind) {
            if (_CEditInterface* p = editorOf(nKind))
                p->clearMatchOccurrences();
        }
    } else if (_CEditInterface* p = curContentEditor()) {
        if (!p->isEmpty())
            p->clearMatchOccurrences();
    }
}

void QDbView::updateContentFacilities()
{
    afterDelayIfOpen(this, 100, [this] { emit contentEditorChanged(); });
}

void QDbView::setFormatBrushCursor()
{
    // The plain text editor is left out here and in unsetFormatBrushCursor. The two methods must
    // cover the same editors, or one would keep the brush cursor.
    if (m_pHtmlEdit)
        m_pHtmlEdit->setFormatBrushCursor();
    if (m_pRichEdit)
        m_pRichEdit->setFormatBrushCursor();
}

void QDbView::unsetFormatBrushCursor()
{
    if (m_pHtmlEdit)
        m_pHtmlEdit->unsetFormatBrushCursor();
    if (m_pRichEdit)
        m_pRichEdit->unsetFormatBrushCursor();
}

void QDbView::onHtmlEditModifiedChanged()
{
    showContentEditorStatsMsg();
    updateContentFacilities();
}

void QDbView::onHtmlEditLoadFinished()
{
    showContentEditorStatsMsg();
    updateContentFacilities();
}
