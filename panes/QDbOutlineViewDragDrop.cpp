// The outline as a drag source and a drop target. Items dropped onto a row are moved
// before, after or into it here; links, symbolic links, labels, attachments and outside
// files are only asked for by signal and carried out by the database view.
#include "panes/QDbOutlineView.h"

#include "core/LocalFile.h"
#include "core/Url.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "model/DragStamp.h"
#include "panes/ItemDragData.h"
#include "panes/ItemPanes_p.h"
#include "settings/AppSettings.h"
#include "widgets/UiChoices.h"

#include <QAction>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace {
using item_panes::_TMods;
using item_panes::modsOf;

// Turns outline rows into drag data and settles what a drag over the tree may do and what a drop
// does. While a drag goes on, dragEnterEvent judges by the data formats alone, and dragMoveEvent
// then by the hovered row and the held keys. dropEvent looks at row and data afresh and hands over
// to dropAttachments, dropInfoItems or dropFiles, or emits the label signal itself. These methods
// read the paths out of the mime data, let keys, a setting or a menu choose, and report the
// outcome through the event's drop action. Data from another database is turned away at each of
// the three stages.
void acceptWith(QDropEvent* pEvent, Qt::DropAction nAction)
{
    pEvent->setDropAction(nAction);
    pEvent->accept();
}

bool containsEquivalent(const QStringList& vPaths, const QString& sPath)
{
    for (const QString& s : vPaths) {
        if (_CLocalFile::isEquivalent(s, sPath))
            return true;
    }
    return false;
}

const QString kOutlineLogDragStart = QStringLiteral("Outline/DragStart/MimeTypes:");
const QString kOutlineLogDragEnter = QStringLiteral("Outline/DragEnter/MimeTypes:");

} // namespace

// ---- drag source ----

void QDbOutlineView::performDrag()
{
    if (!m_pDb || isReadonly() || !g_xOpt.m_bNavOutlineDragDrop)
        return;
    QList<_CItemDragData::_CItemRow> vRows;
    QList<QPair<QString, QIcon>> vPairs;
    for (QTreeWidgetItem* p : qAsConst(m_vDragItems)) {
        // Null entries are passed over. A row enters both lists or neither, so the drag picture
        // and the data speak of the same rows.
        if (!p)
            continue;
        vRows << _CItemDragData::_CItemRow{pathOf(p), titleOf(p), iconOf(p)};
        vPairs << qMakePair(titleOf(p), iconOf(p));
    }
    if (vPairs.isEmpty())
        return;
    QMimeData* pData = _CItemDragData::makeOutlineData(*m_pDb, vRows);
    const QPixmap xImage =
        _CItemDragData::dragImage(vPairs, font(), _CItemDragData::infoItemsCaption(vRows.size()));
    _CItemDragData::runDrag(this, pData, xImage, kOutlineLogDragStart);
}

// ---- drop target ----

bool QDbOutlineView::hasForeignData(const QMimeData* pData) const
{
    // Storage paths and label paths repeat from one database to the next.
    return _CDragStamp::isForeign(pData, m_pDb);
}

// The paths come as plain text in the mime data, so each one is tested against the open database:
// it must lie under the data root, its folder must exist there and the file must be in it. A path
// that fails is logged and left out while the others stay, so callers have to expect a shorter or
// empty list. Without a database the list is empty.
QStringList QDbOutlineView::droppedAttachments(const QMimeData* pData) const
{
    QStringList v;
    for (const QString& s : _CItemDragData::readList(pData, _CDragStamp::attachmentsFormat())) {
        const QString sFolder = _CLocalFile::dirOf(s, true);
        const bool bOk = m_pDb && _CLocalFile::isAncestorOf(_CDbLayout::sDataRoot, sFolder) &&
                         m_pDb->isFolder(sFolder) && m_pDb->isFile(s);
        if (bOk)
            v << s;
        else
            qWarning().noquote() << "Outline/Drop/AttachmentRefused:" << s << "[Not a file of an info item]";
    }
    return v;
}

QPoint QDbOutlineView::dropMenuPos(const QDropEvent* pEvent) const
{
    // Drop positions in an item view are relative to its viewport, not to the widget with its
    // header and frame.
    return viewport()->mapToGlobal(pEvent->posF().toPoint());
}

