// Bookmarks: adding one for the document in the content editor, the entries of the
// Bookmarks menus, jumping to a bookmark and the bookmark manager.
#include "dbview/QDbView.h"

#include "core/LocalFile.h"
#include "dialogs/QDlgAddBookmark.h"
#include "dialogs/QDlgBrowseBookmark.h"
#include "model/BookmarkItem.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "panes/QDbOutlineView.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "widgets/FileIconUtils.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"
#include "widgets/UiChoices.h"

#include <QAction>
#include <QDebug>
#include <QMenu>
#include <QRegularExpression>

#include <memory>

namespace {
// A QPointer turns null when its action is destroyed elsewhere, and deleting null does nothing, so
// entries that are already gone do no harm. Clearing the list afterwards lets the next rebuild
// start from nothing.
void deleteActions(QList<QPointer<QAction>>& v)
{
    for (const QPointer<QAction>& p : v)
        delete p.data();
    v.clear();
}
} // namespace

// Runs the dialog modally. Cancelling gives an empty string, but accepting an empty name gives one
// too, so a caller that must tell the two apart has to pass pOk.
QString QDbView::askBookmarkName(QWidget* pParent, const QString& sProposed, bool* pOk)
{
    QDlgAddBookmark xDlg(pParent, sProposed);
    const bool bOk = xDlg.exec() == QDialog::Accepted;
    if (pOk)
        *pOk = bOk;
    return bOk ? xDlg.name() : QString();
}

// Picks the proposal by falling back step by step: the first selected line of 3 to 128 characters,
// then the first line that isn't blank, then the file name, then the title. For the selection "a",
// "OK", "Meeting notes" on three lines, the first two are too short, so the result is "Meeting
// notes"; with the first two lines alone it is "a".
QString QDbView::bookmarkNameProposal(const QString& sSelText, bool bAnchorRoad, const QString& sFile,
                                      const QString& sTitle)
{
    QString sName = sFile;
    if (bAnchorRoad) {
        // Rich text separates paragraphs with U+2029; both count as line ends.
        static const QRegularExpression s_reLines(QStringLiteral("[\\n\\x{2029}]"));
        QStringList vLines;
        // SkipEmptyParts works before the trimming, so a line of blanks still gets into the list
        // as an empty string. The isEmpty test on sFirst's candidate below is there for that.
        for (const QString& s : sSelText.split(s_reLines, Qt::SkipEmptyParts))
            vLines << s.trimmed();
        QString sFirst, sFit;
        for (const QString& s : vLines) {
            if (sFirst.isEmpty() && !s.isEmpty())
                sFirst = s;
            if (sFit.isEmpty() && s.size() >= 3 && s.size() <= 128)
                sFit = s;
        }
        if (!sFit.isEmpty())
            sName = sFit;
        else if (!sFirst.isEmpty())
            sName = sFirst;
    }
    // This tests whatever was chosen above, so a selected line that isDefNoteFn accepts gives way
    // to the title just as a file name does.
    if (sName.isEmpty() || isDefNoteFn(sName, true))
        sName = sTitle;
    return sName;
}

