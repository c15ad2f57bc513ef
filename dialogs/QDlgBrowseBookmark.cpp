// The bookmark list dialogs: pick mode for the hyperlink editor, manage mode for the view.
#include "dialogs/QDlgBrowseBookmark.h"

#include "core/LocalFile.h"
#include "dialogs/DialogParts_p.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "widgets/FileIconUtils.h"
#include "widgets/GuiUtils.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/QTreeWidgetEx.h"

#include <QAbstractItemDelegate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using dialog_parts::button;
using dialog_parts::msg;

// Lists a database's bookmarks and writes each move, rename and deletion to the database before
// rebuilding the rows from it. A row carries just the bookmark id; the handlers turn it back into
// a record through bookmarkOfItem, so decisions rest on what the database holds and not on the
// row's text. Each rebuild deletes all rows, so a row pointer is good only until the next
// reloadBookmarks. A rename starts with the in-place editor and ends in onCompleteRename, queued
// until the editor has closed. In pick mode accept keeps the id of the current bookmark for the
// caller.
int zoomed(int n)
{
    // Multiplied before the integer division: 16 at a level of 150 gives 2400 / 100 = 24, while
    // dividing first would give 16 * 1 = 16.
    return n * g_xOpt.m_nAppUIIconSizeZoomLevel / 100;
}

} // namespace

QDlgBrowseBookmark::QDlgBrowseBookmark(QWidget* pParent, _CDbItem* pDb, const QString& sTitle, bool bPickMode)
    : QDialogEx(pParent), m_pDb(pDb)
{
    if (!sTitle.isEmpty())
        setWindowTitle(sTitle);
    m_pList = new QTreeWidgetEx(this);
    m_pList->setObjectName(QStringLiteral("Bookmarks"));
    m_pList->setAnimated(false);
    m_pList->setRootIsDecorated(false);
    m_pList->setAllColumnsShowFocus(true);
    // The view never starts an editor by itself; editing begins only where editItem is called, in
    // onRename and onBookmarkItemClicked.
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_pList->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setFrameShape(QFrame::StyledPanel);
    m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pList->setAttribute(Qt::WA_MacShowFocusRect, false);
    const int nIcon = zoomed(g_xOpt.m_nAppUIIconSizeListItem);
    m_pList->setIconSize(QSize(nIcon, nIcon));
    // One message holds all the headers, and its number of parts sets the number of columns. A
    // translation must keep the four parts in this order, because appendBookmark fills the columns
    // by index.
    const QStringList vHeaders =
        msg("List.Header.Bookmarks", "Bookmark Name|Info Item|File Name|Anchor Name").split(QLatin1Char('|'));
    m_pList->setColumnCount(vHeaders.size());
    m_pList->setHeaderLabels(vHeaders);
    const QStringList vWidths = QStringLiteral("200,350,250,100").split(QLatin1Char(','));
    // Stops at the shorter list, so neither at() can run past its end.
    for (int i = 0; i < vWidths.size() && i < vHeaders.size(); ++i)
        m_pList->setColumnWidth(i, vWidths.at(i).toInt());
    // Filled before any signal is connected: onUpdateButtons uses the buttons, which do not exist
    // yet at this point.
    reloadBookmarks();

    m_pBtnMoveUp = button("Dlg.BrowseBookmark.MoveUp", "Move up|Move the current item up", "MoveUp", this);
    m_pBtnMoveDown =
        button("Dlg.BrowseBookmark.MoveDown", "Move down|Move the current item down", "MoveDown", this);
    m_pBtnDelete =
        button("Dlg.BrowseBookmark.Delete", "Delete|Delete the currently selected item(s)", "Delete", this);
    m_pBtnRename = button("Dlg.BrowseBookmark.Rename", "Rename|Rename the current item", "Rename", this);
    auto* pBtns = new QHBoxLayout;
    pBtns->addWidget(m_pBtnMoveUp);
    pBtns->addWidget(m_pBtnMoveDown);
    pBtns->addWidget(m_pBtnDelete);
    pBtns->addWidget(m_pBtnRename);
    pBtns->addStretch();
    if (bPickMode) {
        m_pBtnOk = QPushButtonEx::okBtn(this);
        m_pBtnOk->setObjectName(QStringLiteral("OK"));
        m_pBtnOk->setDefault(true);
        QPushButtonEx* pCancel = QPushButtonEx::cancelBtn(this);
        pCancel->setObjectName(QStringLiteral("Cancel"));
        pBtns->addWidget(m_pBtnOk);
        pBtns->addWidget(pCancel);
        connect(m_pBtnOk, &QPushButton::clicked, this, &QDlgBrowseBookmark::accept);
        connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
        // Pick mode starts without a current bookmark, so OK stays disabled until the user selects
        // one.
        m_pList->setCurrentItem(nullptr);
    } else {
        QPushButtonEx* pClose = QPushButtonEx::closeBtn(this);
        pClose->setObjectName(QStringLiteral("Close"));
        pClose->setDefault(true);
        pBtns->addWidget(pClose);
        // Closing counts as a rejection, which loses nothing: the changes are already in the
        // database.
        connect(pClose, &QPushButton::clicked, this, &QDialog::reject);
    }

    // Queued: the list is rebuilt afterwards, which must wait until the view has closed
    // the editor.
    connect(m_pList->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this]() {
        QMetaObject::invokeMethod(this, &QDlgBrowseBookmark::onCompleteRename, Qt::QueuedConnection);
    });
    // A click arrives here as well as through the selection signals below; the click handler needs
    // it to recognise a second click on a row that is already selected, where the selection does
    // not change.
    connect(m_pList, &QTreeWidget::itemClicked, this, &QDlgBrowseBookmark::onBookmarkItemClicked);
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this,
            &QDlgBrowseBookmark::onBookmarksSelectionChanged);
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &QDlgBrowseBookmark::onUpdateButtons);
    connect(m_pBtnMoveUp, &QPushButton::clicked, this, &QDlgBrowseBookmark::onMoveUp);
    connect(m_pBtnMoveDown, &QPushButton::clicked, this, &QDlgBrowseBookmark::onMoveDown);
    connect(m_pBtnDelete, &QPushButton::clicked, this, &QDlgBrowseBookmark::onDelete);
    connect(m_pBtnRename, &QPushButton::clicked, this, &QDlgBrowseBookmark::onRename);

    auto* pMain = new QVBoxLayout(this);
    pMain->addWidget(_CGuiUtils::blankOverlaid(m_pList, this), 1);
    pMain->addLayout(pBtns);
    // Sets the first button states by hand, since the fill above ran before the connections.
    onUpdateButtons();
    resize(_CGuiUtils::sizeOfWidget(this, 2.0 / 3, 2.0 / 3, true));
}