void QDbOutlineView::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // Refusal is the starting state, so the early return and every branch that sets nothing leave
    // the drag unaccepted.
    pEvent->setAccepted(false);
    pEvent->setDropAction(Qt::IgnoreAction);
    if (isReadonly())
        return;
    const QMimeData* pData = pEvent->mimeData();
    bool bCandidate = pData && pData->hasUrls();
    if (pData && !bCandidate)
        bCandidate = pData->hasFormat(_CItemDragData::urlsFormat()) || _CDragStamp::hasDbFormat(pData);
    if (bCandidate && !hasForeignData(pData)) {
        // Mime data can carry several formats at once. Attachments are therefore asked for before
        // plain URLs, so that they are offered as a move even when URLs come along.
        if (pData->hasFormat(_CDragStamp::attachmentsFormat())) {
            acceptWith(pEvent, Qt::MoveAction);
        } else if (pData->hasUrls()) {
            bool bDb = false;
            for (const QUrl& x : pData->urls()) {
                // The extension is compared in lower case, so "KVX" counts too. One such file
                // among many is enough to leave the whole drag unaccepted here.
                if (_CLocalFile::extOf(x.toLocalFile(), false).toLower() == QLatin1String("kvx")) {
                    bDb = true; // a database file goes on to the enclosing widgets
                    break;
                }
            }
            if (!bDb)
                pEvent->acceptProposedAction();
        } else {
            pEvent->acceptProposedAction();
        }
    }
    _CItemDragData::logEntering(kOutlineLogDragEnter, pData);
}

void QDbOutlineView::dragMoveEvent(QDragMoveEvent* pEvent)
{
    // The base class goes first: an action set further down then replaces whatever it answered,
    // and the hovered row is read after it has seen the move.
    QTreeWidgetEx::dragMoveEvent(pEvent);
    QTreeWidgetItem* pHover = dragHoverItem();
    if (isReadonly() || !pHover)
        return;
    const QMimeData* pData = pEvent->mimeData();
    if (!pData || hasForeignData(pData))
        return;
    const QString sDrop = pathOf(pHover);
    const _TMods nMods = modsOf(pEvent->keyboardModifiers());
    if (pData->hasFormat(_CDragStamp::infoItemsFormat())) {
        const QStringList v = _CItemDragData::readList(pData, _CDragStamp::infoItemsFormat());
        if (nMods == _TMods::Control)
            return;
        if (nMods == _TMods::Alt) {
            // A symbolic link is offered for exactly one item and not onto that item itself; with
            // two dragged items Alt sets no action here.
            if (v.size() == 1 && !v.first().isEmpty() && !_CLocalFile::isEquivalent(v.first(), sDrop))
                acceptWith(pEvent, Qt::LinkAction);
            return;
        }
        // Only a hit on a dragged row itself is ruled out while hovering. A row deeper inside a
        // dragged branch still shows a move; the conflict tests in dropInfoItems catch it on the
        // drop.
        if (!containsEquivalent(v, sDrop))
            acceptWith(pEvent, Qt::MoveAction);
    } else if (pData->hasFormat(_CDragStamp::attachmentsFormat())) {
        const QStringList v = droppedAttachments(pData);
        // The folder of the first file stands for all of them here; dropAttachments compares every
        // file.
        if (!v.isEmpty() && !_CLocalFile::isEquivalent(_CLocalFile::dirOf(v.first(), true), sDrop))
            acceptWith(pEvent, Qt::MoveAction);
    } else if (pData->hasFormat(_CDragStamp::labelItemFormat())) {
        if (!_CItemDragData::readText(pData, _CDragStamp::labelItemFormat()).isEmpty())
            acceptWith(pEvent, Qt::CopyAction);
    } else if (pData->hasUrls()) {
        // The keys mean the same as in dropFiles: Shift adds nothing, Alt makes shortcuts,
        // anything else attaches copies.
        if (nMods == _TMods::Shift)
            pEvent->setDropAction(Qt::IgnoreAction);
        else
            acceptWith(pEvent, nMods == _TMods::Alt ? Qt::LinkAction : Qt::CopyAction);
    }
}

