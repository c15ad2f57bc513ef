// The outline's changes to the tree of info items: new items, titles, icons, the recycle
// bin, permanent deletion, and scrolling an item into view.
#include "panes/QDbOutlineView.h"

#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "settings/AppSettings.h"
#include "widgets/QMsgBox.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <vector>

namespace {
constexpr int kMaxPromptTitles = 25;

QString moreLine()
{
    return QStringLiteral("... ...");
}
} // namespace

// ---- new items ----

QString QDbOutlineView::newItem(QTreeWidgetItem* pRef, QTreeWidgetEx::_TNewItemPos nPos,
                                const QString& sTitle)
{
    if (!m_pDb || isReadonly())
        return QString();
    const bool bSibling = nPos == NewItemBefore || nPos == NewItemAfter;

    QString sParent = _CDbLayout::sDataRoot;
    QTreeWidgetItem* pParentRow = nullptr;
    if (nPos == NewItemAsChild && pRef) {
        // Loaded first, so that the new folder is not loaded a second time later.
        pRef->setExpanded(true);
        if (!childrenLoaded(pRef))
            ensureChildItems(pRef, false);
        sParent = pathOf(pRef);
        pParentRow = pRef;
    } else if (bSibling && pRef && pRef->parent()) {
        sParent = pathOf(pRef->parent());
        pParentRow = pRef->parent();
    }

    const QString sName = m_pDb->getUniqueChildName(sParent);
    if (sName.isEmpty()) {
        // A parent that exists has all its names taken: told, since nothing else shows why
        // no item appears.
        if (m_pDb->isFolder(sParent)) {
            QMsgBox xBox(_CDbItem::fullFolderText());
            if (pParentRow)
                xBox.m_vMsgLines << titleOf(pParentRow);
            xBox.warning();
        }
        return QString();
    }
    const QString sNewPath = _CLocalFile::concatenate(sParent, sName, QStringLiteral("/"));

    // The parent and the reference are opened before the new folder exists: when either is
    // missing nothing is created, so no folder stays behind without a row.
    _CDbEntry hParent = m_pDb->getFolder(sParent);
    _CDbEntry hRef = m_pDb->getFolder(pRef ? pathOf(pRef) : _CDbLayout::sDataRoot);
    if (!hParent || !hRef)
        return QString();
    _CDbEntry hNew = m_pDb->getFolder(sNewPath, true);
    if (!hNew)
        return QString();

    long nRefPos = -1;
    int nRefIndex = -1;
    if (pRef && bSibling) {
        nRefPos = m_pDb->getPosition(hRef);
        nRefIndex = posOf(pRef);
    }
    const int nAfter = (nRefIndex != -1 && nPos == NewItemAfter) ? 1 : 0;
    const int nRowIndex = nRefIndex == -1 ? -1 : nRefIndex + nAfter;
    // Without a stored position of the reference the folder stays last rather than being
    // put at an index that stands for nothing.
    if (bSibling && nRowIndex != -1 && nRefPos >= 0)
        (void)m_pDb->setPosition(hNew, nRefPos + nAfter);

    QTreeWidgetItem* pItem = createItem(pParentRow, nRowIndex, _CItemData{sName});
    if (!pItem)
        return QString();
    if (pItem->parent())
        refreshItem(pItem->parent());
    if (!sTitle.isEmpty()) {
        if (m_pDb->setHint(sNewPath, sTitle))
            refreshItem(pItem);
    } else {
        QTimer::singleShot(100, this, [this, sNewPath] { startEditingNewItem(sNewPath); });
    }
    return sNewPath;
}

QString QDbOutlineView::newItem(const QString& sRefPath, QTreeWidgetEx::_TNewItemPos nPos,
                                const QString& sTitle)
{
    return newItem(itemOf(sRefPath, true), nPos, sTitle);
}

QString QDbOutlineView::newItem(QTreeWidgetEx::_TNewItemPos nPos, const QString& sTitle)
{
    return newItem(currentItem(), nPos, sTitle);
}

QString QDbOutlineView::newItem(QTreeWidgetEx::_TNewItemPos nPos)
{
    return newItem(nPos, QString());
}

void QDbOutlineView::startEditingNewItem(const QString& sPath)
{
    if (sPath.isEmpty())
        return;
    QTreeWidgetItem* pItem = itemOf(sPath, true);
    if (!pItem)
        return;
    setCurItem(pItem, false);
    QTreeWidgetEx::goEditMode(currentItem(), 0);
}