QDlgBrowseBookmark::~QDlgBrowseBookmark()
{
    m_pList->disconnect(this);
    // The delegate is a sender of its own, so disconnecting the list does not cover its
    // closeEditor connection.
    m_pList->itemDelegate()->disconnect(this);
}

void QDlgBrowseBookmark::reloadBookmarks()
{
    // Must go before the rows do. A stale pointer could equal the address of a new row, and the
    // first click on that row would then open the editor.
    m_pLastClicked = nullptr;
    m_pList->clear();
    if (!m_pDb)
        return;
    QList<_CBookmarkItem> vBookmarks;
    m_pDb->bookmarks(vBookmarks);
    for (const _CBookmarkItem& x : qAsConst(vBookmarks))
        appendBookmark(x);
}

QTreeWidgetItem* QDlgBrowseBookmark::appendBookmark(const _CBookmarkItem& xBookmark)
{
    // The path and the title are looked up from the item id at each rebuild, so the row shows the
    // database's present state. Without a database both stay empty.
    const QString sItemPath = m_pDb ? m_pDb->itemIds().pathOf(xBookmark.m_nItemId) : QString();
    const QString sTitle = m_pDb ? m_pDb->getHint(sItemPath, QStringLiteral("....")) : QString();
    // An empty file name and a default note file name both mean the item's own content; the row
    // then shows the fixed text instead of the file name.
    const bool bDefContent = xBookmark.m_sFileName.isEmpty() || isDefNoteFn(xBookmark.m_sFileName, true);
    const QString sFileText =
        bDefContent ? msg("Dlg.BrowseBookmark.DefContent", "<Default content>") : xBookmark.m_sFileName;

    // Default content takes the icon of its item. Another file takes the icon of its suffix, with
    // a badge in the lower left corner if it is a shortcut. A file that does not exist, an unknown
    // item or a null database leaves the icon null, and the general bookmark icon below fills in.
    QIcon xIcon;
    if (m_pDb && bDefContent) {
        xIcon = m_pDb->getItemIconSmart(sItemPath, true, g_xOpt.m_bNavOutlineIndicateNewItems, false);
    } else if (m_pDb) {
        const QString sFile = _CLocalFile::concatenate(sItemPath, xBookmark.m_sFileName);
        if (!sItemPath.isEmpty() && m_pDb->exists(sFile)) {
            xIcon = _CFileIconUtils::getFileIconBySuffix(_CLocalFile::extOf(sFile));
            _CDbItem::_CShortcutInfo xInfo;
            if (m_pDb->retrieveShortcutInfo(sFile, xInfo)) {
                const int L = zoomed(g_xOpt.m_nAppUIIconSizeListItem),
                          B = zoomed(g_xOpt.m_nAppUIIconSizeBadge);
                xIcon = _CFileIconUtils::pasteBadgeIcon(xIcon, commonIcons().m_icoBadgeShortcut,
                                                        Qt::BottomLeftCorner, QSize(L, L), QSize(B, B));
            }
        }
    }
    if (xIcon.isNull())
        xIcon = commonIcons().m_icoListBookmark;

    auto* pItem = new QTreeWidgetItem(m_pList);
    const QString vTexts[] = {xBookmark.m_sName, sTitle, sFileText, xBookmark.m_sAnchor};
    for (int i = 0; i < 4; ++i) {
        pItem->setText(i, vTexts[i]);
        pItem->setTextAlignment(i, Qt::AlignLeft | Qt::AlignVCenter);
    }
    pItem->setIcon(0, xIcon);
    // The only link from the row back to its bookmark; bookmarkOfItem reads it from the same
    // column and role.
    pItem->setData(0, Qt::UserRole, QVariant::fromValue<qint64>(xBookmark.m_nID));
    // Without this flag editItem would not open an editor on the row.
    pItem->setFlags(pItem->flags() | Qt::ItemIsEditable);
    return pItem;
}