void QDbOutlineView::dragLeaveEvent(QDragLeaveEvent* pEvent)
{
    QTreeWidgetEx::dragLeaveEvent(pEvent);
}

void QDbOutlineView::dropEvent(QDropEvent* pEvent)
{
    // Scrolling ends before a menu can open, and the event starts out refused, so a branch that
    // returns without calling acceptWith leaves it so.
    stopAutoScrolling();
    pEvent->setAccepted(false);
    QTreeWidgetItem* pHover = dragHoverItem();
    const QString sDrop = pathOf(pHover);
    const QMimeData* pData = pEvent->mimeData();
    if (!isReadonly() && pHover && !sDrop.isEmpty() && pData && !hasForeignData(pData)) {
        if (pData->hasFormat(_CDragStamp::attachmentsFormat())) {
            dropAttachments(pEvent, sDrop);
        } else if (pData->hasFormat(_CDragStamp::infoItemsFormat())) {
            dropInfoItems(pEvent, sDrop);
        } else if (pData->hasFormat(_CDragStamp::labelItemFormat())) {
            const QString sLabel = _CItemDragData::readText(pData, _CDragStamp::labelItemFormat());
            if (!sLabel.isEmpty()) {
                emit labelInfoItems(QStringList{sDrop}, QStringList{sLabel});
                acceptWith(pEvent, Qt::CopyAction);
            }
        } else if (pData->hasUrls()) {
            dropFiles(pEvent, sDrop);
        } else {
            qDebug().noquote() << "No data applicable:" << pData->formats();
        }
    }
    QTreeWidgetEx::dropEvent(pEvent);
}

// The menu offers one action besides cancelling, so it works as a confirmation. A single file that
// already lies in the target folder disables the action for the whole drop. If nothing is chosen
// or no path passed the test, no signal goes out and the event stays refused.
void QDbOutlineView::dropAttachments(QDropEvent* pEvent, const QString& sDrop)
{
    const QStringList v = droppedAttachments(pEvent->mimeData());
    bool bEnable = true;
    for (const QString& s : v) {
        if (_CLocalFile::isEquivalent(_CLocalFile::dirOf(s, false), sDrop))
            bEnable = false;
    }
    m_pActDropAsAttachment->setEnabled(bEnable);
    QMenu xMenu(this);
    xMenu.addAction(m_pActDropAsAttachment);
    xMenu.addSeparator();
    xMenu.addAction(m_pActDropCancel);
    QAction* pChoice = _CUiChoices::execMenu(&xMenu, dropMenuPos(pEvent));
    if (pChoice == m_pActDropAsAttachment && pChoice->isEnabled() && !v.isEmpty()) {
        emit moveAttachments(v, sDrop);
        acceptWith(pEvent, Qt::MoveAction);
    }
}

