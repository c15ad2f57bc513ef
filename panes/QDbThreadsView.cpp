// The threads pane: loading the threads, row texts and tool tips, status and find-next.
#include "panes/QDbThreadsView.h"

#include "core/HtmlUtils.h"
#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "panes/NavPaneUtils_p.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"

#include <QAbstractItemView>
#include <QDebug>
#include <QFocusEvent>
#include <QHeaderView>

// Shows the threads of a database as a list of rows, each holding its bare thread name as column
// data, because the visible text may also carry a count. Lookups, signals and searching go through
// that stored name. The constructor only sets up the tree and turns its item signals into name
// signals; rows appear once loadThreadItems() is called. Member lists are not cached: row texts,
// tips and the status text read them from the database each time they are rebuilt.
QDbThreadsView::QDbThreadsView(QWidget* pParent, const _CDbItem* pDb) : QTreeWidgetEx(pParent), m_pDb(pDb)
{
    static const bool s_bRegistered = [] {
        qRegisterMetaType<QDbThreadsView::_CItemData>("QDbThreadsView::_CItemData");
        return true;
    }();
    Q_UNUSED(s_bRegistered);

    panes_p::setUpPaneTree(this);
    setMinimumWidth(30);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    showLines(true);
    m_nDblClickAction = 1;
    setAllColumnsShowFocus(true);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    connect(this, &QTreeWidgetEx::itemTrigger, this, [this](QTreeWidgetItem* pCur, QTreeWidgetItem* pPrev) {
        updateStatusMsg();
        emit itemTrigger(nameOf(pCur), nameOf(pPrev));
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* pItem, int) {
        const QString s = nameOf(pItem);
        if (!s.isEmpty())
            emit threadDoubleClicked(s);
    });
    connect(this, &QTreeWidgetEx::itemContextMenuRequest, this,
            [this](QTreeWidgetItem* pItem) { emit itemContextMenuRequest(nameOf(pItem)); });
    refreshInterface();
}

void QDbThreadsView::loadThreadItems()
{
    if (!m_pDb)
        return;
    // Rows are appended to those already present, so a second load needs clear() first, as
    // reloadThreadItems() does. A thread without members gets a warning and no row; its entry in
    // the table is left alone.
    for (const QString& s : _CDbTableOps::listThreads(*m_pDb, true)) {
        if (_CDbTableOps::listInfoItemsByThread(*m_pDb, s).isEmpty()) {
            qWarning().noquote() << "No existing info items in the thread:" << s << "[Delisted]";
            continue;
        }
        createItem(nullptr, s, -1);
    }
}

void QDbThreadsView::reloadThreadItems()
{
    // The name is kept rather than the row pointer, since clear() deletes the rows.
    const QString sCur = curThreadName();
    clear();
    loadThreadItems();
    // If the thread has gone or lost its members, there is no row to go back to and none is
    // selected here.
    if (QTreeWidgetItem* p = itemOf(sCur))
        setCurItem(p, true);
}

void QDbThreadsView::refreshInterface()
{
    // Texts, tips and icons are renewed, but rows are neither added nor removed. A thread that has
    // lost its last member keeps a row with its bare name until the next reload.
    for (int i = 0; i < topLevelItemCount(); ++i)
        refreshItem(topLevelItem(i));
}

QTreeWidgetItem* QDbThreadsView::createItem(QTreeWidgetItem* pParent, const QString& sName, int nPos)
{
    // An open editor belongs to an existing row, so it is closed before the rows change.
    exitEditMode();
    // Made without the tree (that constructor appends a top-level row), then placed.
    auto* pRow = new _CTreeWidgetItemBase(0);
    // Set by hand because the row was created without its tree.
    pRow->m_pTreeWidgetEx = this;
    if (pParent) {
        // A negative position or one past the end appends. With three children, 3 inserts after
        // the last, while -1 and 4 go through addChild().
        if (nPos < 0 || nPos > pParent->childCount())
            pParent->addChild(pRow);
        else
            pParent->insertChild(nPos, pRow);
    } else if (nPos < 0 || nPos > topLevelItemCount()) {
        addTopLevelItem(pRow);
    } else {
        insertTopLevelItem(nPos, pRow);
    }
    // Must come before refreshItem(), which reads the name back from here and leaves a nameless
    // row untouched.
    pRow->setData(0, Qt::UserRole, QVariant::fromValue(_CItemData{sName}));
    setUserCheckable(pRow, 0);
    refreshItem(pRow);
    return pRow;
}