// ---- titles and icons ----

bool QDbOutlineView::setItemTitle(QTreeWidgetItem* pItem, const QString& sTitle)
{
    if (!pItem || !m_pDb || isReadonly())
        return false;
    const QString sPath = pathOf(pItem);
    if (!m_pDb->getFolder(sPath))
        return false;
    const QString sOld = m_pDb->getHint(sPath);
    static const QRegularExpression s_reBlanks(QStringLiteral("\\s+"));
    QString sNew = QString(sTitle).replace(s_reBlanks, QStringLiteral(" ")).trimmed();
    const int nMax = g_xOpt.m_nNavOutlineItemTextMaxLen;
    if (nMax > 0 && sNew.size() > nMax)
        sNew = sNew.left(nMax).trimmed();
    // No title at all is no rename: an in-place edit ended after Del or with blanks only
    // would leave the item as "...." with nothing to undo. The stored title stays.
    if (sNew.isEmpty() || sNew == sOld)
        return false;
    if (!m_pDb->setHint(sPath, sNew)) {
        qCritical().noquote() << "Failed to set title text:" << sOld << "-->" << sNew;
        return false;
    }
    refreshItem(pItem);
    emit infoItemRenamed(sPath, sNew);
    qDebug().noquote() << "setItemTitle:" << sOld << "-->" << sNew << "[OK]";
    return true;
}

bool QDbOutlineView::setItemIcon(QTreeWidgetItem* pItem, _TIconID nID)
{
    if (!pItem || !m_pDb || isReadonly())
        return false;
    const QString sPath = pathOf(pItem);
    bool bOk = false;
    if (!sPath.isEmpty()) {
        if (_CDbEntry h = m_pDb->getFolder(sPath)) {
            if (nID == -1) {
                // The default icon: slot 0 gives up its id, the other values stay.
                std::vector<qint64> v;
                m_pDb->getAppData(h, v);
                bOk = v.size() <= 1 ? m_pDb->clearAppData(h) : m_pDb->setAppDataAt(h, 0, -1);
            } else {
                bOk = m_pDb->setAppDataAt(h, 0, nID);
            }
        }
    }
    if (bOk) {
        refreshItem(pItem);
        emit infoItemIconChanged(sPath, nID);
    }
    qDebug().noquote() << "setItemIcon:" << pItem->text(0) << "-->" << nID
                       << _CNamedVar<QString>("sQsfPath", sPath) << (bOk ? "[OK]" : "[Failed]");
    return bOk;
}

void QDbOutlineView::setItemsIcon(const QStringList& vQsfPaths, _TIconID nID)
{
    for (const QString& s : vQsfPaths) {
        if (QTreeWidgetItem* p = itemOf(s, true))
            setItemIcon(p, nID);
    }
}

void QDbOutlineView::applyCustomIcon(_TIconID nID)
{
    QStringList v;
    selectedInfoItems(v);
    setItemsIcon(v, nID);
}

// ---- recycle bin and permanent deletion ----

QStringList QDbOutlineView::titlesForPrompt(const QList<QTreeWidgetItem*>& vItems) const
{
    QStringList v;
    for (QTreeWidgetItem* p : vItems) {
        v << titleOf(p);
        if (v.size() >= kMaxPromptTitles && vItems.size() >= kMaxPromptTitles) {
            v << moreLine();
            break;
        }
    }
    return v;
}

void QDbOutlineView::removeRowOfRemovedItem(QTreeWidgetItem* pItem, const QString& sPath)
{
    const int n = countOfChildren(pItem, true);
    takeOut(pItem);
    emit infoItemsCountChanged(-1 - n);
    emit infoItemTrashed(sPath);
}

void QDbOutlineView::removeItems(const QList<QTreeWidgetItem*>& vItems, bool bPermanently)
{
    // Held by path: removing a folder lists its branch first, which lets events run.
    const QStringList vPaths = pathsOf(vItems);
    QList<QTreeWidgetItem*> vTaken;
    for (const QString& sPath : vPaths) {
        // Rows taken out with an ancestor earlier in this pass are no longer found.
        if (!itemOf(sPath, false))
            continue;
        const bool bOk = bPermanently ? m_pDb->removeFolder(sPath, true) : m_pDb->trashFolder(sPath, true);
        if (!bOk)
            continue;
        if (QTreeWidgetItem* pItem = itemOf(sPath, false)) {
            removeRowOfRemovedItem(pItem, sPath);
            vTaken << pItem;
        }
    }
    qDeleteAll(vTaken);
}

