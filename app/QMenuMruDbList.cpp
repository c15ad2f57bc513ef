/*
 * Shows the recent databases held in g_xOpt.m_vMRUDBs in a menu panel and lets the user open or
 * delist them. prepareMenuItems() builds one row per record, and refreshItem() fills the cells
 * from the record and the present state of the file on disk. A row carries just its position in
 * that shared list, so whoever changes the list has to refill the rows before they are used again.
 * selectedItems() turns selected rows into paths; the Open button, a double-click and the Enter or
 * Space key hand those out through the openMruItems signal, while Delist edits the shared list
 * directly.
 */
#include "app/QMenuMruDbList.h"

#include "core/DateTimeSmart.h"
#include "core/FileSizeScale.h"
#include "model/DbItems.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "settings/MruDbEntry.h"
#include "widgets/GuiUtils.h"
#include "widgets/QToolButtonTransparent.h"
#include "widgets/QTreeWidgetEx.h"

#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The record a row stands for; an empty one (with a warning) when its position is gone.
_CMruDbEntry recordOf(const QTreeWidgetItem* pItem)
{
    // Positions go stale when the list shrinks: row 4 with three records left ends in the warning.
    // A position that is still in range but now belongs to another record passes this test, which
    // is why a changed list needs prepareMenuItems().
    const int n = pItem->data(0, Qt::UserRole).toInt();
    if (n < 0 || n >= g_xOpt.m_vMRUDBs.size()) {
        qWarning().noquote() << "Bad index of DB-MRU entry:" << n;
        return _CMruDbEntry();
    }
    return g_xOpt.m_vMRUDBs[n];
}
} // namespace

QMenuMruDbList::QMenuMruDbList(QWidget* pParent) : QMenu(pParent)
{
    // 1.-3.
    m_pCaption = new QLabel(
        g_xOpt.msgOf(QStringLiteral("Menu.Mru.Caption"), QStringLiteral("Recent databases")), this);
    m_pCaption->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Both buttons start disabled because nothing is selected yet; onSelectionChanged() switches
    // them together.
    m_pBtnDelist = new QToolButtonTransparent(this);
    m_pBtnDelist->setEnabled(false);
    m_pBtnDelist->setMinimumWidth(80);
    m_pBtnDelist->setText(g_xOpt.capOf(QStringLiteral("Menu.Mru.Delist"), QStringLiteral("Delist")));
    m_pBtnDelist->setToolTip(
        g_xOpt.hintOf(QStringLiteral("Menu.Mru.Delist"), QStringLiteral("Delist selected database(s)")));
    connect(m_pBtnDelist, &QToolButton::clicked, this, &QMenuMruDbList::onDelist);
    m_pBtnOpen = new QToolButtonTransparent(this);
    m_pBtnOpen->setEnabled(false);
    m_pBtnOpen->setMinimumWidth(80);
    m_pBtnOpen->setText(g_xOpt.capOf(QStringLiteral("Menu.Mru.Open"), QStringLiteral("Open")));
    m_pBtnOpen->setToolTip(
        g_xOpt.hintOf(QStringLiteral("Menu.Mru.Open"), QStringLiteral("Open selected database(s)")));
    connect(m_pBtnOpen, &QToolButton::clicked, this, &QMenuMruDbList::onOpen);
    // 4.
    m_pList = new QTreeWidgetEx(this);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setFrameShape(QFrame::NoFrame);
    const QStringList vHeaders =
        g_xOpt
            .msgOf(QStringLiteral("List.Header.MruDbList"),
                   QStringLiteral("Database|Last modifed|File size|Status|Folder location"))
            .split(QLatin1Char('|'));
    // The number of columns follows the header text, and refreshItem() writes columns 0 to 4, so a
    // replacement text needs the same five parts in the same order.
    m_pList->setColumnCount(vHeaders.size());
    m_pList->setHeaderLabels(vHeaders);
    const QStringList vWidths = QStringLiteral("260,100,100,100,700").split(QLatin1Char(','));
    // Stops at the shorter of the two lists, so a header text with fewer parts does not address a
    // missing column.
    for (int i = 0; i < vWidths.size() && i < vHeaders.size(); ++i)
        m_pList->setColumnWidth(i, vWidths[i].toInt());
    m_pList->setAnimated(true);
    m_pList->setAlternatingRowColors(false);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_pList->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The zoom level is a percentage: a size of 16 at level 150 gives 24. Dividing by 100.0 keeps
    // the fraction that an integer division would drop.
    const int s =
        static_cast<int>(g_xOpt.m_nAppUIIconSizeListItem * (g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0));
    m_pList->setIconSize(QSize(s, s));
    m_pList->m_nDblClickAction = 1;
    // The list has the keyboard focus when a row is chosen, so its key presses have to be caught
    // by a filter on it.
    m_pList->installEventFilter(this);
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, &QMenuMruDbList::onDoubleClick);
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &QMenuMruDbList::onSelectionChanged);
    // 5.
    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(m_pBtnDelist);
    pButtons->addStretch();
    pButtons->addWidget(m_pBtnOpen);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->addWidget(m_pCaption);
    pLayout->addWidget(_CGuiUtils::blankOverlaid(m_pList, this));
    pLayout->addLayout(pButtons);
}