QTreeWidgetItem* QDbThreadsView::itemOf(const QString& sName) const
{
    if (sName.isEmpty())
        return nullptr;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        // Compares the stored name, case-sensitively, so a row reading "Trip (3)" is found as
        // "Trip". Only top-level rows are searched.
        if (nameOf(topLevelItem(i)) == sName)
            return topLevelItem(i);
    }
    return nullptr;
}

QString QDbThreadsView::nameOf(QTreeWidgetItem* pItem)
{
    if (!pItem)
        return QString();
    const QVariant v = pItem->data(0, Qt::UserRole);
    // A row without this payload gives an empty name, which callers treat as no thread.
    return v.canConvert<_CItemData>() ? v.value<_CItemData>().sName : QString();
}

QString QDbThreadsView::curThreadName() const
{
    return nameOf(currentItem());
}

bool QDbThreadsView::setCurThreadName(const QString& sName, bool bTrigger)
{
    if (sName.isEmpty())
        return false;
    setCurItem(itemOf(sName), bTrigger);
    // True says that a name was given, not that a row carries it.
    return true;
}

void QDbThreadsView::refreshItem(QTreeWidgetItem* pItem)
{
    const QString sName = nameOf(pItem);
    if (sName.isEmpty() || !m_pDb)
        return;
    const QStringList vMembers = _CDbTableOps::listInfoItemsByThread(*m_pDb, sName);
    const int n = vMembers.size();
    QString sText = sName;
    // With the option on, a thread "Trip" with three members reads "Trip (3)".
    if (g_xOpt.m_bNavThreadCountingItems && n > 0)
        sText += QStringLiteral(" (%1)").arg(n);
    pItem->setText(0, sText);

    // Without members the tip stays this plain text.
    QString sTip = sText;
    if (n >= 1) {
        // Names and titles are plain text: escaped so that markup in them shows as typed.
        const QString sHead =
            QStringLiteral("<div style='font-weight: bold;'>%1</div><hr>").arg(_CHtmlUtils::encode(sName));
        QStringList vLines;
        const int nPos = int(g_xOpt.m_uNavOutlineCalDatePosition);
        // The cap bounds both the height of the tip and the number of titles fetched. 40 members
        // give 32 numbered lines and "... ..."; exactly 32 give no dots.
        for (int i = 0; i < n && i < 32; ++i) {
            const QString sTitle = _CDbTableOps::getDisplayTitle(*m_pDb, vMembers[i], nPos);
            // The title is filled in last, so a "%1" inside it is not taken for a placeholder.
            vLines << QStringLiteral("<div style='margin-left:0px; line-height:130%;'>%1. %2</div>")
                          .arg(i + 1)
                          .arg(_CHtmlUtils::encode(sTitle));
        }
        if (n > 32)
            vLines << QStringLiteral("... ...");
        // With white-space:pre the line breaks and runs of blanks in the titles survive in the
        // HTML.
        sTip = QStringLiteral("<div style='margin:6px; white-space:pre;'>") + sHead +
               vLines.join(QLatin1Char('\n')) + QStringLiteral("</div><hr>");
    }
    pItem->setToolTip(0, sTip);
    pItem->setIcon(0, commonIcons().m_icoListThread);
}

void QDbThreadsView::updateStatusMsg()
{
    QString sMsg = g_xOpt.msgOf(QStringLiteral("Info.Status.Threads"), QStringLiteral("Threads"));
    const QString sName = curThreadName();
    // A current thread "Trip" with three members gives "Trip: 3"; otherwise the general pane text
    // is sent.
    if (!sName.isEmpty() && m_pDb)
        sMsg = sName + QStringLiteral(": ") +
               QString::number(_CDbTableOps::listInfoItemsByThread(*m_pDb, sName).size());
    emit statusMsgChanged(sMsg);
}

void QDbThreadsView::focusInEvent(QFocusEvent* pEvent)
{
    // Calls QAbstractItemView directly, so a focus handler in the classes between is bypassed.
    QAbstractItemView::focusInEvent(pEvent);
    updateStatusMsg();
}

bool QDbThreadsView::seekToNextMatch(const QString& sFind, const _CFindOptions& xOptions)
{
    // Matching is done on nameOf(), so the count behind a name is not searched. The result is not
    // passed on: the method returns true with or without a match.
    panes_p::seekToNextMatch(this, &QDbThreadsView::nameOf, sFind, xOptions);
    return true;
}
