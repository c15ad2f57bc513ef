// The relation list's rows: what each kind shows, its tooltips and sort order, and the
// selection queries of the database view.
#include "panes/QDbRelationList.h"

#include "core/DateTimeSmart.h"
#include "core/FileSizeScale.h"
#include "core/LocalFile.h"
#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "model/LabelRoot.h"
#include "panes/ItemPanes_p.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "widgets/FileIconUtils.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTreeWidgetItemIterator>

#include <algorithm>

using namespace item_panes;

namespace {
// Fills the rows of the relation tree and answers queries about them. refreshItem turns a row's
// type() and the name in its payload into text, icon, size and date, and leaves raw sort keys
// under Qt::UserRole in the size and date columns, where operator< of the row class reads them.
// Tooltips are not stored: data() works them out from the database when the view asks. The
// selection queries walk the tree by type() and take names from the payload in column 0, so a row
// needs its type and payload before refreshItem can fill it.
enum { ColText = 0, ColSize = 1, ColDate = 2 };

const QChar kArrowRight(0x2192);
const QChar kArrowDown(0x2193);

// _GroupProperties is not in this list, so it gets neither the child count in refreshItem nor the
// step to the next kind in selectedKinds.
bool isGroupKind(int n)
{
    return n == QDbRelationList::_GroupAttachments || n == QDbRelationList::_GroupLabels ||
           n == QDbRelationList::_GroupItemLinks || n == QDbRelationList::_GroupSymLinks ||
           n == QDbRelationList::_GroupThreads;
}

// An invalid time gives an empty string, which makes data() fall back to the text of the cell.
QString longDate(const QDateTime& t)
{
    return t.isValid() ? t.toString(Qt::DefaultLocaleLongDate) : QString();
}

// The words of a labelled or threaded item's parent row that its tooltip marks: the row
// text with runs of controls, blanks and ASCII punctuation made one blank.
QString wordsOfParent(const QTreeWidgetItem* pItem)
{
    if (!pItem || !pItem->parent())
        return QString();
    // The four ranges leave out ASCII digits and letters and everything from U+0080 up, so
    // accented and non-Latin words stay whole. A thread row "[[ plan-b ]]" becomes "plan b": each
    // run turns into one blank and trimmed() drops the outer two.
    static const QRegularExpression s_re(
        QStringLiteral("[\\x{01}-\\x{2f}\\x{3a}-\\x{40}\\x{5b}-\\x{60}\\x{7b}-\\x{7f}]+"));
    return pItem->parent()->text(ColText).replace(s_re, QStringLiteral(" ")).trimmed();
}
} // namespace

// ---- row data ----

