// The search results pane, its title bar and the results history.
#include "search/QDbSearchResPane.h"

#include "model/DbItem.h"
#include "model/DbItems.h"
#include "search/QSearchResList.h"
#include "search/SearchUtils_p.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "widgets/GuiUtils.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/QToolButtonTransparent.h"

#include <QAction>
#include <QDebug>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOption>
#include <QVBoxLayout>

#include <map>

namespace {

// Paints the widget's background through the style, so a style-sheet background shows.
void paintStyledBackground(QWidget* pWidget)
{
    // A plain QWidget subclass draws no style-sheet background by itself, so both paintEvent
    // overrides below come here. initFrom copies the state, palette and rectangle that the style
    // needs to pick the matching rule.
    QStyleOption xOpt;
    xOpt.initFrom(pWidget);
    QPainter xPainter(pWidget);
    pWidget->style()->drawPrimitive(QStyle::PE_Widget, &xOpt, &xPainter, pWidget);
}

} // namespace

// --- title bar ---

QSearchResTitleBar::QSearchResTitleBar(QWidget* pParent) : QWidget(pParent)
{
    m_pBtnHistory = new QToolButtonTransparent(this);
    m_pBtnHistory->setObjectName(QStringLiteral("QueryHistory"));
    m_pBtnHistory->setMinimumWidth(10);
    m_pBtnHistory->setAutoRaise(true);
    m_pBtnHistory->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_pBtnHistory->setPopupMode(QToolButton::MenuButtonPopup);
    m_pMenuHistory = new QMenu(this);
    m_pBtnHistory->setMenu(m_pMenuHistory);
    // The menu is filled at the moment it opens: the title bar holds no history and only passes
    // the menu on with prepareMenuResultsHistory, and the pane then clears it and adds the present
    // entries.
    connect(m_pMenuHistory, &QMenu::aboutToShow, this, &QSearchResTitleBar::onPrepareMenuResultsHistory);
    // In MenuButtonPopup mode the menu opens by itself only from the arrow part; a click on the
    // title text has to call showMenu.
    connect(m_pBtnHistory, &QToolButton::clicked, m_pBtnHistory, &QToolButton::showMenu);

    m_pBtnClose = new QToolButtonTransparent(this);
    m_pBtnClose->setObjectName(QStringLiteral("Close"));
    m_pBtnClose->setAutoRaise(true);
    m_pBtnClose->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(m_pBtnClose, &QToolButton::clicked, this, &QSearchResTitleBar::closePane);

    auto* pRow = new QHBoxLayout(this);
    pRow->setContentsMargins(0, 0, 0, 0);
    pRow->addWidget(m_pBtnHistory);
    pRow->addStretch();
    pRow->addWidget(m_pBtnClose);
    refreshInterface();
}

QString QSearchResTitleBar::title() const
{
    return m_pBtnHistory->text();
}

void QSearchResTitleBar::setTitle(const QString& sTitle)
{
    m_pBtnHistory->setText(sTitle);
}

bool QSearchResTitleBar::isLocked() const
{
    return !m_pBtnHistory->isEnabled();
}

void QSearchResTitleBar::setLocked(bool bLocked)
{
    m_pBtnHistory->setEnabled(!bLocked);
}

void QSearchResTitleBar::refreshInterface()
{
    m_pBtnClose->setIcon(commonIcons().m_icoClosePane);
}

void QSearchResTitleBar::onPrepareMenuResultsHistory()
{
    emit prepareMenuResultsHistory(m_pMenuHistory);
}

void QSearchResTitleBar::paintEvent(QPaintEvent*)
{
    paintStyledBackground(this);
}

// --- history entries ---

void QDbSearchResPane::_CHistoryItem::cleanUp()
{
    // Drops this entry's share of the hits. A copy of the entry taken before, as
    // onRevertToHistoryResults makes, keeps them alive until it goes.
    m_pResults.reset();
    m_sTxtToHilite.clear();
    m_sTitle.clear();
}

// --- pane ---

