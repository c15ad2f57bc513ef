// Switching editors between viewing and editing, and the Edit menu's commands that act
// on whatever part of the view has the focus: copy, paste, delete, select, fonts.
#include "dbview/QDbView.h"

#include "core/LocalFile.h"
#include "dbview/DbViewParts_p.h"
#include "editors/QPlainTextEditEx.h"
#include "editors/QRichTextEditEx.h"
#include "htmledit/QHtmlEditQwk.h"
#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "panes/QDbCalendarView.h"
#include "panes/QDbLabelView.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbOverviewList.h"
#include "panes/QDbRelationList.h"
#include "panes/QDbTagResList.h"
#include "search/QDbSavedSearchesList.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QDlgFontForHtml.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"
#include "widgets/UiResponder.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QFileInfo>
#include <QFontDialog>
#include <QJSEngine>
#include <QMimeData>

namespace {
using dbview_parts::hasFocusIn;

void warnWithLines(const QString& sMsg, const QStringList& vLines)
{
    QMsgBox xBox(sMsg, QString(), false, 0, QMainWndBase::s_pMainWnd);
    xBox.m_vMsgLines << vLines;
    xBox.warning();
}

QString appTitle()
{
    // Trimming removes the joining blank when either name is empty.
    return (g_xOpt.m_sProductName + QLatin1Char(' ') + g_xOpt.m_sEditionName).trimmed();
}

// Sets both edit-mode settings for one load and puts them back on every way out.
class _CEditModeOverride
{
public:
    // The initialisers copy the user's settings before the body overwrites them; the destructor
    // depends on these copies, so the assignments must not move ahead of them.
    _CEditModeOverride()
        : m_bDef(g_xOpt.m_bContentOpenInEditModeDefContents),
          m_bAtt(g_xOpt.m_bContentOpenInEditModeAttachments)
    {
        g_xOpt.m_bContentOpenInEditModeDefContents = true;
        g_xOpt.m_bContentOpenInEditModeAttachments = true;
    }
    ~_CEditModeOverride()
    {
        g_xOpt.m_bContentOpenInEditModeDefContents = m_bDef;
        g_xOpt.m_bContentOpenInEditModeAttachments = m_bAtt;
    }

private:
    bool m_bDef, m_bAtt;
};
} // namespace

// ---- viewing and editing ----