void QDbRelationList::refreshItem(QTreeWidgetItem* pItem)
{
    if (!pItem || !m_pDbItem)
        return;
    // The branches below go by the kind given to the row when it was made, not by iType in the
    // payload.
    const int nKind = pItem->type();
    const _CItemData xData = itemDataOf(pItem);
    const QString& sName = xData.sName;
    QString sText, sSize, sDate;
    quint64 nSizeKey = 0, nDateKey = 0;
    QIcon xIcon;
    bool bIcon = false;
    // bIcon records that a branch chose an icon. When none did, the row keeps the icon it already
    // has, because setIcon on the row is then skipped.
    auto setIcon = [&](const QIcon& x) {
        xIcon = x;
        bIcon = true;
    };
    // An invalid time leaves sDate as the branch set it, so "-" stays visible for attachments and
    // items.
    auto setDate = [&](const QDateTime& t) {
        if (t.isValid())
            sDate = _CDateTimeSmart(t).smartString();
    };
    // May be null; a label row then ends up with blank cells, as it does when its name is not
    // found.
    const _CLabelRoot* pLabels = _CDbTableOps::labels(static_cast<const _CDbItem&>(*m_pDbItem));

    if (isGroupKind(nKind)) {
        sText = nameOf(nKind);
        // A group with three rows reads "name (3)", an empty one just "name". The number is taken
        // at this moment, so the group must be refreshed again after rows are added or removed.
        if (pItem->childCount() > 0)
            sText += QStringLiteral(" (%1)").arg(pItem->childCount());
        if (g_xOpt.m_bNavOutlineShowCustomIcons)
            setIcon(commonIcons().m_icoRelationGroup);
    } else if (nKind == _Attachment) {
        // Placeholders that stay when no real value is found below; the sort keys are then still
        // 0.
        sSize = sDate = QStringLiteral("-");
        setIcon(fileIconOf(_CLocalFile::extOf(sName, false)));
        sText = sName;
        const QString sPath = attachmentPathOf(sName);
        _CDbItem::_CShortcutInfo xInfo;
        // An ordinary attachment shows the size and time of its own entry in the database. For a
        // shortcut the values come from the file it points to.
        if (!m_pDbItem->retrieveShortcutInfo(sPath, xInfo)) {
            const qint64 nSize = m_pDbItem->getFileSize(sPath);
            nSizeKey = quint64(nSize);
            sSize = _CFileSizeScale(nSize, QString(), true)._format();
            const qint64 nTime = m_pDbItem->getModifyTime(sPath);
            nDateKey = quint64(nTime);
            setDate(timeOfSecs(nTime));
        } else {
            const int L = _CDbItem::itemIconSize(), B = _CDbItem::badgeIconSize();
            // Builds on the file type icon that setIcon stored in xIcon above, so that call has to
            // come first.
            setIcon(_CFileIconUtils::pasteBadgeIcon(xIcon, commonIcons().m_icoBadgeShortcut,
                                                    Qt::BottomLeftCorner, QSize(L, L), QSize(B, B)));
            const QFileInfo xFile(xInfo.m_sEvalPath);
            // A shortcut whose target is missing or is a folder keeps "-" in both cells and sorts
            // with key 0, ahead of larger values in ascending order.
            if (!xInfo.m_sEvalPath.isEmpty() && xFile.isFile()) {
                nSizeKey = quint64(xFile.size());
                sSize = _CFileSizeScale(xFile.size(), QString(), true)._format();
                const QDateTime t = xFile.lastModified();
                if (t.isValid()) {
                    setDate(t);
                    nDateKey = quint64(t.toSecsSinceEpoch());
                }
            }
        }
    } else if (nKind == _Label) {
        if (const _CLabelItem* pLabel = pLabels ? pLabels->itemOf(sName) : nullptr) {
            if (g_xOpt.m_bNavLabelShowCustomIcons)
                setIcon(m_pDbItem->loadCustomIcon(pLabel->m_nIconId, commonIcons().m_icoListLabel));
            sText = sName;
            // A label without items shows a blank size cell rather than "0".
            if (!pLabel->m_vItemIds.isEmpty()) {
                nSizeKey = quint64(pLabel->m_vItemIds.size());
                sSize = QString::number(pLabel->m_vItemIds.size());
            }
        }
    } else if (nKind == _LabeledItem || nKind == _ItemLink || nKind == _SymLink || nKind == _ThreadedItem) {
        // The size stays "-" with key 0 for these kinds; just the date is filled in.
        sSize = sDate = QStringLiteral("-");
        if (g_xOpt.m_bNavOutlineShowCustomIcons)
            setIcon(m_pDbItem->getItemIconSmart(sName, true, true, false));
        sText = _CDbTableOps::getDisplayTitle(*m_pDbItem, sName, int(g_xOpt.m_uNavOutlineCalDatePosition));
        const qint64 nTime = m_pDbItem->getModifyTime(sName);
        nDateKey = quint64(nTime);
        setDate(timeOfSecs(nTime));
        QChar cPrefix;
        // A link found in m_vDirectLinks gets the plain right arrow, other links the bent one
        // (U+21B3). The last test is reached by labelled and threaded items alone: the check mark
        // singles out the row that stands for m_sQsfPath itself.
        if (nKind == _ItemLink)
            cPrefix = std::find(m_vDirectLinks.begin(), m_vDirectLinks.end(), sName) != m_vDirectLinks.end()
                          ? kArrowRight
                          : QChar(0x21B3);
        else if (nKind == _SymLink)
            cPrefix = QChar(0x21E4);
        else if (_CLocalFile::isEquivalent(sName, m_sQsfPath))
            cPrefix = QChar(0x2714);
        if (!cPrefix.isNull())
            sText = cPrefix + QLatin1Char(' ') + sText;
    } else if (nKind == _Thread) {
        QString sPicture = g_xOpt.m_sRelationListThreadTitlePicture;
        // A blank template would give rows without text, so the default steps in: a thread "Plan"
        // then reads "[[ Plan ]]".
        if (sPicture.trimmed().isEmpty())
            sPicture = QStringLiteral("[[ %1 ]]");
        // replace() rather than arg(): a template may hold the marker several times or not at all,
        // and percent signs in the thread name are left alone.
        sText = sPicture.replace(QStringLiteral("%1"), sName);
        const int n = _CDbTableOps::listInfoItemsByThread(*m_pDbItem, sName).size();
        // A thread without items keeps blank size and icon settings, but still shows its title.
        if (n > 0) {
            nSizeKey = quint64(n);
            sSize = QString::number(n);
            if (g_xOpt.m_bNavOutlineShowCustomIcons)
                setIcon(commonIcons().m_icoRelationThread);
        }
    }

    if (bIcon)
        pItem->setIcon(ColText, xIcon);
    pItem->setText(ColText, sText);
    pItem->setText(ColSize, sSize);
    // The plain number is kept beside the formatted text because operator< compares numbers;
    // formatted sizes would not sort by magnitude.
    pItem->setData(ColSize, Qt::UserRole, qulonglong(nSizeKey));
    pItem->setText(ColDate, sDate);
    pItem->setData(ColDate, Qt::UserRole, qulonglong(nDateKey));
}

