// The label tree as a drag source of labels and a drop target of labels (moved before,
// after or under the target) and of info items (labelled by the database view). Drag data
// is taken only from this pane's own database, and labels only from this very pane.
#include "panes/QDbLabelView.h"

#include "core/LocalFile.h"
#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "model/DragStamp.h"
#include "model/LabelRoot.h"
#include "panes/ItemDragData.h"
#include "panes/NavPaneUtils_p.h"
#include "settings/AppSettings.h"
#include "widgets/StandardPixmapMaker.h"
#include "widgets/UiChoices.h"

#include <QAction>
#include <QDebug>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>

namespace {
// The pane a label drag started from, besides the database stamp.
const char kSourcePaneProperty[] = "kvxSourceLabelPane";

// The UTF-8 text of a format up to its first zero byte.
QString readFormatText(const QMimeData* pData, const QString& sFormat)
{
    // Null data reads as an empty array, so the callers get an empty string instead of a failure.
    QByteArray x = pData ? pData->data(sFormat) : QByteArray();
    const int n = x.indexOf('\0');
    // Bytes such as "a/b", a zero and then padding give "a/b"; without a zero byte the whole array
    // is the text.
    if (n >= 0)
        x.truncate(n);
    return QString::fromUtf8(x);
}
} // namespace

// The one test shared by drag enter, drag move and drop, so a drop can't take data that the hover
// refused on these grounds. A new format has to be admitted here before the handlers can act on
// it.
bool QDbLabelView::acceptsData(const QMimeData* pData) const
{
    if (!pData || !isWritable() || !_CDragStamp::isFrom(pData, m_pDb))
        return false;
    // The source mark is a dynamic property of the QMimeData object and does not travel with its
    // formats. Label data that lacks it reads as 0, which never equals this pane's address.
    if (pData->hasFormat(_CDragStamp::labelItemFormat()))
        return pData->property(kSourcePaneProperty).value<quintptr>() == quintptr(this);
    return pData->hasFormat(_CDragStamp::infoItemsFormat());
}

// Starts a drag of one label: only the first entry of the drag items is used, whatever their
// number.
void QDbLabelView::performDrag()
{
    if (!isWritable() || m_vDragItems.isEmpty() || !g_xOpt.m_bNavLabelDragDrop)
        return;
    QTreeWidgetItem* pRow = m_vDragItems.first();
    if (!pRow)
        return;
    const QString sPath = pathOf(pRow);
    auto* pData = new QMimeData;
    // The label travels as its path, not as a row pointer, so the drop side has to look the row up
    // again and can notice that it is gone.
    pData->setData(_CDragStamp::labelItemFormat(), sPath.toUtf8());
    _CDragStamp::stamp(*pData, *m_pDb);
    pData->setProperty(kSourcePaneProperty, QVariant::fromValue(quintptr(this)));

    // The drag image shows the plain name from the label node, because the row's own text also
    // carries the count. A missing or nameless label gets the untitled text.
    const _CLabelRoot* pRoot = _CDbTableOps::labels(*m_pDb);
    const _CLabelItem* pLabel = pRoot ? pRoot->itemOf(sPath) : nullptr;
    const QString sName = (pLabel && !pLabel->m_sName.isEmpty()) ? pLabel->m_sName : panes_p::untitledName();
    const int nEdge = panes_p::listIconEdge();
    const QPixmap xImage =
        _CStandardPixmapMaker::makeItemImg(sName, pRow->icon(0), font(), QSize(nEdge, nEdge), 0.7);
    qDebug().noquote() << "Labels/DragStart/MimeTypes:" << _CItemDragData::formatNames(pData);

    auto* pDrag = new QDrag(this);
    // The drag object takes ownership of the data, so pData is not deleted here.
    pDrag->setMimeData(pData);
    pDrag->setPixmap(xImage);
    pDrag->setHotSpot(QPoint(0, 0));
    // The result is not needed: a label drop moves the label and its row itself in dropLabel, and
    // nothing is left to remove at the source.
    _CUiChoices::execDrag(pDrag, Qt::CopyAction | Qt::MoveAction);
}

void QDbLabelView::dragEnterEvent(QDragEnterEvent* pEvent)
{
    const QMimeData* pData = pEvent->mimeData();
    if (isWritable() && pData) {
        if (acceptsData(pData))
            pEvent->acceptProposedAction();
        else
            pEvent->ignore();
        if (!pData->hasFormat(_CItemDragData::mimeTypeNameFormat()))
            qDebug().noquote() << "Labels/DragEnter/MimeTypes:" << _CItemDragData::formatNames(pData);
    }
    QTreeWidgetEx::dragEnterEvent(pEvent);
}

void QDbLabelView::dragMoveEvent(QDragMoveEvent* pEvent)
{
    // The base class goes first, so that an accept made below is the last word on the event. Every
    // early return leaves the base class's answer standing.
    QTreeWidgetEx::dragMoveEvent(pEvent);
    const QMimeData* pData = pEvent->mimeData();
    // Holding any modifier key turns the drop off, and dropEvent makes the same test.
    if (!dragHoverItem() || !acceptsData(pData) || pEvent->keyboardModifiers() != Qt::NoModifier)
        return;
    if (pData->hasFormat(_CDragStamp::infoItemsFormat())) {
        pEvent->setDropAction(Qt::CopyAction);
        pEvent->accept();
    } else if (pData->hasFormat(_CDragStamp::labelItemFormat())) {
        const QString sTarget = pathOf(itemAt(pEvent->pos()));
        const QString sDragged = readFormatText(pData, _CDragStamp::labelItemFormat());
        // A label must not land inside its own branch: while "a" is dragged over "a/b", the move
        // is not accepted here.
        if (!_CLocalFile::contains(sDragged, sTarget)) {
            pEvent->setDropAction(Qt::MoveAction);
            pEvent->accept();
        }
    }
}