void QDbOutlineView::dropInfoItems(QDropEvent* pEvent, const QString& sDrop)
{
    const QStringList v = _CItemDragData::readList(pEvent->mimeData(), _CDragStamp::infoItemsFormat());
    // A held key decides at once, without a menu: Shift links, Alt makes a symbolic link, Control
    // does nothing. Only the remaining case goes on to the moves.
    switch (modsOf(pEvent->keyboardModifiers())) {
    case _TMods::Shift:
        emit linkInfoItems(v, sDrop);
        acceptWith(pEvent, Qt::LinkAction);
        return;
    case _TMods::Control:
        acceptWith(pEvent, Qt::IgnoreAction);
        return;
    case _TMods::Alt:
        emit symlinkInfoItem(v, sDrop);
        acceptWith(pEvent, Qt::LinkAction);
        return;
    case _TMods::Other:
        break;
    }
    if (!itemOf(v.first(), true)) {
        acceptWith(pEvent, Qt::IgnoreAction); // no longer here, or of another database
        return;
    }
    QStringList vConflicts;
    detectConflictsOnMovingTo(v, sDrop, vConflicts, ciPaths);
    m_pActDropAsChild->setEnabled(vConflicts.isEmpty());
    // The detect methods append to the list, so the result of the first test must go before the
    // second one runs.
    vConflicts.clear();
    detectConflictsOnMovingBeforeAfter(v, sDrop, vConflicts, ciPaths);
    m_pActDropBefore->setEnabled(vConflicts.isEmpty());
    m_pActDropAfter->setEnabled(vConflicts.isEmpty());
    m_pActDropAsItemLink->setEnabled(!v.contains(sDrop));
    m_pActDropAsSymLink->setEnabled(!v.contains(sDrop));

    // Taken before the menu and the moves, while the paths still name the selected rows.
    _CSelectionByPath xHeld = holdSelection();
    QAction* pChoice = nullptr;
    // With the value 1 no menu appears and the items go into the row even if the action was just
    // disabled; moveItemsTo tests for conflicts itself and then moves nothing.
    if (g_xOpt.m_uAppTweakTreeViewDragDropDefAction == 1) {
        pChoice = m_pActDropAsChild;
    } else {
        QMenu xMenu(this);
        xMenu.addAction(m_pActDropBefore);
        xMenu.addAction(m_pActDropAfter);
        xMenu.addSeparator();
        xMenu.addAction(m_pActDropAsChild);
        xMenu.addSeparator();
        xMenu.addAction(m_pActDropAsItemLink);
        xMenu.addAction(m_pActDropAsSymLink);
        xMenu.addSeparator();
        xMenu.addAction(m_pActDropCancel);
        pChoice = _CUiChoices::execMenu(&xMenu, dropMenuPos(pEvent));
    }
    Qt::DropAction nAction = Qt::IgnoreAction;
    if (pChoice == m_pActDropAsItemLink || pChoice == m_pActDropAsSymLink) {
        if (pChoice->isEnabled()) {
            if (pChoice == m_pActDropAsItemLink)
                emit linkInfoItems(v, sDrop);
            else
                emit symlinkInfoItem(v, sDrop);
            nAction = Qt::LinkAction;
        }
    } else if (pChoice == m_pActDropAsChild || pChoice == m_pActDropBefore || pChoice == m_pActDropAfter) {
        {
            // A move to another parent changes the paths of the whole branch. While this object
            // lives, moveItem can rewrite the paths held in xHeld; the inner scope ends that
            // before restoreSelection looks the rows up by them.
            _CHeldSelection xFollow(this, xHeld);
            if (pChoice == m_pActDropAsChild)
                moveItemsTo(v, sDrop);
            else if (pChoice == m_pActDropBefore)
                moveItemsBefore(v, sDrop);
            else
                moveItemsAfter(v, sDrop);
        }
        restoreSelection(xHeld);
        nAction = Qt::MoveAction;
    }
    // Cancelling ends here as well: the event is accepted, but with IgnoreAction, which tells the
    // drag source that nothing was done.
    acceptWith(pEvent, nAction);
}

void QDbOutlineView::dropFiles(QDropEvent* pEvent, const QString& sDrop)
{
    const QMimeData* pData = pEvent->mimeData();
    QStringList vFiles;
    for (const QUrl& x : pData->urls()) {
        const QString s = x.toLocalFile();
        // toLocalFile is empty for a URL that is no local file, such as a web address, so those
        // are skipped without a log entry.
        if (!s.isEmpty() &&
            _CItemDragData::isRegularFileToAttach(s, QStringLiteral("Outline/Drop/FileRefused:")))
            vFiles << s;
    }
    if (vFiles.isEmpty()) {
        qDebug().noquote() << "No links applicable:" << _CUrl::urlsFromMimeData(pData);
        return;
    }
    // Files dropped onto a symbolic link go to the item it stands for.
    const QString sTarget = m_pDb->seekDstPath(sDrop, true);
    if (sTarget.isEmpty())
        return;
    const _TMods nMods = modsOf(pEvent->keyboardModifiers());
    if (nMods == _TMods::Shift)
        return; // nothing is added: the drop is ignored
    Qt::DropAction nAction = Qt::CopyAction;
    if (nMods == _TMods::Alt) {
        emit addShortcuts(sTarget, vFiles);
        nAction = Qt::LinkAction;
    } else {
        emit addAttachments(sTarget, vFiles);
    }
    // The item that received the files becomes the current one. It can differ from the row under
    // the mouse when that row is a symbolic link, and its branch may not be loaded yet, hence the
    // lookup that loads.
    if (!_CLocalFile::isEquivalent(curPath(), sTarget))
        setCurItem(itemOf(sTarget, true), true);
    acceptWith(pEvent, nAction);
}