// ---- tooltips and order ----

QVariant QDbRelationList::_CTreeWidgetItem::data(int nColumn, int nRole) const
{
    // Other roles go straight to the base class, so the database is not asked while cells are
    // painted or sorted.
    if (nRole != Qt::ToolTipRole)
        return _CTreeWidgetItemBase::data(nColumn, nRole);
    QString s;
    if (g_xOpt.m_bRelationListTooltipDetailed) {
        if (auto* pList = qobject_cast<QDbRelationList*>(treeWidget()))
            s = pList->getTooltipForRelationItem(this, nColumn);
    }
    // Reached when detailed tooltips are off, the row is in no relation list, or the list has
    // nothing special to say about this cell.
    if (s.isEmpty())
        s = plainTooltip(_CTreeWidgetItemBase::data(nColumn, Qt::DisplayRole).toString());
    // An invalid variant tells the view that there is no tooltip.
    return s.isEmpty() ? QVariant() : QVariant(s);
}

bool QDbRelationList::_CTreeWidgetItem::operator<(const QTreeWidgetItem& xOther) const
{
    if (!xOther.parent())
        return false; // group rows keep their order
    // A row outside a tree has no sort column, so the comparison falls back to the text column.
    const int nCol = treeWidget() ? treeWidget()->sortColumn() : 0;
    // Compares the keys left by refreshItem. Label counts 9 and 10 sort in that order, while as
    // text "10" would come before "9".
    if (nCol == ColSize || nCol == ColDate)
        return data(nCol, Qt::UserRole).toULongLong() < xOther.data(nCol, Qt::UserRole).toULongLong();
    return bytewiseLess(text(nCol), xOther.text(nCol));
}

// An empty result is the signal for data() to show the cell text instead. Top-level rows and
// thread rows get that answer in every column.
QString QDbRelationList::getTooltipForRelationItem(const QTreeWidgetItem* pItem, int nColumn) const
{
    if (!pItem || !pItem->parent() || !m_pDbItem)
        return QString();
    const _CItemData xData = itemDataOf(pItem);
    const QString& sName = xData.sName;
    switch (pItem->type()) {
    case _Attachment: {
        const QString sPath = attachmentPathOf(sName);
        if (nColumn == ColText)
            return m_pDbItem->getTooltipForAttachment(sPath, QString());
        _CDbItem::_CShortcutInfo xInfo;
        if (m_pDbItem->retrieveShortcutInfo(sPath, xInfo)) {
            const QFileInfo xFile(xInfo.m_sEvalPath);
            // With no target file there is no size or date to spell out, so the "-" of the cell
            // serves as the tooltip.
            if (xInfo.m_sEvalPath.isEmpty() || !xFile.isFile())
                return QString();
            if (nColumn == ColSize)
                return _CFileSizeScale::thousandths(xFile.size(), QStringLiteral("--")) +
                       QStringLiteral(" bytes");
            return nColumn == ColDate ? longDate(xFile.lastModified()) : QString();
        }
        if (nColumn == ColDate)
            return longDate(timeOfSecs(m_pDbItem->getModifyTime(sPath)));
        if (nColumn != ColSize)
            return QString();
        // Builds original size, arrow and packed size, followed by the saving when there is one.
        const qint64 nSize = m_pDbItem->getFileSize(sPath);
        const qint64 nPacked = m_pDbItem->getPackSize(sPath);
        QStringList vParts;
        vParts << _CFileSizeScale::thousandths(nSize, QStringLiteral("--"))
               << QStringLiteral(" %1 ").arg(kArrowRight)
               << _CFileSizeScale::thousandths(nPacked, QStringLiteral("--")) + QLatin1Char(' ') +
                      g_xOpt.msgOf(QStringLiteral("Info.Hint.Bytes"), QStringLiteral("Bytes"));
        // The condition also guarantees that nSize is above 0, so the division is defined. 4000
        // bytes packed to 1000 give (4000 - 1000) * 100 / 4000 = 75. The cast cuts off the
        // fraction: 1000 packed to 995 is 0.5 percent, becomes 0, and the part in brackets is left
        // out.
        const int nSaving =
            (nPacked > 0 && nPacked < nSize)
                ? int((double(quint64(nSize)) - double(quint64(nPacked))) * 100.0 / double(quint64(nSize)))
                : 0;
        if (nSaving > 0)
            vParts << QStringLiteral("(%1% %2)").arg(nSaving).arg(kArrowDown);
        return vParts.join(QLatin1Char(' '));
    }
    case _Label:
        if (nColumn == ColText)
            return m_pDbItem->getTooltipForLabelItem(sName, g_xOpt.m_bNavLabelSearchSubLabels);
        // Passes false whatever the option says, since the cell counts the label's own m_vItemIds.
        if (nColumn == ColSize)
            return m_pDbItem->getTooltipForLabelItem(sName, false);
        return QString();
    case _LabeledItem:
    case _ThreadedItem:
    case _ItemLink:
    case _SymLink:
        if (nColumn == ColText) {
            // Labelled and threaded items hand over the words of the row above them; links pass an
            // empty string, so nothing is marked.
            const bool bWords = pItem->type() == _LabeledItem || pItem->type() == _ThreadedItem;
            return m_pDbItem->getTooltipForInfoItem(sName, bWords ? wordsOfParent(pItem) : QString());
        }
        if (nColumn == ColDate)
            return longDate(timeOfSecs(m_pDbItem->getModifyTime(sName)));
        return QString();
    default:
        return QString();
    }
}