void QDbLabelView::dragLeaveEvent(QDragLeaveEvent* pEvent)
{
    QTreeWidgetEx::dragLeaveEvent(pEvent);
}

void QDbLabelView::dropEvent(QDropEvent* pEvent)
{
    stopAutoScrolling();
    // The target row is fetched before the base class handles the drop at the end.
    QTreeWidgetItem* pTarget = dragHoverItem();
    const QMimeData* pData = pEvent->mimeData();
    // The event starts out refused; only a branch below that really takes the data accepts it.
    pEvent->ignore();
    if (pTarget && acceptsData(pData) && pEvent->keyboardModifiers() == Qt::NoModifier) {
        if (pData->hasFormat(_CDragStamp::infoItemsFormat())) {
            const QStringList vItems =
                readFormatText(pData, _CDragStamp::infoItemsFormat()).split(QLatin1Char('\n'));
            const QString sLabel = pathOf(pTarget);
            // Splitting never gives an empty list: a lone line break yields two empty strings.
            // Joining the parts shows whether at least one path is there.
            const bool bAnyItem = !vItems.join(QString()).isEmpty();
            if (bAnyItem && !sLabel.isEmpty()) {
                // The pane only announces the request. The event is accepted without knowing
                // whether the labelling succeeded.
                emit labelInfoItems(vItems, QStringList{sLabel});
                pEvent->setDropAction(Qt::CopyAction);
                pEvent->accept();
            }
        } else if (pData->hasFormat(_CDragStamp::labelItemFormat())) {
            dropLabel(pEvent, pTarget);
        }
    }
    QTreeWidgetEx::dropEvent(pEvent);
}

// Works out which of the three placements make sense, lets the user or the setting choose one, and
// carries it out with the two moveItem overloads: one changes the parent, the other the position
// among siblings.
void QDbLabelView::dropLabel(QDropEvent* pEvent, QTreeWidgetItem* pTarget)
{
    const QString sDragged = readFormatText(pEvent->mimeData(), _CDragStamp::labelItemFormat());
    const QString sTarget = pathOf(pTarget);
    // The dragged row is this pane's row of exactly that label.
    QTreeWidgetItem* pDragged = exactItemOf(sDragged);
    if (!pDragged || sDragged.isEmpty() || sTarget.isEmpty())
        return;

    const bool bInside = _CLocalFile::contains(sDragged, sTarget);
    const bool bParent = _CLocalFile::isParentOf(sTarget, sDragged);
    const bool bSameParent = pTarget->parent() == pDragged->parent();
    const int nTarget = posOf(pTarget), nDragged = posOf(pDragged);
    // A placement that would change nothing is disabled. With the dragged row at 1 and a sibling
    // target at 2, it already stands before the target, so "before" is off while "after" stays on.
    m_pActDropBefore->setEnabled(!(bInside || (bSameParent && nTarget == nDragged + 1)));
    m_pActDropAfter->setEnabled(!(bInside || (bSameParent && nDragged == nTarget + 1)));
    m_pActDropAsChild->setEnabled(!(bInside || bParent));
    m_pActDropCancel->setEnabled(true);

    QAction* pChoice = nullptr;
    // With this setting no menu appears, but the enabled state worked out above still counts: a
    // disabled "as child" ends at the check below without a move.
    if (g_xOpt.m_uAppTweakTreeViewDragDropDefAction == 1) {
        pChoice = m_pActDropAsChild;
    } else {
        QMenu xMenu(this);
        xMenu.addAction(m_pActDropBefore);
        xMenu.addAction(m_pActDropAfter);
        xMenu.addSeparator();
        xMenu.addAction(m_pActDropAsChild);
        xMenu.addSeparator();
        xMenu.addAction(m_pActDropCancel);
        pChoice = _CUiChoices::execMenu(&xMenu, viewport()->mapToGlobal(pEvent->pos()));
    }
    // Accepted before the choice is looked at, so a cancelled menu also ends as a handled drop.
    pEvent->setDropAction(Qt::MoveAction);
    pEvent->accept();
    if (!pChoice || !pChoice->isEnabled() || pChoice == m_pActDropCancel)
        return;

    // The menu ran a modal loop: find both rows again by their paths.
    pDragged = exactItemOf(sDragged);
    pTarget = exactItemOf(sTarget);
    if (!pDragged || !pTarget)
        return;
    if (pChoice == m_pActDropAsChild) {
        moveItem(pDragged, pTarget);
        return;
    }
    // Placing next to a target under another parent takes two steps: the label is first appended
    // to the target's parent, then moved to its place. If the first step is refused, the second
    // must not run.
    if (pTarget->parent() != pDragged->parent()) {
        if (moveItem(pDragged, pTarget->parent()).isEmpty())
            return;
    }
    // Positions are read only now, since the step above may have changed them.
    const int t = posOf(pTarget), d = posOf(pDragged);
    // The position passed is the one the row has after being taken out. Dragging row 0 before row
    // 2 gives 1, because the target slides to 1 once the dragged row is gone; dragging row 3
    // before row 1 gives 1 directly. For "after", the same two drags give 2 and 2.
    if (pChoice == m_pActDropBefore)
        moveItem(pDragged, d > t ? t : t - 1);
    else if (pChoice == m_pActDropAfter)
        moveItem(pDragged, d > t ? t + 1 : t);
}
