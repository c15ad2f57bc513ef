// Sizing dialogs relative to the screen or the main window, common widths, selection
// commands of item views, and layout clean-up.
#pragma once

#include <QList>
#include <QSize>

class QLayout;
class QListWidget;
class QTableWidget;
class QTreeWidget;
class QWidget;

class _CGuiUtils
{
public:
    // Fractions of the reference area (the screen, or a large main window); 0 or less
    // takes the size hint's side; bAtLeastHint raises each side to the hint's. Neither side
    // goes beyond the screen's available area less a frame like the main window's.
    static QSize sizeOfWidget(const QWidget* pWidget, double dWidth, double dHeight, bool bAtLeastHint);
    static void resizeWidgetsToSameWidth(const QList<QWidget*>& vWidgets, bool bWidest);

    // Each returns whether anything was selected before; false for null.
    static bool deselectTree(QTreeWidget* pTree);
    static bool invertSelectTree(QTreeWidget* pTree);
    static bool deselectList(QListWidget* pList);
    static bool invertSelectList(QListWidget* pList);
    static bool deselectTable(QTableWidget* pTable);
    static bool invertSelectList(QTableWidget* pTable);

    // Removes the layout item (the widget stays alive and shown).
    static bool removeWidgetFromLayout(QLayout* pLayout, int nIndex);
    // Hides and deletes (later) every widget; with bRecursive sub-layouts are cleared first.
    static bool clearLayout(QLayout* pLayout, bool bRecursive);
    static int indexOfWidgetInLayout(QLayout* pLayout, QWidget* pWidget);
    // A new container "BlankArea" (child of pParent, no margins) holding the widget.
    static QWidget* blankOverlaid(QWidget* pWidget, QWidget* pParent);
};