QDbSearchResPane::QDbSearchResPane(QWidget* pParent) : QWidget(pParent)
{
    m_pTitleBar = new QSearchResTitleBar(this);
    m_pTitleBar->setObjectName(QStringLiteral("SearchResTitleBar"));
    m_pList = new QSearchResList(this);
    m_pList->setObjectName(QStringLiteral("SearchResList"));
    auto* pCol = new QVBoxLayout(this);
    pCol->setSpacing(0);
    pCol->setContentsMargins(0, 0, 0, 0);
    pCol->addWidget(m_pTitleBar);
    pCol->addWidget(m_pList);
    setFocusPolicy(Qt::WheelFocus);

    connect(m_pTitleBar, &QSearchResTitleBar::prepareMenuResultsHistory, this,
            &QDbSearchResPane::onPrepareMenuResultsHistory);
    // Goes through the pane's own setVisible, so that closing also emits visibilityChanged and
    // stores the option.
    connect(m_pTitleBar, &QSearchResTitleBar::closePane, this, [this] { setVisible(false); });
    m_pList->setDragDropEnabled(true);
    connect(m_pList, &QSearchResList::triggerSearchResultItem, this,
            &QDbSearchResPane::onTriggerSearchResultItem);
    connect(m_pList, &QSearchResList::dragDropSearch, this, &QDbSearchResPane::onDragDropSearch);
    connect(m_pList, &QTreeWidgetEx::itemContextMenuRequest, this,
            &QDbSearchResPane::onSearchResContextMenuRequest);
    connect(m_pList, &QSearchResList::statusMsgChanged, this, &QDbSearchResPane::onStatusMsgChanged);
}

QDbSearchResPane::~QDbSearchResPane()
{
    // clearHistory refuses while an update is open, so the flag is lowered first; the entries are
    // then released even when the pane is destroyed in the middle of a listing.
    m_bUpdating = false;
    clearHistory();
}

bool QDbSearchResPane::beginUpdate(const QString& sTitle, bool bClear)
{
    if (m_bUpdating) {
        qWarning() << "Redundant requests to begin updating the serach results list.";
        return false;
    }
    m_pTitleBar->setLocked(true);
    if (bClear)
        clearList();
    // The title goes in without a count because endUpdate takes it from the title bar again, both
    // for the final caption and as part of the key of the history entry.
    updateResultsPaneTitle(sTitle, false);
    m_bUpdating = true;
    return true;
}

int QDbSearchResPane::listOut(const _CDbItem* pDb, const _CQueryResults& vResults,
                              _CProgressIndicator* pProgress)
{
    if (!m_bUpdating || !pDb || vResults.empty())
        return 0;
    return m_pList->listOut(pDb, vResults, pProgress);
}

int QDbSearchResPane::listOut(const std::vector<_CQueryResult2>& vResults, _CProgressIndicator* pProgress)
{
    if (vResults.empty() || !m_bUpdating)
        return 0;
    if (pProgress)
        (void)pProgress->stepIt(QStringLiteral("Listing"), true, 1);
    std::map<QString, _CQueryResults> mByDb;
    // The hits of one database come together here whatever their order in vResults: hits of
    // databases b, a, b make two groups, listed as a and then b.
    for (const _CQueryResult2& x : vResults)
        mByDb[x.m_sDbPath](_CQueryResult(x.m_sItemPath, x.m_sEntryName));
    int n = 0;
    for (const auto& x : mByDb) {
        const _CDbItem* pDb = openDbOf(x.first);
        if (pDb && !x.second.empty() && m_bUpdating)
            n += m_pList->listOut(pDb, x.second, pProgress);
    }
    return n;
}