// Collects the folder, file, name and optional anchor in turn, and stores them only after the last
// question is answered. Without a database or editor, or when the database is read-only or locked,
// it returns without a message.
void QDbView::addBookmark()
{
    _CEditInterface* E = curContentEditor();
    if (!m_pDb || m_pDb->reportsReadonly() || m_bLockedReadonly || !E)
        return;
    // The folder of the document in the editor comes first; the outline's current item is used
    // only when the editor has no path, as the two can differ.
    QString sFolder = E->m_sCurDocPath;
    if (sFolder.isEmpty() && m_pOutlineView)
        sFolder = m_pOutlineView->curPath();
    const QString sFile = E->m_sCurDocName;
    const QString sExt = _CLocalFile::extOf(sFile, false).toLower();
    static const QStringList s_vDocs{QStringLiteral("html"), QStringLiteral("qrich"), QStringLiteral("md"),
                                     QStringLiteral("rtf"), QStringLiteral("htm")};
    const bool bDoc = s_vDocs.contains(sExt);
    const bool bAnchorRoad =
        ((E->isHtmlEdit() || E->isRichEdit()) && !E->isReadonly()) || (E->isPlainEdit() && !bDoc);
    if (!bAnchorRoad) {
        QMsgBox xBox(
            g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.BookmarkReadonly"),
                         QStringLiteral("This will bookmark the current document with no anchors inserted; "
                                        "Proceed?")),
            QString(), false, 0, QMainWndBase::s_pMainWnd);
        if (!QMsgBox::isYes(xBox.confirm()))
            return;
    }
    const QString sProposed = bookmarkNameProposal(bAnchorRoad ? E->getSelText() : QString(), bAnchorRoad,
                                                   sFile, m_pDb->getHint(sFolder, QString()));
    bool bOk = false;
    const QString sName = askBookmarkName(QMainWndBase::s_pMainWnd, sProposed, &bOk);
    if (!bOk || sName.isEmpty())
        return;
    if (m_pDb->bookmarkExists(sName)) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.OverwriteBookmark"),
                                  QStringLiteral("The bookmark name already exists; Overwrite it?")),
                     QString(), false, 0, QMainWndBase::s_pMainWnd);
        xBox.m_vMsgLines << sName;
        if (!QMsgBox::isYes(xBox.confirm()))
            return;
    }
    // The anchor is made after all the prompts, so that cancelling one of them leaves the document
    // without an anchor that no bookmark refers to.
    const QString sAnchor = bAnchorRoad ? E->makeBookmarkAnchor() : QString();
    m_pDb->addBookmark(sName, sFolder, sFile, sAnchor);
    // Registers the bookmark actions again so that the new bookmark's shortcut works now.
    QMenu xMenu;
    // The menu is a throwaway: QWidget::addAction takes no ownership, so the actions outlive it
    // through the view and m_vBookmarkActions.
    prepareMenuBookmark(&xMenu);
}

void QDbView::manageBookmarks()
{
    if (!m_pDb)
        return;
    QDlgBookmarkManage xDlg(QMainWndBase::s_pMainWnd, m_pDb);
    xDlg.exec();
}

// Rebuilds the whole set of bookmark actions and puts them into pMenu. Returns the number of
// bookmarks added, so an empty list gives 0 although the menu then shows a placeholder. A menu
// filled by an earlier call loses its entries, because their actions are deleted here.
int QDbView::prepareMenuBookmark(QMenu* pMenu)
{
    if (!pMenu)
        return 0;
    // Deleting an action also takes it out of the view and its menus. Without this step each call
    // would leave a second action for the same bookmark on the view.
    deleteActions(m_vBookmarkActions);
    g_xOpt.resizeDynamicActions(QStringLiteral("Menu.Bookmark.Item"), 0);
    QList<_CBookmarkItem> vItems;
    if (m_pDb)
        m_pDb->bookmarks(vItems);
    const QString sHint = g_xOpt.msgOf(QStringLiteral("Info.Hint.JumpToBookmark"), QStringLiteral("Jump to"));
    const QString sUntitled = g_xOpt.msgOf(QStringLiteral("Info.Misc.Untitled"), QStringLiteral("Untitled"));
    int nAdded = 0;
    for (const _CBookmarkItem& B : vItems) {
        // The action's key is built from the bookmark's ID, not its position: ID 7 gives
        // "Menu.Bookmark.Item7", which stays the same when other bookmarks come or go.
        QAction* pAct = g_xOpt.createActionSimply(
            QStringLiteral("%1%2").arg(QStringLiteral("Menu.Bookmark.Item")).arg(B.m_nID),
            B.m_sName.isEmpty() ? sUntitled : B.m_sName, QString(), this, true);
        // m_pDb needs no test inside the loop, since vItems is filled only when it is set. A
        // bookmark whose item has no path stays in the menu, but without a status tip.
        const QString sItem = m_pDb->itemIds().pathOf(B.m_nItemId);
        const bool bFile = !B.m_sFileName.isEmpty() && !isDefNoteFn(B.m_sFileName, true);
        if (!sItem.isEmpty()) {
            QString sTip = sHint + QStringLiteral(": ") + m_pDb->getHint(sItem, QStringLiteral("...."));
            if (bFile)
                sTip += QStringLiteral(" /") + B.m_sFileName;
            pAct->setStatusTip(sTip);
        }
        if (g_xOpt.m_bAppUIShowMenuIcons) {
            QIcon xIcon;
            const QString sFn = _CLocalFile::concatenate(sItem, B.m_sFileName);
            // A file gets the icon of its suffix only if it still exists, with a badge on top for
            // a shortcut; a bookmark on the item itself gets the item's icon. Whatever leaves
            // xIcon null ends up with the general bookmark icon.
            if (bFile) {
                if (!sItem.isEmpty() && m_pDb->exists(sFn)) {
                    xIcon = _CFileIconUtils::getFileIconBySuffix(_CLocalFile::extOf(B.m_sFileName, false));
                    _CDbItem::_CShortcutInfo xInfo;
                    if (m_pDb->retrieveShortcutInfo(sFn, xInfo)) {
                        const int n = g_xOpt.m_nAppUIIconSizeCommon, b = g_xOpt.m_nAppUIIconSizeBadge;
                        xIcon =
                            _CFileIconUtils::pasteBadgeIcon(xIcon, commonIcons().m_icoBadgeShortcut,
                                                            Qt::BottomLeftCorner, QSize(n, n), QSize(b, b));
                    }
                }
            } else if (!sItem.isEmpty()) {
                xIcon = m_pDb->getItemIconSmart(sItem, true, g_xOpt.m_bNavOutlineIndicateNewItems, true);
            }
            pAct->setIcon(xIcon.isNull() ? commonIcons().m_icoListBookmark : xIcon);
        }
        // onTriggerBookmarkItem reads this ID back with toInt, so both ends must keep the same
        // type.
        pAct->setData(int(B.m_nID));
        connect(pAct, &QAction::triggered, this, &QDbView::onTriggerBookmarkItem);
        // The view holds the action too, so that its shortcut works while no menu shows it.
        addAction(pAct);
        pMenu->addAction(pAct);
        m_vBookmarkActions << pAct;
        ++nAdded;
    }
    if (vItems.isEmpty()) {
        auto* pAct =
            new QAction(g_xOpt.msgOf(QStringLiteral("Menu.Action.Empty"), QStringLiteral("( Empty )")), this);
        // The placeholder is disabled and never connected, but it joins the list so that the next
        // call deletes it too.
        pAct->setEnabled(false);
        pMenu->addAction(pAct);
        m_vBookmarkActions << pAct;
    }
    return nAdded;
}