// ---- selection ----

QDbRelationList::_CItemData QDbRelationList::itemDataOf(const QTreeWidgetItem* pItem) const
{
    // A null row, or one without a payload, gives a default payload. Callers can therefore read
    // sName without a check and treat an empty name as "nothing".
    return pItem ? pItem->data(ColText, Qt::UserRole).value<_CItemData>() : _CItemData();
}

int QDbRelationList::typeOfItem(const QTreeWidgetItem* pItem) const
{
    // Reads the payload while listItemsByType and refreshItem use type(), so the two must agree
    // for a row.
    return itemDataOf(pItem).iType;
}

QDbRelationList::_CItemData QDbRelationList::curItemData() const
{
    // Goes by the selection, not by the current row. With none or several rows selected the result
    // is a default payload, so commands for one item find nothing to act on.
    const QList<QTreeWidgetItem*> v = selectedItems();
    return v.size() == 1 ? itemDataOf(v.first()) : _CItemData();
}

QDbRelationList::_CItemData QDbRelationList::curItemData(int nKind) const
{
    const _CItemData x = curItemData();
    return x.iType == nKind ? x : _CItemData();
}

QString QDbRelationList::curQsfFn() const
{
    // Empty unless the selection is exactly one attachment.
    const _CItemData x = curItemData(_Attachment);
    return x.sName.isEmpty() ? QString() : attachmentPathOf(x.sName);
}

QList<QTreeWidgetItem*> QDbRelationList::listItemsByType(int nKind) const
{
    QList<QTreeWidgetItem*> v;
    // The iterator takes a non-const tree; the cast is there for that, and the walk changes
    // nothing. It goes through nested rows too, in tree order, whether or not their parents are
    // expanded.
    for (QTreeWidgetItemIterator it(const_cast<QDbRelationList*>(this)); *it; ++it) {
        if ((*it)->type() == nKind)
            v << *it;
    }
    return v;
}

QList<QTreeWidgetItem*> QDbRelationList::getSelectedItems(int nKind) const
{
    QList<QTreeWidgetItem*> v;
    for (QTreeWidgetItemIterator it(const_cast<QDbRelationList*>(this), QTreeWidgetItemIterator::Selected);
         *it; ++it) {
        if ((*it)->type() == nKind)
            v << *it;
    }
    return v;
}

int QDbRelationList::getSelectedItems(QStringList& vNames, int nKind) const
{
    vNames.clear();
    for (QTreeWidgetItem* p : getSelectedItems(nKind)) {
        const QString s = itemDataOf(p).sName;
        // Rows without a name are left out, so the result can be smaller than countOfSelectedItems
        // for the same kind.
        if (!s.isEmpty())
            vNames << s;
    }
    return vNames.size();
}