namespace {
// The HTML and rich-text editors' toggle, on the editor p.
void toggleFormatted(QDbView& xView, _CEditInterface* p)
{
    if (!p)
        return;
    // Going back to viewing is the simple direction: pending edits are saved while the editor is
    // still editable, and the switch does not depend on the result of the save.
    if (!p->isReadonly()) {
        (void)xView.saveCurrentChanges();
        p->setReadonly(true);
        xView.updateContentFacilities();
        return;
    }
    // The document is taken from the current editor, while the mode is switched on p. Without a
    // document there is nothing to judge, and only the tool bars and the like are refreshed.
    _CEditInterface* E = xView.curContentEditor();
    const QString sDoc = E ? E->docFile() : QString();
    if (sDoc.isEmpty()) {
        xView.updateContentFacilities();
        return;
    }
    // Lower-cased once here, so that "NOTE.MD" and "note.md" take the same path through the checks
    // below.
    const QString sExt = _CLocalFile::extOf(sDoc, false).toLower();
    bool bEditable = dbview_parts::isHtmlBodied(sExt);
    // Markdown goes to the plain editor in any case, other source-code types only when they are
    // not HTML-bodied. So a type found in both groups stays in this editor.
    if (sExt == QLatin1String("md") || (!bEditable && g_xOpt.m_vExtsSourceCode.contains(sExt))) {
        // Must live until the load below is done: its destructor restores the user's settings when
        // the block is left.
        _CEditModeOverride xOverride;
        xView.openQsfFileWithPlainEditor(sDoc, QString());
        return;
    }
    // An rtf document is not made editable; the user gets a message on how to convert it, and the
    // editor stays read-only.
    if (sExt == QLatin1String("rtf")) {
        QString sMsg = g_xOpt.msgOf(
            QStringLiteral("Prompt.Info.RtfUnsupported"),
            QStringLiteral(
                "The legacy RTF format is no longer supported; In order to upgrade the format to HTML, "
                "please try to select the [File - Maintenance - Replicate from RTF to HTML] menu item "
                "from within %APP_TITLE% %VER_651% on a Windows PC."));
        sMsg.replace(QStringLiteral("%APP_TITLE%"), appTitle())
            .replace(QStringLiteral("%VER_651%"), QStringLiteral("6.5.1"));
        warnWithLines(sMsg, {});
        return;
    }
    QString sTarget;
    _CDbItem::_CShortcutInfo xInfo;
    // For a shortcut that resolves, the target replaces the verdict reached from the document's
    // own extension. One with an empty target path keeps that verdict, which differs from
    // togglePlainEditMode().
    if (xView.db() && xView.db()->retrieveShortcutInfo(sDoc, xInfo) && !xInfo.m_sEvalPath.isEmpty()) {
        sTarget = xInfo.m_sEvalPath;
        // The editors show a local target by its own type, whatever the shortcut's name says:
        // "a.html" leading to a Markdown file shows the Markdown rendered, a view.
        bEditable = QFileInfo(sTarget).isFile() && dbview_parts::isHtmlBodied(xInfo.m_sExt.toLower());
    }
    if (bEditable) {
        p->setReadonly(false);
    } else {
        // The warning names the document and, for a shortcut, also where it leads, since it was
        // the target's type that decided.
        QStringList v{_CLocalFile::leafOf(sDoc)};
        if (!sTarget.isEmpty())
            v << QStringLiteral("-> ") + sTarget;
        warnWithLines(g_xOpt.msgOf(QStringLiteral("Prompt.Warn.EditingNotSupported"),
                                   QStringLiteral("Editing not supported for this document.")),
                      v);
    }
    xView.updateContentFacilities();
}
} // namespace

void QDbView::toggleHtmlEditMode()
{
    toggleFormatted(*this, m_pHtmlEdit);
}

void QDbView::toggleRichEditMode()
{
    toggleFormatted(*this, m_pRichEdit);
}

// The plain editor's own toggle. It follows the same steps as toggleFormatted(), but judges by the
// list of plain-editable extensions and does not hand the document to another editor.
void QDbView::togglePlainEditMode()
{
    _CEditInterface* p = editorOf(3);
    if (!p)
        return;
    if (!p->isReadonly()) {
        (void)saveCurrentChanges();
        p->setReadonly(true);
        updateContentFacilities();
        return;
    }
    _CEditInterface* E = curContentEditor();
    const QString sDoc = E ? E->docFile() : QString();
    if (sDoc.isEmpty()) {
        updateContentFacilities();
        return;
    }
    // Stays false for a shortcut without a target path, or whose target is not an existing file.
    // Only a document that is no shortcut is judged by its own extension, as is any document when
    // no database is open.
    bool bEditable = false;
    QString sTarget;
    _CDbItem::_CShortcutInfo xInfo;
    if (m_pDb && m_pDb->retrieveShortcutInfo(sDoc, xInfo)) {
        if (!xInfo.m_sEvalPath.isEmpty()) {
            sTarget = xInfo.m_sEvalPath;
            bEditable =
                QFileInfo(sTarget).isFile() && g_xOpt.m_vExtsPlainEditable.contains(xInfo.m_sExt.toLower());
        }
    } else {
        bEditable = g_xOpt.m_vExtsPlainEditable.contains(_CLocalFile::extOf(sDoc, false).toLower());
    }
    if (bEditable) {
        p->setReadonly(false);
    } else {
        QStringList v{QFileInfo(sDoc).fileName()};
        if (!sTarget.isEmpty())
            v << QStringLiteral("-> ") + sTarget;
        warnWithLines(g_xOpt.msgOf(QStringLiteral("Prompt.Warn.EditingNotSupported"),
                                   QStringLiteral("Editing not supported for this document.")),
                      v);
    }
    updateContentFacilities();
}