int QMenuMruDbList::prepareMenuItems()
{
    m_pList->clear();
    for (int i = 0; i < g_xOpt.m_vMRUDBs.size(); ++i) {
        auto* pItem = new QTreeWidgetEx::_CTreeWidgetItemBase(m_pList);
        // Must be set before refreshItem(), which finds the record through it; without it toInt()
        // would yield 0 and the row would show the first record.
        pItem->setData(0, Qt::UserRole, i);
        pItem->setData(0, Qt::DecorationRole, commonIcons().m_icoListKvxDb);
        pItem->setTextAlignment(1, Qt::AlignCenter);
        pItem->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        refreshItem(pItem);
    }
    return m_pList->topLevelItemCount();
}

// Works out time, size and status anew on each call. An ordinary local file that is not open ends
// with an empty status; a vanished record has an empty path and ends as N/A.
void QMenuMruDbList::refreshItem(QTreeWidgetItem* pItem)
{
    if (!pItem)
        return;
    const QString sPath = recordOf(pItem).m_sDbFilePath;
    QString sTime = QStringLiteral("-"), sSize = QStringLiteral("-"), sStatus;
    const QFileInfo xInfo(sPath);
    // Network paths are not probed, since asking for a file on an unreachable host can block the
    // user interface; time and size stay "-".
    if (sPath.startsWith(QLatin1String("//"))) {
        sStatus = QStringLiteral("UNC");
    } else if (xInfo.isFile()) {
        sSize = _CFileSizeScale(xInfo.size(), QString(), true)._format();
        sTime = _CDateTimeSmart(xInfo.lastModified()).smartString();
    } else {
        sStatus = g_xOpt.msgOf(QStringLiteral("Menu.Mru.NA"), QStringLiteral("N/A"));
    }
    // Comes after the file checks so that the running state replaces UNC or N/A. The test for an
    // empty path keeps a vanished record out of the lookup.
    if (!sPath.isEmpty() && g_vDbItems.indexOf(sPath) >= 0) {
        // An open database is only shown: it cannot be chosen from here.
        pItem->setFlags(Qt::NoItemFlags);
        sStatus = g_xOpt.msgOf(QStringLiteral("Menu.Mru.Running"), QStringLiteral("Running..."));
    }
    pItem->setText(0, xInfo.fileName());
    pItem->setText(1, sTime);
    pItem->setText(2, sSize);
    pItem->setText(3, sStatus);
    pItem->setText(4, xInfo.path());
}

// Updates the cells in place and leaves the stored positions alone, so it suits changes on disk or
// in the open databases, not added, removed or reordered records.
void QMenuMruDbList::refreshItems()
{
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i)
        refreshItem(m_pList->topLevelItem(i));
}

// Appends to vPaths without clearing it; callers pass an empty list.
void QMenuMruDbList::selectedItems(QStringList& vPaths) const
{
    for (QTreeWidgetItem* p : m_pList->selectedItems())
        vPaths << recordOf(p).m_sDbFilePath;
}

void QMenuMruDbList::closeSafely()
{
    // Dropping the rows here means no stale positions survive while the menu is closed;
    // prepareMenuItems() has to run before it is shown again.
    m_pList->clear();
    close();
}

void QMenuMruDbList::onOpen()
{
    QStringList v;
    selectedItems(v);
    if (v.isEmpty())
        return;
    emit openMruItems(v);
    // The slots may have changed the recent list or opened a database, so positions and states are
    // rebuilt. The paths in v are copies and do not depend on the rows.
    prepareMenuItems();
}

void QMenuMruDbList::onDelist()
{
    QStringList v;
    selectedItems(v);
    if (v.isEmpty())
        return;
    auto& vRecords = g_xOpt.m_vMRUDBs;
    // Runs backwards so that a removal does not shift records still to be visited: with A, B, C
    // and A and C selected, C goes at 2, B stays at 1, A goes at 0.
    for (int i = vRecords.size() - 1; i >= 0; --i) {
        for (const QString& s : v) {
            if (vRecords[i] == s) {
                vRecords.remove(i);
                // After the removal, index i holds the following record or lies past the end, so
                // it must not be compared with further paths.
                break;
            }
        }
    }
    prepareMenuItems();
}

void QMenuMruDbList::onDoubleClick()
{
    QStringList v;
    selectedItems(v);
    // Unlike onOpen(), this acts on exactly one selected row and does not refill the list.
    if (v.size() == 1)
        emit openMruItems(v);
}

void QMenuMruDbList::onSelectionChanged()
{
    if (!isVisible())
        return;
    const bool bAny = !m_pList->selectedItems().isEmpty();
    m_pBtnOpen->setEnabled(bAny);
    m_pBtnDelist->setEnabled(bAny);
}

bool QMenuMruDbList::eventFilter(QObject* pObj, QEvent* pEvent)
{
    // The key acts like the Open button but without a refill, and the event still goes on to the
    // base class rather than being swallowed here.
    if (pObj == m_pList && pEvent->type() == QEvent::KeyPress) {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        const int k = pKey->key();
        if ((k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) &&
            pKey->modifiers() == Qt::NoModifier) {
            QStringList v;
            selectedItems(v);
            if (!v.isEmpty())
                emit openMruItems(v);
        }
    }
    return QMenu::eventFilter(pObj, pEvent);
}
