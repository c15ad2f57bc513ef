// The two records of opened items (the back/forward list and the visited list of the
// History menu), walking back and forward, their menus, and the recent-database entry.
#include "dbview/QDbView.h"

#include "core/LocalFile.h"
#include "model/DbItem.h"
#include "panes/QDbOutlineView.h"
#include "settings/AppSettings.h"
#include "settings/MruDbEntry.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QTabWidgetEx.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>

#include <algorithm>

// Keeps two separate records of opened items and builds menus from them. recordOpening feeds both:
// the back/forward list, walked by a position index, and the visited list, newest first and
// without repeats. Back and forward menu entries carry a step relative to that index, History
// entries carry a path, and the two slots read these from the triggering action. The visited list
// and the pane layout also go into the recent-database entry.
void QDbView::_CNavHistoryEntries::add(const QString& sPath)
{
    // Trailing slashes and backslashes are cut before comparing, so "/a/b/" and "/a/b" count as
    // one item.
    static const QRegularExpression s_re(QStringLiteral("[\\/\\\\]+$"));
    QString s = sPath;
    s.remove(s_re);
    // An item visited again moves to the front: adding C to A, B, C gives C, A, B.
    m_vEntries.erase(std::remove(m_vEntries.begin(), m_vEntries.end(), s), m_vEntries.end());
    m_vEntries.insert(m_vEntries.begin(), s);
}

void QDbView::getHistoryItems(std::vector<QString>& v) const
{
    v = m_xHistory.m_vEntries;
}

// Takes the list as it is, without the trimming and duplicate removal of add(), so it should come
// in the form getHistoryItems returns, newest first.
void QDbView::setHistoryItems(const std::vector<QString>& v)
{
    m_xHistory.m_vEntries = v;
}

void QDbView::recordOpening(const QString& sCurrentPath, const QString& sPreviousPath)
{
    if (m_bRecordGoBackForward) {
        // Opening an item after going back drops the forward part: with A, B, C, D at position 1,
        // opening X leaves A, B, X at position 2.
        if (m_nGoBackForwardPos >= 0 && m_nGoBackForwardPos + 1 < int(m_vGoBackForward.size()))
            m_vGoBackForward.resize(size_t(m_nGoBackForwardPos) + 1);
        if (m_vGoBackForward.empty() || m_vGoBackForward.back() != sCurrentPath)
            m_vGoBackForward.push_back(sCurrentPath);
        m_nGoBackForwardPos = int(m_vGoBackForward.size()) - 1;
    }
    // The visited list gets the item being left, not the one opened, and does so even while
    // back/forward recording is off.
    if (!sPreviousPath.isEmpty())
        m_xHistory.add(sPreviousPath);
}

bool QDbView::goBackForward(int nStep)
{
    if (nStep == 0 || m_nGoBackForwardPos < 0)
        return false;
    const int n = m_nGoBackForwardPos + nStep;
    if (n < 0 || n >= int(m_vGoBackForward.size()))
        return false;
    // Recording is off during the jump, because an opening recorded then would cut off the forward
    // entries. The earlier value is put back rather than a plain true.
    const bool bKept = m_bRecordGoBackForward;
    m_bRecordGoBackForward = false;
    const bool bOk = setCurInfoItem(m_vGoBackForward[size_t(n)], QString(), true);
    m_bRecordGoBackForward = bKept;
    // The position moves even if the item did not open, so the next step continues from there.
    m_nGoBackForwardPos = n;
    return bOk;
}

void QDbView::onGoBackForward()
{
    auto* pAct = qobject_cast<QAction*>(sender());
    if (!pAct)
        return;
    // The step counts from the position at the time the menu was built, so a menu must be filled
    // anew after each move. Missing data reads as 0 and is ignored.
    const int nStep = pAct->data().toInt();
    if (nStep != 0)
        goBackForward(nStep);
}

void QDbView::onGoHistoryItem()
{
    auto* pAct = qobject_cast<QAction*>(sender());
    if (!pAct)
        return;
    const QString sPath = pAct->data().toString();
    if (!sPath.isEmpty())
        setCurInfoItem(sPath, QString(), false);
}