// Starts editing whatever has the focus; the first match wins and without one nothing happens. A
// focused editor switches its mode, while a pane starts in-place editing of its current entry. The
// lists with multiple selection require exactly one selected entry, so that it is clear which one
// is meant.
void QDbView::toggleEditModeByFocus()
{
    const int nTab = curNavTab();
    if (m_pHtmlEdit && m_pHtmlEdit->hasFocus()) {
        toggleHtmlEditMode();
    } else if (m_pRichEdit && m_pRichEdit->hasFocus()) {
        toggleRichEditMode();
    } else if (m_pPlainEdit && m_pPlainEdit->hasFocus()) {
        togglePlainEditMode();
    } else if (nTab == 0 && hasFocusIn(m_pOutlineView) && !m_pOutlineView->curPath().isEmpty()) {
        m_pOutlineView->goEditMode(m_pOutlineView->curPath());
    } else if (nTab == 1 && hasFocusIn(m_pLabelView) && !m_pLabelView->curLabelPath().isEmpty()) {
        m_pLabelView->goEditMode(m_pLabelView->curLabelPath());
    } else if (nTab == 4 && hasFocusIn(m_pSavedSearchesList) && m_pSavedSearchesList->getSelCount() == 1) {
        m_pSavedSearchesList->goEditMode(m_pSavedSearchesList->curSearch());
    } else if (m_pTagResArea->isVisible() && hasFocusIn(m_pTagResList) &&
               m_pTagResList->selectedItems().size() == 1) {
        m_pTagResList->goEditMode(m_pTagResList->curInfoItem());
    } else if (m_pRelationList && m_pRelationPane->isVisible() &&
               (m_pRelationList->hasFocus() || m_pRelationPane->hasFocus()) &&
               m_pRelationList->countOfSelectedItems(QDbRelationList::_Attachment) == 1 &&
               m_pRelationList->selectedItems().size() == 1) {
        // Both counts are checked because the list holds more than attachments: one attachment
        // selected along with one entry of another kind counts 1 and 2, and editing does not
        // start.
        m_pRelationList->goEditMode(m_pRelationList->curItemData(QDbRelationList::_Attachment).sName);
    }
}

// Goes by the kind of the current editor instead of the focus, so it also works while the focus is
// in the outline or another pane.
void QDbView::toggleEditModeForItemContents()
{
    _CEditInterface* E = curContentEditor();
    if (!E)
        return;
    if (E->isHtmlEdit())
        toggleHtmlEditMode();
    else if (E->isRichEdit())
        toggleRichEditMode();
    else if (E->isPlainEdit())
        togglePlainEditMode();
}

// ---- copy and paste ----

bool QDbView::copy() const
{
    // The copying itself is done by a plugin script. Its result matters to the cut command in
    // execCommand(), which deletes the selection only on true; without a main window the answer is
    // false and the text stays.
    QMainWndBase* pWnd = QMainWndBase::s_pMainWnd;
    if (!pWnd)
        return false;
    // Declared outside the call because values made during the script's run belong to this engine,
    // which must outlive them.
    QJSEngine xEngine;
    return pWnd->runPluginScriptByID(xEngine, QStringLiteral("p.CopyCurSel"), QJSValue(), false);
}

void QDbView::paste(int nCmdID) const
{
    if (isReadonly())
        return;
    QClipboard* pClip = QApplication::clipboard();
    // The clipboard owns this data and may replace it when its contents change, so the pointer is
    // used at once and neither kept nor deleted.
    const QMimeData* pData = pClip ? pClip->mimeData(QClipboard::Clipboard) : nullptr;
    QMainWndBase* pWnd = QMainWndBase::s_pMainWnd;
    if (!pData || !pWnd)
        return;
    QJSEngine xEngine;
    // The options travel as properties of a script object: id 16 sets bPasteSpecial, 17 sets
    // bPasteUnformatted, and 15 leaves the object empty. The code that reads them depends on these
    // exact names.
    QJSValue xArg = xEngine.newObject();
    if (nCmdID == 16)
        xArg.setProperty(QStringLiteral("bPasteSpecial"), true);
    else if (nCmdID == 17)
        xArg.setProperty(QStringLiteral("bPasteUnformatted"), true);
    pWnd->pasteMimeData(xEngine, xArg, pData);
}

