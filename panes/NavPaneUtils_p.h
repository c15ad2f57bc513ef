// Small helpers shared by the navigation panes (outline, labels, calendars, threads).
#pragma once

#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QString>

#include <functional>

class QAction;
class QWidget;
class QTreeView;
class QTreeWidgetEx;
class QTreeWidgetItem;
class _CFindOptions;

namespace panes_p {
// Sets a flag for the life of the guard and puts its earlier value back afterwards.
class _CFlagGuard
{
public:
    _CFlagGuard(bool& bFlag, bool bValue) : m_bFlag(bFlag), m_bSaved(bFlag) { m_bFlag = bValue; }
    ~_CFlagGuard() { m_bFlag = m_bSaved; }
    _CFlagGuard(const _CFlagGuard&) = delete;
    _CFlagGuard& operator=(const _CFlagGuard&) = delete;

private:
    bool& m_bFlag;
    bool m_bSaved;
};

// The name shown for a label or item without one.
inline const QString& untitledName()
{
    static const QString s = QStringLiteral("....");
    return s;
}

// The look every navigation tree shares: wheel focus, no animation or alternating rows,
// no edit triggers, scroll bars as needed, per-item vertical and per-pixel horizontal
// scrolling, whole-row selection, no frame, a custom context menu.
void setUpPaneTree(QTreeView* pTree);

// A popup command of the action table, named by its key (tests and menus find it by name).
QAction* popupAction(QWidget* pOwner, const char* pszKey, const char* pszText);

// Icon edge of list rows: "App.UI.IconSize.ListItem" times the zoom, truncated.
int listIconEdge();

// Find-next over a tree in pre-order (collapsed branches included) from the current row, or
// from the first (last) row without one; that start row is never tested and the walk does
// not wrap. The first row whose non-empty name matches becomes current; a beep when the
// current row did not change.
void seekToNextMatch(QTreeWidgetEx* pTree, const std::function<QString(QTreeWidgetItem*)>& fnName,
                     const QString& sPhrase, const _CFindOptions& xOptions);

// A pop-up that makes its controls when first needed (prepared, shown or asked for): its
// const accessors see it made, so the first of them makes it (fnMake, while bMade is false).
// Making children changes the widget, not what the accessors answer: hence the cast.
template <class TMenu> TMenu* madeOnFirstNeed(const TMenu* pMenu, bool bMade, void (TMenu::*fnMake)())
{
    auto* p = const_cast<TMenu*>(pMenu);
    if (!bMade)
        (p->*fnMake)();
    return p;
}
} // namespace panes_p