namespace {
QString menuText(const QString& sTitle)
{
    QString s = sTitle;
    // Qt takes a single "&" in a menu text as a shortcut mark; "R&D" must be passed as "R&&D" to
    // show correctly.
    return s.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
} // namespace

int QDbView::prepareMenuGoBackForward(QMenu* pMenu, bool bForward)
{
    if (!pMenu)
        return 0;
    const int nMax = g_xOpt.m_nMRUInfoItemsGoBackMenuMaxLen;
    const int nSize = int(m_vGoBackForward.size());
    int nAdded = 0;
    // True only if there is at least one entry in the wanted direction, which also keeps the loop
    // from indexing with a position of -1.
    const bool bRun = nMax > 0 && (bForward ? (m_nGoBackForwardPos >= 0 && m_nGoBackForwardPos + 1 < nSize)
                                            : (m_nGoBackForwardPos > 0 && m_nGoBackForwardPos < nSize));
    const QString sHint =
        g_xOpt.msgOf(QStringLiteral("Info.Hint.OpenHistoryItem"), QStringLiteral("Open info item"));
    for (int i = bForward ? m_nGoBackForwardPos + 1 : m_nGoBackForwardPos - 1;
         bRun && nAdded < nMax && (bForward ? i < nSize : i >= 0); i += bForward ? 1 : -1) {
        const QString& sPath = m_vGoBackForward[size_t(i)];
        // Paths that are no longer folders in the database are passed over and do not use up the
        // menu's limit.
        if (!m_pDb || !m_pDb->isFolder(sPath))
            continue;
        QString sTitle = m_pOutlineView ? m_pOutlineView->titleOf(sPath) : QString();
        if (sTitle.isEmpty())
            sTitle = QStringLiteral("....");
        // Cut before menuText doubles the ampersands, so that a pair is never split.
        sTitle = sTitle.left(100);
        QAction* pAct =
            pMenu->addAction(m_pDb->getItemIconSmart(sPath, true, g_xOpt.m_bNavOutlineIndicateNewItems, true),
                             menuText(sTitle));
        pAct->setStatusTip(sHint + QStringLiteral(": ") + sTitle);
        // At position 4, the entry at index 2 carries -2.
        pAct->setData(i - m_nGoBackForwardPos);
        connect(pAct, &QAction::triggered, this, &QDbView::onGoBackForward);
        ++nAdded;
    }
    if (nAdded == 0) {
        // The disabled placeholder is not counted, so the result is still 0.
        QAction* pAct =
            pMenu->addAction(g_xOpt.msgOf(QStringLiteral("Menu.Action.Empty"), QStringLiteral("( Empty )")));
        pAct->setEnabled(false);
    }
    return nAdded;
}

int QDbView::prepareMenuGoBack(QMenu* pMenu)
{
    return prepareMenuGoBackForward(pMenu, false);
}

int QDbView::prepareMenuGoForward(QMenu* pMenu)
{
    return prepareMenuGoBackForward(pMenu, true);
}

int QDbView::prepareMenuHistory(QMenu* pMenu)
{
    if (!pMenu || m_xHistory.m_vEntries.empty())
        return 0;
    pMenu->addSeparator();
    const int nMax = g_xOpt.m_nMRUInfoItemsHistoryMenuMaxLen;
    const QString sHint =
        g_xOpt.msgOf(QStringLiteral("Info.Hint.OpenHistoryItem"), QStringLiteral("Open info item"));
    int nAdded = 0;
    for (const QString& sPath : m_xHistory.m_vEntries) {
        if (nAdded >= nMax)
            break;
        if (!m_pDb || !m_pDb->isFolder(sPath))
            continue;
        const QString sTitle = m_pDb->getHint(sPath, QStringLiteral("...."));
        QAction* pAct =
            pMenu->addAction(m_pDb->getItemIconSmart(sPath, true, g_xOpt.m_bNavOutlineIndicateNewItems, true),
                             menuText(sTitle));
        pAct->setStatusTip(sHint + QStringLiteral(": ") + sTitle);
        pAct->setData(sPath);
        connect(pAct, &QAction::triggered, this, &QDbView::onGoHistoryItem);
        ++nAdded;
    }
    return nAdded;
}

// ---- recent-database entry ----

void QDbView::fillMruEntry(_CMruDbEntry& xEntry) const
{
    xEntry.m_sDbFilePath = _CLocalFile::qualifyFilePath(dbFile(), QLatin1Char('/'));
    xEntry.m_sLastQsfPath = m_pOutlineView ? m_pOutlineView->curPath() : QString();
    xEntry.m_bReadonly = false;
    xEntry.m_nNavTabPos = curNavTab();
    // Without a main window of some width the stored sizes in xEntry stay as they came; the same
    // holds for each pane whose sizes are not known.
    if (QMainWndBase::s_pMainWnd && QMainWndBase::s_pMainWnd->width() > 0) {
        if (!m_vMovedSizesOneList.isEmpty())
            xEntry.m_nOutlineViewWidth = m_vMovedSizesOneList.first();
        if (m_vMovedSizesTwoLists.size() >= 2) {
            xEntry.m_nLabelTreeViewWidth = m_vMovedSizesTwoLists.at(0);
            xEntry.m_nInfoItemListWidth = m_vMovedSizesTwoLists.at(1);
        }
        if (QSplitter* pContent = contentSplitter()) {
            const QList<int> v = pContent->sizes();
            if (v.size() >= 2)
                xEntry.m_nRelationPaneWidth = v.at(1);
        }
    }
    // A negative setting counts as 0, which stores no visited items.
    const int nMax = std::max(0, g_xOpt.m_nMRUInfoItemsCacheListMaxLen);
    // The entry may arrive with the list stored earlier, which would otherwise be added to.
    xEntry.m_vVisited.clear();
    for (size_t i = 0; i < m_xHistory.m_vEntries.size() && int(i) < nMax; ++i)
        xEntry.m_vVisited << m_xHistory.m_vEntries[i];
}

void QDbView::addToMruList() const
{
    if (!m_pNavTabs)
        return;
    // The stored entry is read first, so that values fillMruEntry does not set survive the
    // rewrite.
    _CMruDbEntry xEntry;
    (void)g_xOpt.getRecentDbInfo(dbFile(), xEntry);
    fillMruEntry(xEntry);
    g_xOpt.recordRecentDb(xEntry);
}
