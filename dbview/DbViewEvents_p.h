// The database view's answers to what its panes and content editors report, kept apart
// from the view's commands: one object per view, made and owned by it, reached through
// QDbView::events() by the view's own files and tests only.
#pragma once

#include "editors/EditInterface.h"
#include "panes/CalendarPeriod.h"
#include "widgets/CalendarItem.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

class QDbView;
class QTreeWidgetItem;
using _TIconID = qint64;

// The handlers work on the view's panes and editors and emit the view's signals; every one
// skips a pane the view does not have.
class _CDbViewEvents : public QObject
{
    Q_OBJECT

public:
    // pView is the view that owns this object.
    explicit _CDbViewEvents(QDbView* pView);

    // ---- pane events (dbview/DbViewEventsPanes.cpp) ----
    // Shows a search hit (an item folder, or a file of one, and the phrase to highlight);
    // false for an empty, missing or trashed item.
    bool showSearchHit(const QString& sQsfPath, const QString& sPhrase);
    // The calendar entry a period dropped on the calendar or the tag results stands for.
    static _CCalendarItem calendarItemOfPeriod(const _CCalendarPeriod& xCP);
    // The label tree, the calendar and the threads show again what the tables hold of the
    // items, after items left them for the recycle bin or came back from it.
    void refreshItemRefPanes();

public slots:
    // Renames, moves, trashing and counts keep the other panes and the editors in step.
    void onInfoItemRenamed(const QString& sQsfPath, const QString& sNewName);
    void onTagResultRenamed(const QString& sQsfPath, const QString& sNewName);
    void onInfoItemTrashed(const QString& sQsfPath);
    void onInfoItemMoved(const QString& sFrom, const QString& sTo);
    void onInfoItemExpanded(const QString& sQsfPath);
    void onInfoItemCollapsed(const QString& sQsfPath);
    void onInfoItemIconChanged(const QString& sQsfPath, _TIconID nID);
    void onInfoItemsCountChanged(int nChange);
    void onInfoItemsCountSet(int nChange);
    void onLabelItemRenamed(const QString& sOldPath, const QString& sNewPath);
    void onLabelItemTrashed(const QString& sLabelPath);
    void onLabelItemMoved(const QString& sSrcPath, const QString& sNewPath);
    void onUnlabelDone(const QString& sLabel, const QString& sQsfPath);
    void onUnlinkDone(const QString& sSrc, const QString& sDst);
    void onUnsymlinkDone(const QString& sSrc, const QString& sDst);
    // Not connected: reached by name.
    void onTextFound(bool bFound);
    void onDragDropCalendarInfoItems(const QStringList& vQsfPath, const _CCalendarPeriod& xCP);
    // Context-menu requests, handed on to the main window as the view's signals.
    void onInfoItemContextMenuRequest(QTreeWidgetItem* pItem);
    void onLabelItemContextMenuRequest(QTreeWidgetItem* pItem);
    void onCalendarContextMenuRequest();
    void onSavedSearchContextMenuRequest();
    void onOverviewContextMenuRequest();
    void onRelationContextMenuRequest(int iType);
    void onInfoItemListContextMenuRequest();
    // Opening what a pane was asked to open.
    void onOpenLabelItem(const QString& sLabelPath);
    void onOpenThreadItem(const QString& sThreadName);
    void onCalendarSelectionChanged(const QList<_CCalendarPeriod>& vPeriods);
    void onOpenTagResultItem(const QString& sQsfPath);
    void onOpenItemLink(const QString& sQsfPath);
    void onOpenSymLink(const QString& sQsfPath);
    void onOpenCategory(const QString& sLabelPath);
    void onSearchForThreadAlias(const QString& sKeyword);

    // ---- editor events (dbview/DbViewEventsEditors.cpp) ----
public:
    // The thread text typed or chosen for a new thread mark, normalised: blanks collapsed,
    // full-width separators made ",", parts trimmed and joined by ", ".
    static QString normalizeThreadName(const QString& sThread);

public slots:
    void onEditorSetFocusBackTab();
    void onEditorHotkeyPressed(int nKey, const Qt::KeyboardModifiers& nModifiers);
    void onEditorContextMenuRequest(const QPoint& pt, const _CContextMenuData& xData);
    void onAboutToThread(QString& sThread, const QPoint& pt);

private:
    QString askNewThreadName();

    QDbView* const m_pView;
};
