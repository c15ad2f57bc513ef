// The column header layout shared by the flat item lists (attachment list, tag result
// list, relation list, item link list): captions from one text, default widths, the saved
// widths, order and hidden columns restored when a list is built and written back when
// the user changes them, the header menu that shows and hides columns, and sorting that a
// header click turns on and a double-click turns off.
#pragma once

#include <QString>
#include <QStringList>

class QAction;
class QHeaderView;
class QTreeWidget;

class _CItemListHeader
{
public:
    // The caption text split at "|", empty parts kept.
    static QStringList captionsOf(const QString& sKey, const QString& sDefault);

    // Sets the column count to the captions and gives each section its caption.
    static void setCaptions(QTreeWidget& xTree, const QStringList& vCaptions);
    // Widths of every column but the last: the saved ones when their count equals the
    // count of the defaults, a saved value below 1 (or no number) replaced by its default.
    static void restoreWidths(QHeaderView& xHeader, const QString& sDefWidths, const QString& sSavedWidths);
    // Every column i below the number of widths gets width i, the last one included.
    static void applyWidths(QHeaderView& xHeader, const QString& sWidths);
    // For each visual place p from 0 the section named by entry p moves to p. Entries that
    // name no column, or name one again, are skipped.
    static void restoreOrder(QHeaderView& xHeader, const QString& sPositions);
    // Hides exactly the sections the list names; the first column always stays shown,
    // since the header menu could never show it again.
    static void restoreHidden(QHeaderView& xHeader, const QString& sHidden);

    // The texts written back: sizes by logical index, logical indexes in visual order, and
    // the hidden logical indexes in increasing order, each joined by ",".
    static QString widthsOf(const QHeaderView& xHeader);
    static QString positionsOf(const QHeaderView& xHeader);
    static QString hiddenOf(const QHeaderView& xHeader);

    // The header menu: one checkable entry per column from 1 on, checked while shown,
    // each triggering pReceiver's slot pszSlot (a SLOT() text). Runs at the cursor.
    static void execColumnsMenu(QTreeWidget& xTree, QObject* pReceiver, const char* pszSlot);
    // Flips the section named by the action's data; false for no action or a bad index.
    static bool toggleSection(QHeaderView& xHeader, const QAction* pAction);

    // A click on section i of an unsorted list sorts it by i ascending; true when it did.
    static bool sortOnClick(QTreeWidget& xTree, int i);
    // A double-click on a sorted list turns sorting off (the sections stay clickable);
    // true when it did.
    static bool unsortOnDoubleClick(QTreeWidget& xTree, int i);
};