int QDbRelationList::getSelectedAttachments(QStringList& vList, bool bFullPath) const
{
    QStringList vNames;
    getSelectedItems(vNames, _Attachment);
    if (!bFullPath) {
        vList = vNames;
    } else {
        for (const QString& s : qAsConst(vNames))
            vList << attachmentPathOf(s);
    }
    return vList.size();
}

int QDbRelationList::countOfSelectedItems(int nKind) const
{
    return getSelectedItems(nKind).size();
}

// Takes a group kind and counts its direct children; rows nested deeper do not count. A group that
// is not in the tree counts as 0.
int QDbRelationList::countOfSubItemsAtLevel1(int nKind) const
{
    const QTreeWidgetItem* p = groupItemOf(nKind);
    return p ? p->childCount() : 0;
}

int QDbRelationList::countOfSubItemsAtLevel1(const QList<int>& vKinds) const
{
    const QList<int> vAll = {_GroupAttachments, _GroupLabels, _GroupItemLinks, _GroupSymLinks, _GroupThreads};
    int n = 0;
    // An empty list stands for the five groups above. A kind given twice is added twice.
    for (int nKind : vKinds.isEmpty() ? vAll : vKinds)
        n += countOfSubItemsAtLevel1(nKind);
    return n;
}

namespace {
// The kinds of the selected rows, a group standing for the kind of its rows.
QSet<int> selectedKinds(const QList<QTreeWidgetItem*>& vSelected)
{
    // A set, so that several selected rows of one kind yield that kind once; invertSelection
    // depends on this.
    QSet<int> v;
    for (const QTreeWidgetItem* p : vSelected) {
        int n = p->type();
        // Relies on the order of the enumerators: a new kind must not be put between a group and
        // the kind of its rows.
        if (isGroupKind(n))
            n += 1; // each group's rows have the next kind
        if (n > QDbRelationList::_GroupProperties)
            v.insert(n);
    }
    return v;
}
} // namespace

void QDbRelationList::selectAllItems()
{
    // With one attachment selected this extends the selection to all attachments and leaves other
    // kinds as they are. With a group row selected, its rows are added and the group stays
    // selected.
    const QList<QTreeWidgetItem*> vSelected = selectedItems();
    if (vSelected.isEmpty()) {
        selectAll();
        return;
    }
    for (int nKind : selectedKinds(vSelected)) {
        for (QTreeWidgetItem* p : listItemsByType(nKind))
            p->setSelected(true);
    }
}

void QDbRelationList::invertSelection()
{
    const QList<QTreeWidgetItem*> vSelected = selectedItems();
    if (vSelected.isEmpty()) {
        QTreeWidgetEx::invertSelection();
        return;
    }
    // Each kind must come up once: with two attachments selected, a second pass over attachments
    // would flip them back.
    for (int nKind : selectedKinds(vSelected)) {
        for (QTreeWidgetItem* p : listItemsByType(nKind))
            p->setSelected(!p->isSelected());
    }
}

// Looks among the direct children of the attachments group and compares names exactly. False means
// that the group or the name was not found, and the current row then stays.
bool QDbRelationList::highlightFile(const QString& sName)
{
    QTreeWidgetItem* pGroup = groupItemOf(_GroupAttachments);
    if (!pGroup)
        return false;
    for (int i = 0; i < pGroup->childCount(); ++i) {
        QTreeWidgetItem* p = pGroup->child(i);
        if (itemDataOf(p).sName == sName) {
            setCurrentItem(p);
            return true;
        }
    }
    return false;
}

void QDbRelationList::goEditMode(const QString& sPath)
{
    QString sName = _CLocalFile::leafOf(sPath);
    // Without a file name in the path, the single selected attachment is edited.
    if (sName.isEmpty())
        sName = curItemData(_Attachment).sName;
    QTreeWidgetItem* pGroup = groupItemOf(_GroupAttachments);
    // The group is tested in the loop condition, so a tree without attachments ends here without
    // an edit.
    for (int i = 0; pGroup && i < pGroup->childCount(); ++i) {
        QTreeWidgetItem* p = pGroup->child(i);
        if (itemDataOf(p).sName == sName) {
            QTreeWidgetEx::goEditMode(p, ColText);
            return;
        }
    }
}

// If several rows match, the first in tree order is returned; null when there is none.
QTreeWidgetItem* QDbRelationList::findRow(int nKind, const QString& sName) const
{
    for (QTreeWidgetItem* p : listItemsByType(nKind)) {
        if (itemDataOf(p).sName == sName)
            return p;
    }
    return nullptr;
}