_CBookmarkItem QDlgBrowseBookmark::bookmarkOfItem(QTreeWidgetItem* pItem) const
{
    _CBookmarkItem x;
    if (!pItem || !m_pDb)
        return x;
    bool bOk = false;
    // A value that does not convert is looked up as id 0.
    qint64 nID = pItem->data(0, Qt::UserRole).toLongLong(&bOk);
    if (!bOk)
        nID = 0;
    _CBookmarkItem xFound;
    // The record is copied only after a successful lookup, so a bookmark that has vanished from
    // the table yields the default record and not a half-filled one.
    if (m_pDb->selectBookmark(nID, xFound))
        x = xFound;
    return x;
}

_CBookmarkItem QDlgBrowseBookmark::curBookmarkItem() const
{
    return bookmarkOfItem(m_pList->currentItem());
}

void QDlgBrowseBookmark::onUpdateButtons()
{
    QTreeWidgetItem* pCur = m_pList->currentItem();
    // The position comes from the database, with -1 for no current row. With three bookmarks,
    // position 0 allows only a move down, 1 allows both and 2 allows only a move up.
    const int p = (pCur && m_pDb) ? m_pDb->indexOfBookmark(curBookmarkItem().m_nID) : -1;
    const int n = m_pDb ? m_pDb->countOfBookmarks() : 0;
    const int s = m_pList->selectedItems().size();
    // Moving, renaming and choosing work on the current row and so ask for exactly one selected
    // row; deleting works on the whole selection and takes one or more.
    m_pBtnMoveUp->setEnabled(s == 1 && pCur && p > 0 && p < n);
    m_pBtnMoveDown->setEnabled(s == 1 && pCur && p >= 0 && p < n - 1);
    m_pBtnDelete->setEnabled(s >= 1);
    m_pBtnRename->setEnabled(s == 1 && pCur);
    if (m_pBtnOk)
        m_pBtnOk->setEnabled(s == 1 && pCur);
}

// Relies on a non-null database, which both callers have established by finding a bookmark with a
// valid id.
void QDlgBrowseBookmark::reloadAndSelect(qint64 nID)
{
    reloadBookmarks();
    // The rows stand in table order, so the database index is also the row index. If the id is not
    // found, topLevelItem returns null for an index out of range and no row is made current.
    const int i = m_pDb->indexOfBookmark(nID);
    if (QTreeWidgetItem* pItem = m_pList->topLevelItem(i))
        m_pList->setCurrentItem(pItem);
    m_pList->setFocus();
    onUpdateButtons();
}

void QDlgBrowseBookmark::onMoveUp()
{
    const _CBookmarkItem x = curBookmarkItem();
    // The id is -1 when there is no current row or no database, so this test also guards the use
    // of m_pDb. The record is a copy and stays usable after the reload has deleted the row.
    if (x.m_nID != -1 && m_pDb->moveBookmarkUp(x.m_nID))
        reloadAndSelect(x.m_nID);
}

void QDlgBrowseBookmark::onMoveDown()
{
    const _CBookmarkItem x = curBookmarkItem();
    if (x.m_nID != -1 && m_pDb->moveBookmarkDown(x.m_nID))
        reloadAndSelect(x.m_nID);
}

