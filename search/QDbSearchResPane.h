// The search results pane: a title bar with the results history menu and a close button
// above the results list. The main window brackets every search and re-listing with
// beginUpdate and endUpdate and hands the pane each database's results in between.
#pragma once

#include "core/PredCollectors.h"
#include "search/QueryResult.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class QMenu;
class QSearchResList;
class QToolButtonTransparent;
class _CDbItem;
class _CProgressIndicator;

class QSearchResTitleBar : public QWidget
{
    Q_OBJECT

public:
    explicit QSearchResTitleBar(QWidget* pParent = nullptr);

    QString title() const;
    void setTitle(const QString& sTitle);
    // Locked: the history button (and so its menu) is disabled.
    bool isLocked() const;
    void setLocked(bool bLocked);
    void refreshInterface();

    QToolButtonTransparent* historyButton() const { return m_pBtnHistory; }
    QMenu* historyMenu() const { return m_pMenuHistory; }
    QToolButtonTransparent* closeButton() const { return m_pBtnClose; }

signals:
    void prepareMenuResultsHistory(QMenu* pMenu);
    void restoreDock();
    void closePane();

public slots:
    void onPrepareMenuResultsHistory();

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QToolButtonTransparent* m_pBtnHistory = nullptr;
    QMenu* m_pMenuHistory = nullptr;
    QToolButtonTransparent* m_pBtnClose = nullptr;
};

class QDbSearchResPane : public QWidget
{
    Q_OBJECT

public:
    // One result set of the history. The pane owns the hits.
    struct _CHistoryItem
    {
        QString m_sTitle;       // the pane title without the count
        QString m_sTxtToHilite; // the words to highlight, joined by "|"
        std::shared_ptr<const std::vector<_CQueryResult2>> m_pResults; // may be null

        bool isEmpty() const { return m_sTitle.isEmpty() && (!m_pResults || m_pResults->empty()); }
        // Releases the hits and empties both texts.
        void cleanUp();
    };

    explicit QDbSearchResPane(QWidget* pParent = nullptr);
    ~QDbSearchResPane() override;

    // Opens an update: false, with "Redundant requests to begin updating the serach results
    // list." logged, while one is open. The history menu stays closed until endUpdate.
    bool beginUpdate(const QString& sTitle, bool bClear);
    // Listing happens only while an update is open (0 otherwise).
    int listOut(const _CDbItem* pDb, const _CQueryResults& vResults, _CProgressIndicator* pProgress);
    // Hits of any databases, grouped by database path (in path order, duplicates within a
    // database once); databases that are not open are left out. The rows added.
    int listOut(const std::vector<_CQueryResult2>& vResults, _CProgressIndicator* pProgress);
    // Closes the update: the highlight text (white-space runs become "|"), the title with
    // the count and, with bAddToHistory, a history entry of the hits now listed (a repeat of
    // an entry replaces it at the front; at most "Results.History.MaxNum", at least one).
    // The number of result rows.
    int endUpdate(const QString& sTxtToHilite, bool bAddToHistory);
    void updateResultsPaneTitle(const QString& sTitle, bool bWithCount);
    QString txtToHilite() const;
    int refreshResultItems(const QString& sDbFile, const QStringList& vQsfPath);

    void selectAll();
    void invertSelection();
    void deselect();
    int getCount(bool bInclDbItems) const;
    int getSelCount() const;
    bool getCurrentSearchResult(_CQueryResult2& xOut) const;
    int getSelectedSearchResults(std::vector<_CQueryResult2>& vOut) const;
    int getSearchResults(const _CDbItem* pDb, std::vector<_CQueryResult2>& vOut) const;
    bool hasFocus() const;
    // Empties the list (the history stays). Refused, with a warning, during an update
    // other than by beginUpdate itself.
    void clearResults();
    // Releases every history entry; refused, with a warning, during an update.
    void clearHistory();
    void setVisible(bool bVisible) override;

    bool isUpdating() const { return m_bUpdating; }
    int currentHistoryIndex() const { return m_nCurHistory; }
    const std::vector<_CHistoryItem>& history() const { return m_vHistory; }
    QSearchResTitleBar* titleBar() const { return m_pTitleBar; }
    QSearchResList* list() const { return m_pList; }

signals:
    void dragDropSearch(_TQueryID nID, const QString& sDbFile);
    void triggerSearchResultItem(const _CQueryResult2& xResult);
    void searchResContextMenuRequest();
    void statusMsgChanged(const QString& sText);
    void visibilityChanged(bool bVisible);

public slots:
    void onDragDropSearch(_TQueryID nID, const QString& sDbFile);
    void onTriggerSearchResultItem(const _CQueryResult2& xResult);
    void onSearchResContextMenuRequest();
    void onStatusMsgChanged(const QString& sText);
    void onPrepareMenuResultsHistory(QMenu* pMenu);
    void onRevertToHistoryResults();

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    void clearList();

    std::vector<_CHistoryItem> m_vHistory; // newest first
    int m_nCurHistory = -1;
    QSearchResTitleBar* m_pTitleBar = nullptr;
    QSearchResList* m_pList = nullptr;
    bool m_bUpdating = false;
};