// Returns false when the bookmark, its item or its file can't be found or is in the recycle bin;
// otherwise the result is that of the call that opens it.
bool QDbView::triggerBookmarkItem(long nID)
{
    _CBookmarkItem B;
    if (nID == -1 || !m_pDb || !m_pDb->selectBookmark(qint64(nID), B))
        return false;
    const QString sItem = m_pDb->itemIds().pathOf(B.m_nItemId);
    if (sItem.isEmpty())
        return false;
    // An item in the recycle bin is not opened either.
    if (!m_pDb->isFolder(sItem) || m_pDb->isTrashed(sItem))
        return false;
    // A default note name counts as the item itself, so its absence as a file doesn't stop the
    // jump.
    const bool bFile = !B.m_sFileName.isEmpty() && !isDefNoteFn(B.m_sFileName, true);
    const QString sFn = _CLocalFile::concatenate(sItem, B.m_sFileName);
    if (bFile && (!m_pDb->exists(sFn) || m_pDb->isTrashed(sFn)))
        return false;
    _CEditInterface* E = curContentEditor();
    // When the editor already shows a document of this item, the file is opened directly and the
    // anchor goes along as an argument.
    if (E && !B.m_sFileName.isEmpty() && !E->m_sCurDocPath.isEmpty() &&
        _CLocalFile::isEquivalent(E->m_sCurDocPath, sItem))
        return openQsfFileAuto(sFn, B.m_sAnchor);
    // setCurInfoItem takes no anchor, so it is left in the member, and this must happen before the
    // call that switches the item.
    m_sAnchorToJump = B.m_sAnchor;
    return setCurInfoItem(sItem, B.m_sFileName, true);
}

void QDbView::onTriggerBookmarkItem()
{
    auto* pAct = qobject_cast<QAction*>(sender());
    if (!pAct)
        return;
    // Cleared first, as a value left by an earlier attempt would suppress the failure box for this
    // one. When the flag is set during the attempt, no second message follows.
    m_bOutsideOpenDeclined = false;
    if (!triggerBookmarkItem(pAct->data().toInt()) && !m_bOutsideOpenDeclined) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.OpenBookmark"),
                                  QStringLiteral("Failed to open the bookmark.")),
                     QString(), false, 0, QMainWndBase::s_pMainWnd);
        xBox.warning();
    }
}