int QDbSearchResPane::endUpdate(const QString& sTxtToHilite, bool bAddToHistory)
{
    const int nCount = m_pList->getCount(false);
    if (!m_bUpdating) {
        qWarning() << "Redundant requests to end updating the serach results list.";
        return nCount;
    }
    static const QRegularExpression s_reSpace(QStringLiteral("[\\s]+"));
    // Trimmed first, so that no empty word stands at either end: "  red  apple " becomes
    // "red|apple". A text already joined this way has no white space left and comes through
    // unchanged, which a return to a history entry relies on.
    const QString sHilite = sTxtToHilite.trimmed().replace(s_reSpace, QStringLiteral("|"));
    QString sTitle = m_pTitleBar->title().trimmed();
    if (sTitle.isEmpty())
        sTitle = QStringLiteral("Untitled");
    updateResultsPaneTitle(sTitle, true);
    if (bAddToHistory) {
        // An entry with the same title and the same highlight text is a repeat: the old one goes
        // and the new one enters at the front with fresh hits. Each insertion passes through here,
        // so at most one can match, and the loop has to stop after the erase because the iterator
        // is then invalid.
        for (auto it = m_vHistory.begin(); it != m_vHistory.end(); ++it) {
            if (it->m_sTitle == sTitle && it->m_sTxtToHilite == sHilite) {
                it->cleanUp();
                m_vHistory.erase(it);
                break;
            }
        }
        // Makes room for one: with a limit of 3 and 3 entries, the last is dropped and the
        // insertion brings the number back to 3. With a limit of 0 the loop empties the history
        // and the new entry still goes in.
        while (!m_vHistory.empty() && int(m_vHistory.size()) >= g_xOpt.m_nResultsHistoryMaxNum) {
            m_vHistory.back().cleanUp();
            m_vHistory.pop_back();
        }
        auto pResults = std::make_shared<std::vector<_CQueryResult2>>();
        // The entry keeps the rows that were really listed, of all databases (null pointer), not
        // what the search delivered: hits whose entry was gone are not in it.
        m_pList->getSearchResults(nullptr, *pResults);
        m_vHistory.insert(m_vHistory.begin(), _CHistoryItem{sTitle, sHilite, pResults});
        m_nCurHistory = 0;
    }
    m_bUpdating = false;
    m_pList->setHighlightText(sHilite);
    m_pTitleBar->setLocked(false);
    return nCount;
}

void QDbSearchResPane::updateResultsPaneTitle(const QString& sTitle, bool bWithCount)
{
    QString s = sTitle.trimmed();
    if (s.isEmpty())
        s = searchMsg("Info.Results.Caption", "Search Results");
    if (bWithCount) {
        const int n = m_pList->getCount(false);
        // With the English texts, 3 hits under the title "apples" read "3 result(s) - apples".
        // Database rows are not counted, so a list that holds only those says "No matches found".
        const QString sPrefix = m_pList->topLevelItemCount() == 0 || n == 0
                                    ? searchMsg("Info.Results.None", "No matches found")
                                    : searchMsg("Info.Results.Found", "%nFound% result(s)")
                                          .replace(QStringLiteral("%nFound%"), QString::number(n));
        s = sPrefix + QStringLiteral(" - ") + s;
    }
    m_pTitleBar->setTitle(s);
}

QString QDbSearchResPane::txtToHilite() const
{
    // The index is -1 until an entry is made, and the history may have been emptied since it was
    // set, hence the check against the present size.
    return m_nCurHistory >= 0 && m_nCurHistory < int(m_vHistory.size())
               ? m_vHistory[size_t(m_nCurHistory)].m_sTxtToHilite
               : QString();
}

int QDbSearchResPane::refreshResultItems(const QString& sDbFile, const QStringList& vQsfPath)
{
    const _CDbItem* pDb = openDbOf(sDbFile);
    return pDb ? m_pList->refreshResultItems(pDb, vQsfPath) : 0;
}

void QDbSearchResPane::selectAll()
{
    m_pList->selectAll();
}

void QDbSearchResPane::invertSelection()
{
    _CGuiUtils::invertSelectTree(m_pList);
}

void QDbSearchResPane::deselect()
{
    _CGuiUtils::deselectTree(m_pList);
}

int QDbSearchResPane::getCount(bool bInclDbItems) const
{
    return m_pList->getCount(bInclDbItems);
}

int QDbSearchResPane::getSelCount() const
{
    return m_pList->selectedItems().size();
}

bool QDbSearchResPane::getCurrentSearchResult(_CQueryResult2& xOut) const
{
    return m_pList->getCurrentSearchResult(xOut);
}

int QDbSearchResPane::getSelectedSearchResults(std::vector<_CQueryResult2>& vOut) const
{
    return m_pList->getSelectedSearchResults(vOut);
}