// ---- deleting ----

bool QDbView::saveBeforeTrash()
{
    // A false result makes the callers give up the deletion, so unsaved edits are not lost along
    // with it.
    return saveCurrentChanges();
}

// To be called after a deletion. It compares each of the three editors with the database and
// empties those whose item or document no longer exists, so that a later save cannot write to
// something deleted.
void QDbView::clearEditorsOfGoneDocuments()
{
    if (!m_pDb)
        return;
    for (int nKind = 1; nKind <= 3; ++nKind) {
        _CEditInterface* p = editorOf(nKind);
        if (!p || p->m_sCurDocPath.isEmpty())
            continue;
        const QString sDoc = p->docFile();
        // Gone means that the item's folder is missing, or that a document is set and its file is
        // missing. With the folder present and no document set, the editor is left alone.
        const bool bGone = !m_pDb->isFolder(p->m_sCurDocPath) || (!sDoc.isEmpty() && !m_pDb->exists(sDoc));
        if (bGone) {
            p->clearContents();
            p->setCurDocFile(QString());
            // Reset last, so that emptying the editor does not leave it marked as holding unsaved
            // changes.
            p->setDirty(false);
        }
    }
}

// Deletes according to the focus. A focused editor loses only its selected text; otherwise the
// focused pane's selection goes. For panes the order is fixed: find the target, save the edited
// document, delete, then clear the editors of what has gone.
void QDbView::deleteSelectedContent()
{
    _CEditInterface* E = curContentEditor();
    const int nTab = curNavTab();
    QMainWndBase* pWnd = QMainWndBase::s_pMainWnd;
    if (E && E->hasFocus()) {
        // The return below also applies to a read-only editor: the command must not go on to
        // delete items while the focus is in the text.
        if (!E->isReadonly())
            E->deleteSelection();
        return;
    }
    // These flags are worked out before anything is saved, so a command without a target ends
    // below without writing to the database.
    const bool bOutline =
        nTab == 0 && hasFocusIn(m_pOutlineView) && !m_pOutlineView->selectedItems().isEmpty();
    const bool bLabel = nTab == 1 && hasFocusIn(m_pLabelView) && !m_pLabelView->curLabelPath().isEmpty();
    const bool bSearches =
        nTab == 4 && hasFocusIn(m_pSavedSearchesList) && m_pSavedSearchesList->getSelCount() > 0;
    const bool bTags =
        m_pTagResArea->isVisible() && hasFocusIn(m_pTagResList) && !m_pTagResList->selectedItems().isEmpty();
    const bool bRelation = m_pRelationList && m_pRelationPane->isVisible() &&
                           (m_pRelationList->hasFocus() || m_pRelationPane->hasFocus()) &&
                           !m_pRelationList->selectedItems().isEmpty();
    const bool bResults = pWnd && pWnd->isSearchResPaneVisible() && pWnd->searchResPaneHasFocus();
    if (!(bOutline || bLabel || bSearches || bTags || bRelation || bResults))
        return;
    // Every road below changes stored items: the edited document is written first.
    if (!saveBeforeTrash())
        return;
    if (bOutline) {
        m_pOutlineView->trashSelectedItems();
    } else if (bLabel) {
        m_pLabelView->removeSelectedItems();
    } else if (bSearches) {
        m_pSavedSearchesList->deleteSelectedSearches();
    } else if (bTags) {
        // The tag results only list info items, so the selected paths are collected here and the
        // outline does the trashing.
        QStringList v;
        if (m_pTagResList->getSelectedInfoItems(v) > 0 && m_pOutlineView)
            m_pOutlineView->trashItems(v);
    } else if (bRelation) {
        m_pRelationList->trashItems();
    } else {
        searchResultDeletion();
    }
    // Also reached when the user declined a confirmation; that is fine, as editors whose documents
    // still exist are left untouched.
    clearEditorsOfGoneDocuments();
}