void QDbOutlineView::trashItem(QTreeWidgetItem* pItem)
{
    if (!pItem || isReadonly() || pathOf(pItem).isEmpty())
        return;
    removeItems({pItem}, false);
}

void QDbOutlineView::deleteItemPermanently(QTreeWidgetItem* pItem)
{
    if (!pItem || isReadonly() || pathOf(pItem).isEmpty())
        return;
    removeItems({pItem}, true);
}

void QDbOutlineView::trashItems(const QStringList& vQsfPaths)
{
    if (isReadonly())
        return;
    const QList<QTreeWidgetItem*> vItems = itemsOf(vQsfPaths);
    const QStringList vTitles = titlesForPrompt(vItems);
    if (vTitles.isEmpty())
        return;
    // Rows are held by path across the box.
    const QStringList vPaths = pathsOf(vItems);
    QMsgBox xBox(
        g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.TrashInfoItems"),
                     QStringLiteral("Trashing the selected info item(s) including child items if any; "
                                    "Proceed?")));
    xBox.m_vMsgLines << vTitles;
    if (!QMsgBox::isYes(xBox.confirm()))
        return;

    QStringList vParents;
    QList<QTreeWidgetItem*> vRows;
    for (const QString& sPath : vPaths) {
        QTreeWidgetItem* pItem = itemOf(sPath, true);
        if (!pItem)
            continue;
        if (QTreeWidgetItem* pParent = pItem->parent()) {
            const QString s = pathOf(pParent);
            if (!s.isEmpty() && !vParents.contains(s))
                vParents << s;
        }
        vRows << pItem;
    }
    removeItems(vRows, false);

    if (vParents.isEmpty())
        return;
    for (const QString& s : qAsConst(vParents)) {
        if (QTreeWidgetItem* p = itemOf(s, false))
            refreshItem(p);
    }
    if (selectedItems().isEmpty())
        setCurItem(itemOf(vParents.first(), true), true);
}

void QDbOutlineView::trashSelectedItems()
{
    QStringList v;
    selectedInfoItems(v);
    _excludeNestedPaths(v);
    trashItems(v);
}

void QDbOutlineView::deleteItemPermanently()
{
    if (isReadonly())
        return;
    QStringList v;
    selectedInfoItems(v);
    _excludeNestedPaths(v);
    const QList<QTreeWidgetItem*> vItems = itemsOf(v);
    const QStringList vTitles = titlesForPrompt(vItems);
    if (vTitles.isEmpty())
        return;
    const QStringList vPaths = pathsOf(vItems);
    QMsgBox xBox(
        g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.DeleteInfoItems"),
                     QStringLiteral("Permanently deleting the selected info item(s) including child items "
                                    "if any; Are you sure?")));
    xBox.m_vMsgLines << vTitles;
    if (!QMsgBox::isYes(xBox.confirm()))
        return;
    removeItems(itemsOf(vPaths), true);
}

void QDbOutlineView::centerInfoItem(QTreeWidgetItem* pItem)
{
    if (pItem)
        scrollToItem(pItem, QAbstractItemView::PositionAtCenter);
}

void QDbOutlineView::centerInfoItem(const QString& sQsfPath)
{
    centerInfoItem(itemOf(sQsfPath, true));
}

// ---- outermost paths ----

void QDbOutlineView::_excludeNestedPaths(QStringList& vPaths)
{
    // A path stays when no other listed path is an ancestor of it (compared component by
    // component), in the order given; duplicates of a kept path stay. Ancestors are looked
    // up by their component prefixes, so long lists cost one pass.
    auto keyOf = [](const QStringList& v, int n) { return QStringList(v.mid(0, n)).join(QLatin1Char('/')); };
    QSet<QString> vAll;
    QList<QStringList> vParts;
    for (const QString& s : qAsConst(vPaths)) {
        const QStringList v =
            _CLocalFile::qualifyFilePath(s, QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        vParts << v;
        if (!s.isEmpty())
            vAll.insert(keyOf(v, v.size()));
    }
    QStringList vOut;
    for (int i = 0; i < vPaths.size(); ++i) {
        if (vPaths.at(i).isEmpty())
            continue;
        const QStringList& v = vParts.at(i);
        bool bNested = false;
        for (int n = 1; n < v.size() && !bNested; ++n)
            bNested = vAll.contains(keyOf(v, n));
        if (!bNested)
            vOut << vPaths.at(i);
    }
    vPaths = vOut;
}