void QDlgBrowseBookmark::onDelete()
{
    // The selection is taken before the prompt, and the list is not rebuilt until all removals are
    // done, so the row pointers stay good while the ids are read.
    const QList<QTreeWidgetItem*> vSel = m_pList->selectedItems();
    if (vSel.isEmpty() || !m_pDb)
        return;
    if (g_xOpt.m_bAppPromptOnBookmarkDeletion) {
        QMsgBox xBox(msg("Prompt.Confirm.DeleteBookmarks", "Deleting the selected bookmark(s); Proceed?"),
                     QString(), false, 0, this);
        if (!QMsgBox::isYes(xBox.confirm()))
            return;
    }
    QList<qint64> vIDs;
    for (QTreeWidgetItem* p : vSel)
        vIDs << bookmarkOfItem(p).m_nID;
    int nRemoved = 0;
    for (qint64 nID : qAsConst(vIDs)) {
        // A removal that fails is skipped and the rest go on. If two of three succeed, the rebuild
        // below shows the one that remains; if none does, the list and its selection are left
        // alone.
        if (nID != -1 && m_pDb->removeBookmark(nID))
            ++nRemoved;
    }
    if (nRemoved > 0) {
        reloadBookmarks();
        onUpdateButtons();
    }
}

void QDlgBrowseBookmark::onRename()
{
    // Only opens the editor on the name column; the new name is handled when the editor closes.
    if (QTreeWidgetItem* p = m_pList->currentItem())
        m_pList->editItem(p, 0);
}

void QDlgBrowseBookmark::onBookmarkItemClicked(QTreeWidgetItem* pItem, int nCol)
{
    Q_UNUSED(nCol);
    // The second click in a row on the same row edits its name, whichever column was hit. Clicks
    // on A, A open the editor, while A, B, A do not. The click is forgotten once the editor opens,
    // so the next one starts the count afresh.
    if (pItem && pItem == m_pLastClicked) {
        m_pList->editItem(pItem, 0);
        m_pLastClicked = nullptr;
    } else {
        m_pLastClicked = pItem;
    }
}

void QDlgBrowseBookmark::onBookmarksSelectionChanged()
{
    // The list's own click handling empties the selection for a moment before selecting
    // the clicked row; only a selection still empty once that is done forgets the click.
    if (m_pList->selectedItems().isEmpty()) {
        // A zero timer fires after the current event has been handled, and with the dialog as its
        // context it is dropped if the dialog goes first.
        QTimer::singleShot(0, this, [this]() {
            if (m_pList->selectedItems().isEmpty())
                m_pLastClicked = nullptr;
        });
    }
}

// Runs after every closing of the editor, a cancelled one included. Only a successful rename
// returns early; an empty, unchanged, duplicate or refused name falls through to the end, where
// the row gets its stored name back.
void QDlgBrowseBookmark::onCompleteRename()
{
    QTreeWidgetItem* pCur = m_pList->currentItem();
    if (!pCur || !m_pDb)
        return;
    // The old name comes from the database, because the row's text has already been overwritten by
    // the editor.
    const _CBookmarkItem x = curBookmarkItem();
    const QString sOld = x.m_sName;
    const QString sNew = pCur->text(0);
    if (!sNew.isEmpty() && sNew != sOld) {
        // Tested before the rename so that a duplicate gets its own message, with the name in it,
        // instead of the general failure text.
        if (m_pDb->bookmarkExists(sNew)) {
            QMsgBox xBox(msg("Prompt.Warn.BookmarkNameExists", "The bookmark name already exists."),
                         QString(), false, 0, QMainWndBase::s_pMainWnd);
            xBox.m_vMsgLines << sNew;
            xBox.warning();
        } else if (x.m_nID != -1 && m_pDb->renameBookmark(x.m_nID, sNew)) {
            reloadBookmarks();
            onUpdateButtons();
            return;
        } else {
            QMsgBox xBox(msg("Prompt.Warn.RenameBookmark", "Failed to rename the bookmark item."), QString(),
                         false, 0, QMainWndBase::s_pMainWnd);
            xBox.warning();
        }
    }
    // The row is rebuilt below; the current position is kept.
    const int iRow = m_pList->indexOfTopLevelItem(pCur);
    pCur->setText(0, sOld);
    // Deletes pCur, which is why its row number was taken first.
    reloadBookmarks();
    if (QTreeWidgetItem* p = m_pList->topLevelItem(iRow))
        m_pList->setCurrentItem(p);
    onUpdateButtons();
}

void QDlgBrowseBookmark::accept()
{
    // Looked up in the database once more, so a bookmark that no longer exists gives -1.
    m_nChosenBookmarkId = curBookmarkItem().m_nID;
    QDialogEx::accept();
}

QDlgBookmarkManage::QDlgBookmarkManage(QWidget* pParent, _CDbItem* pDb)
    : QDlgBrowseBookmark(
          pParent, pDb,
          g_xOpt.msgOf(QStringLiteral("Dlg.BrowseBookmark.Manage"), QStringLiteral("Manage bookmarks")),
          false)
{
}