// Trashes the selected search results that belong to this database. Results are sorted into info
// items and attachments, shown for confirmation, trashed, and finally removed from the result
// list, but only those whose deletion succeeded.
void QDbView::searchResultDeletion()
{
    QMainWndBase* pWnd = QMainWndBase::s_pMainWnd;
    if (!pWnd || !m_pDb || pWnd->countOfSelectedSearchResults() < 1)
        return;
    QList<QPair<QString, QString>> vRes;
    // The count above covers the whole result pane, this one only this database. With all selected
    // results in other databases the first passes, this gives 0, and the user is told so.
    if (pWnd->getSelectedSearchResultsOfDb(vRes, dbFile()) < 1) {
        QMsgBox xBox(QStringLiteral("No search results selected to delete."), QString(), false, 0, pWnd);
        xBox.info();
        return;
    }
    QList<QPair<QString, QString>> vItems, vFiles;
    QStringList vItemLines, vFileLines;
    for (const auto& x : vRes) {
        if (x.first.isEmpty())
            continue;
        // The first part of a pair is the item's path and the second a file name. An empty second
        // part means the item itself was found, otherwise the hit is that attachment of the item.
        if (x.second.isEmpty()) {
            vItems << x;
            vItemLines << QStringLiteral("    ") +
                              _CDbTableOps::getDisplayTitle(*m_pDb, x.first,
                                                            int(g_xOpt.m_uNavOutlineCalDatePosition));
        } else {
            vFiles << x;
            vFileLines << QStringLiteral("    ") + x.second;
        }
    }
    QMsgBox xBox(
        g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.DelSelResults"),
                     QStringLiteral("Deleting the following entries from the database; Are you sure?")),
        QString(), false, 0, pWnd);
    if (!vItems.isEmpty())
        xBox.m_vMsgLines << QStringLiteral("Info Items:") << vItemLines << QString();
    if (!vFiles.isEmpty())
        xBox.m_vMsgLines << QStringLiteral("Attachments:") << vFileLines;
    if (!QMsgBox::isYes(xBox.confirm()))
        return;
    // Noted before anything is trashed, because the outline's current item may change during the
    // deletions.
    const QString sCur = m_pOutlineView ? m_pOutlineView->curPath() : QString();
    QStringList vDeleted;
    // Attachments go before items: if an item and one of its files are both selected, trashing the
    // item first would take the file along, and the file would then be reported as not found and
    // stay in the result list.
    for (const auto& x : vFiles) {
        const QString sPath = _CLocalFile::concatenate(x.first, x.second);
        if (!m_pDb->exists(sPath))
            qWarning().noquote() << "File not found:" << sPath;
        else if (m_pDb->trashFile(sPath, true))
            vDeleted << sPath;
        else
            qWarning().noquote() << "Failed to delete attachment file:" << sPath;
    }
    for (const auto& x : vItems) {
        if (!m_pDb->exists(x.first))
            qWarning().noquote() << "Folder not found:" << x.first;
        else if (m_pDb->trashFolder(x.first, true))
            vDeleted << _CLocalFile::ensureTrailingSlash(x.first);
        else
            qWarning().noquote() << "Failed to delete info item:" << x.first;
    }
    if (m_pOutlineView)
        m_pOutlineView->ensureChildItems(static_cast<QTreeWidgetItem*>(nullptr), false);
    // The user stays on the same item if it survived; otherwise the view is refreshed with no item
    // given.
    if (!sCur.isEmpty() && m_pDb->isFolder(sCur))
        setCurInfoItem(sCur, QString(), true);
    else
        refreshDocView(QString());
    // Comes last and gets only what was really trashed, so entries that failed remain listed and
    // can be tried again.
    pWnd->delistSearchResults(dbFile(), vDeleted);
}

