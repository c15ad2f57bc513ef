// Restoring, saving and toggling the column layout of the item lists.
#include "panes/ItemListHeader.h"

#include "settings/AppSettings.h"
#include "widgets/UiChoices.h"

#include <QAction>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QSet>
#include <QTreeWidget>

namespace {
// An empty text gives one empty entry, not an empty list. sectionOf makes -1 of it, and toInt
// makes 0.
QStringList splitList(const QString& s)
{
    return s.split(QLatin1Char(','));
}

// The logical index an entry names, or -1 when it names no column of the header.
int sectionOf(const QHeaderView& xHeader, const QString& sEntry)
{
    bool bOk = false;
    const int n = sEntry.toInt(&bOk);
    // Comparing with the number written back admits only the form that joined() writes: "01" reads
    // as 1, but "1" is not "01", so the result is -1.
    return (bOk && n >= 0 && n < xHeader.count() && sEntry == QString::number(n)) ? n : -1;
}

QString joined(const QList<int>& v)
{
    QStringList vTexts;
    for (int n : v)
        vTexts << QString::number(n);
    return vTexts.join(QLatin1Char(','));
}
} // namespace

QStringList _CItemListHeader::captionsOf(const QString& sKey, const QString& sDefault)
{
    return g_xOpt.msgOf(sKey, sDefault).split(QLatin1Char('|'));
}

void _CItemListHeader::setCaptions(QTreeWidget& xTree, const QStringList& vCaptions)
{
    xTree.setColumnCount(vCaptions.size());
    xTree.setHeaderLabels(vCaptions);
}

void _CItemListHeader::restoreWidths(QHeaderView& xHeader, const QString& sDefWidths,
                                     const QString& sSavedWidths)
{
    const QStringList vDefaults = splitList(sDefWidths);
    QStringList vWidths = splitList(sSavedWidths);
    // Saved widths of another count belong to another set of columns, so they are dropped as a
    // whole. After this both lists have the same size, which lets the loop index the defaults by
    // i.
    if (vWidths.size() != vDefaults.size())
        vWidths = vDefaults;
    // With the defaults "200,80,60" only sections 0 and 1 are resized.
    for (int i = 0; i < xHeader.count() && i < vWidths.size() - 1; ++i) {
        int n = vWidths.at(i).toInt();
        if (n < 1)
            n = vDefaults.at(i).toInt();
        // A section whose default is no positive number either keeps the width it has.
        if (n > 0)
            xHeader.resizeSection(i, n);
    }
}

void _CItemListHeader::applyWidths(QHeaderView& xHeader, const QString& sWidths)
{
    const QStringList v = splitList(sWidths);
    // The counts need not match here: the shorter one ends the loop, and further columns keep
    // their widths.
    for (int i = 0; i < xHeader.count() && i < v.size(); ++i)
        xHeader.resizeSection(i, v.at(i).toInt());
}

void _CItemListHeader::restoreOrder(QHeaderView& xHeader, const QString& sPositions)
{
    const QStringList v = splitList(sPositions);
    QSet<int> vPlaced;
    for (int p = 0; p < v.size() && p < xHeader.count(); ++p) {
        const int nLogical = sectionOf(xHeader, v.at(p));
        if (nLogical < 0 || vPlaced.contains(nLogical))
            continue;
        vPlaced.insert(nLogical);
        // Each move shifts other sections, so the present visual index is asked for every time.
        // Places fill from the left, so a later move does not disturb those already filled: with
        // three columns, "2,0,1" moves section 2 to the front, and 0 and 1 are then in place.
        xHeader.moveSection(xHeader.visualIndex(nLogical), p);
    }
}

void _CItemListHeader::restoreHidden(QHeaderView& xHeader, const QString& sHidden)
{
    QSet<int> vHidden;
    for (const QString& s : splitList(sHidden)) {
        const int n = sectionOf(xHeader, s);
        // This shuts out both the first column and the -1 of a bad entry.
        if (n > 0)
            vHidden.insert(n);
    }
    // Every section is set, not only the listed ones, so one hidden before is shown again when the
    // list does not name it.
    for (int i = 0; i < xHeader.count(); ++i)
        xHeader.setSectionHidden(i, vHidden.contains(i));
}

QString _CItemListHeader::widthsOf(const QHeaderView& xHeader)
{
    QList<int> v;
    // A hidden section has size 0, which restoreWidths later replaces by the default.
    for (int i = 0; i < xHeader.count(); ++i)
        v << xHeader.sectionSize(i);
    return joined(v);
}

QString _CItemListHeader::positionsOf(const QHeaderView& xHeader)
{
    QList<int> v;
    for (int p = 0; p < xHeader.count(); ++p)
        v << xHeader.logicalIndex(p);
    return joined(v);
}

QString _CItemListHeader::hiddenOf(const QHeaderView& xHeader)
{
    QList<int> v;
    for (int i = 0; i < xHeader.count(); ++i) {
        if (xHeader.isSectionHidden(i))
            v << i;
    }
    return joined(v);
}

void _CItemListHeader::execColumnsMenu(QTreeWidget& xTree, QObject* pReceiver, const char* pszSlot)
{
    QMenu xMenu(&xTree);
    const QTreeWidgetItem* pCaptions = xTree.headerItem();
    for (int i = 1; i < xTree.columnCount(); ++i) {
        QAction* pAct = xMenu.addAction(pCaptions ? pCaptions->text(i) : QString());
        pAct->setCheckable(true);
        // toggleSection reads this logical index back from the action, so it must stay the column
        // number even when the columns were moved.
        pAct->setData(i);
        pAct->setChecked(!xTree.header()->isSectionHidden(i));
        QObject::connect(pAct, SIGNAL(triggered(bool)), pReceiver, pszSlot);
    }
    _CUiChoices::execMenu(&xMenu, QCursor::pos());
}

bool _CItemListHeader::toggleSection(QHeaderView& xHeader, const QAction* pAction)
{
    if (!pAction)
        return false;
    bool bOk = false;
    const int n = pAction->data().toInt(&bOk);
    // An action without data fails the conversion; without bOk its 0 would pass for the first
    // column.
    if (!bOk || n < 0 || n >= xHeader.count())
        return false;
    xHeader.setSectionHidden(n, !xHeader.isSectionHidden(n));
    return true;
}

bool _CItemListHeader::sortOnClick(QTreeWidget& xTree, int i)
{
    if (i < 0 || xTree.isSortingEnabled())
        return false;
    xTree.setSortingEnabled(true);
    // Turning sorting on already sorts by the header's current indicator, so the wanted column is
    // set after it.
    xTree.sortByColumn(i, Qt::AscendingOrder);
    return true;
}

bool _CItemListHeader::unsortOnDoubleClick(QTreeWidget& xTree, int i)
{
    if (i < 0 || !xTree.isSortingEnabled())
        return false;
    xTree.setSortingEnabled(false);
    // Turning sorting off also makes the sections unclickable in Qt, and then no click could reach
    // sortOnClick to sort again.
    xTree.header()->setSectionsClickable(true);
    return true;
}