int QDbSearchResPane::getSearchResults(const _CDbItem* pDb, std::vector<_CQueryResult2>& vOut) const
{
    return m_pList->getSearchResults(pDb, vOut);
}

bool QDbSearchResPane::hasFocus() const
{
    return m_pList->hasFocus();
}

void QDbSearchResPane::clearList()
{
    m_pList->clear();
    updateResultsPaneTitle(QString(), false);
}

void QDbSearchResPane::clearResults()
{
    // Listing pumps events: the rows being listed must not go away under it.
    if (m_bUpdating) {
        qWarning() << "Results not cleared: the list is being updated.";
        return;
    }
    clearList();
}

void QDbSearchResPane::clearHistory()
{
    if (m_bUpdating) {
        qWarning() << "History not cleared: the list is being updated.";
        return;
    }
    for (_CHistoryItem& x : m_vHistory)
        x.cleanUp();
    m_vHistory.clear();
}

void QDbSearchResPane::setVisible(bool bVisible)
{
    QWidget::setVisible(bVisible);
    emit visibilityChanged(bVisible);
    g_xOpt.m_bViewSearchResPaneVisible = bVisible;
}

void QDbSearchResPane::paintEvent(QPaintEvent*)
{
    paintStyledBackground(this);
}

void QDbSearchResPane::onDragDropSearch(_TQueryID nID, const QString& sDbFile)
{
    // A dropped search is ignored during an update: running it would need a beginUpdate of its
    // own, which is refused while this one is open.
    if (!m_bUpdating)
        emit dragDropSearch(nID, sDbFile);
}

void QDbSearchResPane::onTriggerSearchResultItem(const _CQueryResult2& xResult)
{
    emit triggerSearchResultItem(xResult);
}

void QDbSearchResPane::onSearchResContextMenuRequest()
{
    emit searchResContextMenuRequest();
}

void QDbSearchResPane::onStatusMsgChanged(const QString& sText)
{
    emit statusMsgChanged(sText);
}

void QDbSearchResPane::onPrepareMenuResultsHistory(QMenu* pMenu)
{
    if (!pMenu)
        return;
    pMenu->clear();
    for (int k = 0; k < int(m_vHistory.size()); ++k) {
        const _CHistoryItem& x = m_vHistory[size_t(k)];
        if (x.isEmpty())
            continue;
        if (k >= g_xOpt.m_nResultsHistoryMaxNum)
            break;
        // An ampersand in a menu text marks a shortcut letter, so it is doubled: a first entry
        // titled "R&D" is passed as "1. R&&D" and appears as "1. R&D".
        QAction* p = pMenu->addAction(QString::number(k + 1) + QStringLiteral(". ") +
                                      QString(x.m_sTitle).replace(QLatin1Char('&'), QStringLiteral("&&")));
        p->setCheckable(true);
        // The action carries the index into m_vHistory, not the entry. That holds because the menu
        // is cleared and filled again each time it is about to show.
        p->setData(k);
        p->setChecked(k == m_nCurHistory);
        connect(p, &QAction::triggered, this, &QDbSearchResPane::onRevertToHistoryResults);
    }
    if (pMenu->isEmpty())
        pMenu->addAction(m_pTitleBar->title());
}

void QDbSearchResPane::onRevertToHistoryResults()
{
    const auto* pAction = qobject_cast<QAction*>(sender());
    if (!pAction)
        return;
    const int k = pAction->data().toInt();
    if (k < 0 || k >= int(m_vHistory.size()))
        return;
    m_nCurHistory = k;
    // Copies: the entry itself may move while listing lets events run.
    const _CHistoryItem x = m_vHistory[size_t(k)];
    if (!x.m_pResults || !beginUpdate(x.m_sTitle, true))
        return;
    {
        // The inner block ends the progress indicator's life before endUpdate sets the final title
        // and unlocks the title bar.
        _CProgressIndicator xProgress(QStringLiteral("List results"), long(x.m_pResults->size()));
        listOut(*x.m_pResults, &xProgress);
    }
    // The hits come from the history already, so no entry is added. A hit whose entry has gone
    // since is left out of the list but stays in the stored set.
    endUpdate(x.m_sTxtToHilite, false);
}