// Works on the outline or on the relation pane, whichever has the focus. Saving happens inside
// each branch, so nothing is written when neither applies.
void QDbView::delPermanently()
{
    // Deleting changes stored items: refused while read-only.
    if (refuseWhenLocked())
        return;
    if (curNavTab() == 0 && hasFocusIn(m_pOutlineView)) {
        if (!saveBeforeTrash())
            return;
        m_pOutlineView->deleteItemPermanently();
        // The deleted item may be the one on display, so its editor is emptied now that the
        // database no longer has it.
        clearEditorsOfGoneDocuments();
    } else if (m_pRelationList && (m_pRelationList->hasFocus() || m_pRelationPane->hasFocus())) {
        if (!saveBeforeTrash())
            return;
        m_pRelationList->delAttachmentsPermanently();
    }
}

// ---- selection ----

void QDbView::selectAll()
{
    _CEditInterface* E = curContentEditor();
    if (E && E->hasFocus()) {
        E->selectAll();
        return;
    }
    // The element type is spelled out because the views are of different classes and share only
    // this base. Some of these pointers can be null, so hasFocusIn() must answer false for null.
    for (QAbstractItemView* p : std::initializer_list<QAbstractItemView*>{
             m_pOutlineView, m_pSavedSearchesList, m_pOverviewList, m_pTagResList}) {
        if (hasFocusIn(p)) {
            p->selectAll();
            return;
        }
    }
    // The focus may be on the pane around the list instead of the list itself; both count as the
    // relation list being meant.
    if (m_pRelationList && (m_pRelationList->hasFocus() || m_pRelationPane->hasFocus()))
        m_pRelationList->selectAll();
}

// Covers only the lists below and the relation list; with the focus in an editor or the outline
// nothing happens.
void QDbView::invertSelect()
{
    for (QTreeWidget* p :
         std::initializer_list<QTreeWidget*>{m_pSavedSearchesList, m_pOverviewList, m_pTagResList}) {
        if (hasFocusIn(p)) {
            _CGuiUtils::invertSelectTree(p);
            return;
        }
    }
    if (m_pRelationList && (m_pRelationList->hasFocus() || m_pRelationPane->hasFocus()))
        m_pRelationList->invertSelection();
}

void QDbView::deselect()
{
    _CEditInterface* E = curContentEditor();
    if (E && E->hasFocus()) {
        E->deselect();
        return;
    }
    // The outline and the calendar are handled apart from the loop below: the outline is in no
    // other list here, and the calendar has its own way to deselect.
    if (hasFocusIn(m_pOutlineView)) {
        _CGuiUtils::deselectTree(m_pOutlineView);
        return;
    }
    if (m_pCalendarView && calendarViewHasFocus()) {
        m_pCalendarView->deselect();
        return;
    }
    for (QTreeWidget* p :
         std::initializer_list<QTreeWidget*>{m_pSavedSearchesList, m_pOverviewList, m_pTagResList}) {
        if (hasFocusIn(p)) {
            _CGuiUtils::deselectTree(p);
            return;
        }
    }
    if (m_pRelationList && (m_pRelationList->hasFocus() || m_pRelationPane->hasFocus()))
        m_pRelationList->deselectAll();
}

// ---- fonts ----

void QDbView::setTextFont()
{
    // Offers a dialog preset with the editor's present font and applies the choice only when
    // accepted. HTML and rich text use different dialogs; the plain editor gets none.
    _CEditInterface* E = curContentEditor();
    if (!E)
        return;
    if (E->isHtmlEdit()) {
        QDlgFontForHtml xDlg(QMainWndBase::s_pMainWnd, E->textFont());
        if (xDlg.exec() == QDialog::Accepted) {
            E->setTextFont(xDlg.selectedFont());
            // The selection itself has not moved, but its formatting has, so those who show the
            // font at the cursor are told to read it again.
            emit editSelectionChanged();
        }
    } else if (E->isRichEdit()) {
        QFontDialog xDlg(E->textFont(), QMainWndBase::s_pMainWnd);
        // Run through _CUiResponder rather than by calling exec() directly as the HTML dialog
        // above does.
        if (_CUiResponder::execDialog(&xDlg) == QDialog::Accepted) {
            E->setTextFont(xDlg.selectedFont());
            emit editSelectionChanged();
        }
    }
}
