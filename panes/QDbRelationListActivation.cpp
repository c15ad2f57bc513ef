// How the relation list talks to the database view: the status text of the selection,
// double-clicks and context-menu requests, loading a label's or thread's items when its
// row is expanded, sorting from the header, dragging attachments out and taking outside
// files and image data in.
#include "panes/QDbRelationList.h"

#include "core/DateTimeSmart.h"
#include "core/FileSizeScale.h"
#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "core/StrUtils.h"
#include "core/Url.h"
#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "model/LabelRoot.h"
#include "panes/ItemDragData.h"
#include "panes/ItemListHeader.h"
#include "panes/ItemPanes_p.h"
#include "settings/AppSettings.h"

#include <QDebug>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QMimeData>

using namespace item_panes;

namespace {
const QString kRelationLogDragStart = QStringLiteral("Relation/DragStart/MimeTypes:");
const QString kRelationLogDragEnter = QStringLiteral("Relation/DragEnter/MimeTypes:");
const QString kRelationLogFileRefused = QStringLiteral("Relation/Drop/FileRefused:");

QString relationSizeText(qint64 n)
{
    return _CFileSizeScale(n, QStringLiteral("-"), false)._format();
}
} // namespace

// ---- status ----

void QDbRelationList::updateStatusMsg()
{
    // Only these seven kinds are counted. With group rows alone selected the total stays 0 and the
    // pane's general text is shown.
    const int nAttachments = countOfSelectedItems(_Attachment);
    const int nLabels = countOfSelectedItems(_Label);
    const int nLabelled = countOfSelectedItems(_LabeledItem);
    const int nLinks = countOfSelectedItems(_ItemLink);
    const int nSymLinks = countOfSelectedItems(_SymLink);
    const int nThreads = countOfSelectedItems(_Thread);
    const int nThreaded = countOfSelectedItems(_ThreadedItem);
    const int nTotal = nAttachments + nLabels + nLabelled + nLinks + nSymLinks + nThreads + nThreaded;

    QString sMsg;
    if (nTotal == 0) {
        sMsg = QStringLiteral("Relation List");
    } else if (nTotal >= 2) {
        auto addPart = [&sMsg](const QString& sPart) {
            if (!sMsg.isEmpty())
                sMsg += QStringLiteral("  ");
            sMsg += sPart;
        };
        // Gives the selected rows against the rows directly below the group: 2 of 5 attachments
        // end in ": 2/5". Labelled and threaded items sit one level deeper, below a label or
        // thread, so further down they get a plain count instead.
        auto ofGroup = [this](int nKind, int n) {
            return nameOf(nKind) + QStringLiteral(": %1/%2").arg(n).arg(countOfSubItemsAtLevel1(nKind));
        };
        if (nAttachments > 0) {
            QString sPart = ofGroup(_GroupAttachments, nAttachments);
            QStringList vPaths;
            // The size queries below take storage paths, so the full paths are asked for here and
            // not the bare file names.
            getSelectedAttachments(vPaths, true);
            qint64 nSize = 0, nPacked = 0;
            for (const QString& s : qAsConst(vPaths)) {
                nSize += m_pDbItem->getFileSize(s);
                nPacked += m_pDbItem->getPackSize(s);
            }
            // Besides hiding an empty size, this test keeps the division below from dividing by
            // zero.
            if (nSize > 0) {
                sPart += QStringLiteral("  ") + relationSizeText(nSize);
                // The share saved by packing: 1000 bytes packed into 400 give (1000 - 400) * 100.0
                // / 1000 = 60.0. If packing saved nothing, the result is zero or negative and the
                // percentage is left out.
                const double dRatio = (nSize - nPacked) * 100.0 / nSize;
                if (dRatio > 0)
                    sPart += QStringLiteral("  ") + QString::asprintf("%.1f", dRatio) + QLatin1Char('%');
            }
            addPart(sPart);
        }
        if (nLabels > 0)
            addPart(ofGroup(_GroupLabels, nLabels));
        if (nLabelled > 0)
            addPart(nameOf(_LabeledItem) + QStringLiteral(": %1").arg(nLabelled));
        if (nLinks > 0)
            addPart(ofGroup(_GroupItemLinks, nLinks));
        if (nSymLinks > 0)
            addPart(ofGroup(_GroupSymLinks, nSymLinks));
        if (nThreads > 0)
            addPart(ofGroup(_GroupThreads, nThreads));
        if (nThreaded > 0)
            addPart(nameOf(_ThreadedItem) + QStringLiteral(": %1").arg(nThreaded));
    } else {
        const _CItemData x = curItemData();
        switch (x.iType) {
        case _Attachment: {
            const QString sPath = curQsfFn();
            qint64 nSize = 0;
            QDateTime tTime;
            // For a shortcut the text is its target, not its own name. Size and time are filled in
            // only when the evaluated path is an existing regular file, so a URL shows neither.
            if (m_pDbItem->isShortcut(sPath)) {
                _CDbItem::_CShortcutInfo xInfo;
                m_pDbItem->retrieveShortcutInfo(sPath, xInfo);
                if (xInfo.m_bUrl) {
                    sMsg = xInfo.m_sUnescapedLink;
                } else if (xInfo.m_bLocalFile) {
                    sMsg = xInfo.m_sLocalFile;
                    const QFileInfo xFile(xInfo.m_sEvalPath);
                    if (!xInfo.m_sEvalPath.isEmpty() && xFile.isFile()) {
                        nSize = xFile.size();
                        tTime = xFile.lastModified();
                    }
                } else {
                    sMsg = g_xOpt.msgOf(QStringLiteral("Info.Status.Shortcut"), QStringLiteral("Shortcut"));
                }
            } else {
                nSize = m_pDbItem->getFileSize(sPath);
                tTime = timeOfSecs(m_pDbItem->getModifyTime(sPath));
                // A hint takes precedence over the file name and may run longer, with a limit of
                // 256 against 128.
                const QString sHint = m_pDbItem->getHint(sPath);
                sMsg =
                    sHint.isEmpty() ? _CStrUtils::ellipsis(x.sName, 128) : _CStrUtils::ellipsis(sHint, 256);
            }
            // Size and time are still at their initial values when the branches above found none,
            // and each is then left out together with its leading blanks.
            if (nSize > 0)
                sMsg += QStringLiteral("  ") + relationSizeText(nSize);
            if (tTime.isValid())
                sMsg += QStringLiteral("  ") + _CDateTimeSmart(tTime).smartString();
            break;
        }
        case _Label: {
            sMsg = x.sName;
            // The cast makes the call bind to a form that takes a const database, as this method
            // only reads. Both the label tree and the label itself may be missing; the text is
            // then just the path.
            const _CLabelRoot* pLabels = _CDbTableOps::labels(static_cast<const _CDbItem&>(*m_pDbItem));
            const _CLabelItem* pLabel = pLabels ? pLabels->itemOf(x.sName) : nullptr;
            const QString sCount = pLabel ? pLabel->itemCountText() : QString();
            if (!sCount.isEmpty())
                sMsg += QStringLiteral(" (%1)").arg(sCount);
            break;
        }
        case _LabeledItem:
        case _ItemLink:
        case _ThreadedItem:
            if (!x.sName.isEmpty()) {
                sMsg = _CDbTableOps::getDisplayTitle(*m_pDbItem, x.sName,
                                                     int(g_xOpt.m_uNavOutlineCalDatePosition));
                const QDateTime t = timeOfSecs(m_pDbItem->getModifyTime(x.sName));
                if (t.isValid())
                    sMsg += QStringLiteral("  ") + _CDateTimeSmart(t).smartString();
            }
            break;
        case _SymLink:
            // The text follows the direction of the link: first the location of the row's item,
            // then the arrow, then the open item it points at.
            sMsg = m_pDbItem->getLocationText(x.sName, QStringLiteral("/")) +
                   QStringLiteral(" %1 ").arg(QChar(0x2799)) +
                   m_pDbItem->getLocationText(m_sQsfPath, QStringLiteral("/"));
            break;
        case _Thread: {
            sMsg = x.sName;
            // The number comes from the database and not from the row's children, because a thread
            // that was not expanded yet holds only a placeholder.
            const int n = _CDbTableOps::listInfoItemsByThread(*m_pDbItem, x.sName).size();
            if (n > 0)
                sMsg += QStringLiteral(" (%1)").arg(n);
            break;
        }
        default:
            break;
        }
    }
    // Sent on every path through the method, with an empty text too when the row's kind has no
    // case above, so an older text does not stay behind.
    emit statusMsgChanged(sMsg);
}

void QDbRelationList::onItemSelectionChanged()
{
    updateStatusMsg();
}

// Getting the focus sends the text of the current selection again, although the selection itself
// did not change.
void QDbRelationList::focusInEvent(QFocusEvent* pEvent)
{
    QTreeWidgetEx::focusInEvent(pEvent);
    updateStatusMsg();
}

// ---- activation ----

void QDbRelationList::onItemDoubleClicked(QTreeWidgetItem* pItem, int)
{
    // Rows without a parent are the group rows; a double click on them opens nothing.
    if (!pItem || !pItem->parent())
        return;
    const _CItemData x = itemDataOf(pItem);
    if (x.sName.isEmpty())
        return;
    switch (pItem->type()) {
    case _Attachment:
        // The payload holds just the file name, while the signal carries a path, so it is built
        // here.
        emit attachmentDoubleClicked(attachmentPathOf(x.sName));
        break;
    case _Label:
        emit labelDoubleClicked(x.sName);
        break;
    case _LabeledItem:
    case _ItemLink:
    case _ThreadedItem:
        emit itemLinkDoubleClicked(x.sName);
        break;
    case _SymLink:
        emit symLinkDoubleClicked(x.sName);
        break;
    // A thread named "a,b" is sent as "a | b".
    case _Thread:
        // The names become alternatives of one search expression.
        emit threadDoubleClicked(QString(x.sName).replace(QLatin1Char(','), QStringLiteral(" | ")));
        break;
    default:
        break;
    }
}

void QDbRelationList::onItemContextMenuRequest(QTreeWidgetItem* pItem)
{
    emit itemContextMenuRequest(itemDataOf(pItem).iType);
}

// A placeholder as first child marks a row whose items are not loaded. It is replaced here by real
// rows, so later expansions return at the first test until a reload puts a placeholder back.
void QDbRelationList::onExpanded(QTreeWidgetItem* pItem)
{
    if (!pItem || !m_pDbItem || pItem->childCount() == 0 || pItem->child(0)->type() != _Placeholder)
        return;
    const int nKind = pItem->type();
    if (nKind != _Label && nKind != _Thread)
        return;
    const QString sName = itemDataOf(pItem).sName;
    // takeChildren hands the rows over to the caller, so they must be deleted here. This comes
    // before the lookup: a label that no longer exists ends up without children and is not tried
    // again.
    qDeleteAll(pItem->takeChildren());
    QStringList vPaths;
    if (nKind == _Label) {
        const _CLabelRoot* pLabels = _CDbTableOps::labels(static_cast<const _CDbItem&>(*m_pDbItem));
        if (!pLabels || !pLabels->itemOf(sName))
            return;
        m_pDbItem->listLabelledPaths(sName, vPaths, false);
    } else {
        vPaths = _CDbTableOps::listInfoItemsByThread(*m_pDbItem, sName);
    }
    const int nChild = nKind == _Label ? _LabeledItem : _ThreadedItem;
    // The storage path becomes the payload name, which is what a double click on the new row sends
    // to the view.
    for (const QString& s : qAsConst(vPaths))
        refreshItem(createItem(pItem, _CItemData{nChild, s, QColor()}));
    qDebug().noquote() << (nKind == _Label ? "Load labelled items:" : "Load threaded items:")
                       << QStringLiteral("<%1>").arg(sName) << _CNamedVar<int>("nItems", vPaths.size());
}

// ---- header ----

void QDbRelationList::onHeaderSectionClicked(int iLogicalIndex)
{
    _CItemListHeader::sortOnClick(*this, iLogicalIndex);
}

void QDbRelationList::onHeaderSectionDoubleClicked(int iLogicalIndex)
{
    // Without a true result the rows stay untouched. Otherwise the groups are filled again,
    // because switching sorting off does not by itself bring the rows back into the order they
    // were loaded in.
    if (!_CItemListHeader::unsortOnDoubleClick(*this, iLogicalIndex))
        return;
    // The threads keep their sorted order until the view reloads them.
    reloadProperties();
    reloadAttachments(g_xOpt.m_bAppTweakRevealDefNoteFn);
    reloadLabels();
    reloadItemLinks();
    reloadSymbolicLinks();
    // Comes last so that the widths are worked out from the refilled rows.
    autoResizeColumns();
}

// ---- dragging out ----

void QDbRelationList::performDrag()
{
    // A read-only database refuses dragging out as well as dropping in, and the option can switch
    // dragging out off altogether.
    if (!m_pDbItem || isReadonly() || !g_xOpt.m_bRelationListDragDrop)
        return;
    QList<_CItemDragData::_CFileRow> vFiles;
    QList<QPair<QString, QIcon>> vPairs;
    int nAttachments = 0;
    // The dragged rows can be of mixed kinds; whatever is not an attachment is passed over, and so
    // is an attachment the database does not hold as a file.
    for (QTreeWidgetItem* p : qAsConst(m_vDragItems)) {
        if (!p || p->type() != _Attachment)
            continue;
        ++nAttachments;
        const QString sName = itemDataOf(p).sName;
        if (!m_pDbItem->isFile(attachmentPathOf(sName)))
            continue;
        // The same rows go into two lists, one for the data the drag carries and one for the
        // picture under the cursor.
        vFiles << _CItemDragData::_CFileRow{sName, p->icon(0)};
        vPairs << qMakePair(sName, p->icon(0));
    }
    if (vPairs.isEmpty())
        return;
    QMimeData* pData = _CItemDragData::makeRelationListData(*m_pDbItem, m_sQsfPath, vFiles);
    const QPixmap xImage =
        _CItemDragData::dragImage(vPairs, font(), _CItemDragData::attachmentsCaption(nAttachments));
    _CItemDragData::runDrag(this, pData, xImage, kRelationLogDragStart);
}

// ---- dropping in ----

void QDbRelationList::sortDropped(const QMimeData* pData, QStringList& vFiles, QStringList& vImages,
                                  bool bLog) const
{
    // Both lists keep the order of the URLs. Anything that is neither an acceptable regular file
    // nor an image data URL, such as a web address, is left out silently. Refused files are logged
    // only with bLog, since hovering calls this again for every move event.
    for (const QString& s : _CUrl::urlsFromMimeData(pData)) {
        if (_CUrl::isLocalFile(s)) {
            const QString sPath = _CUrl::toLocalFile(s);
            if (!sPath.isEmpty() &&
                _CItemDragData::isRegularFileToAttach(sPath, bLog ? kRelationLogFileRefused : QString()))
                vFiles << sPath;
        } else if (_CUrl::isImageDataUrl(s)) {
            vImages << s;
        }
    }
}

void QDbRelationList::dragEnterEvent(QDragEnterEvent* pEvent)
{
    const QMimeData* pData = pEvent->mimeData();
    if (!isReadonly()) {
        // On entering, the mere presence of URLs is enough; whether any of them can be used is
        // decided on each move and again at the drop.
        if (pData && pData->hasUrls())
            pEvent->acceptProposedAction();
        _CItemDragData::logEntering(kRelationLogDragEnter, pData);
    }
    QTreeWidgetEx::dragEnterEvent(pEvent);
}

void QDbRelationList::dragMoveEvent(QDragMoveEvent* pEvent)
{
    QTreeWidgetEx::dragMoveEvent(pEvent);
    // The base class may have accepted the event, so this must come after its call. The event
    // stays ignored unless the database is writable and at least one usable file or image is found
    // below.
    pEvent->ignore();
    if (isReadonly())
        return;
    QStringList vFiles, vImages;
    sortDropped(pEvent->mimeData(), vFiles, vImages, false);
    if (vFiles.isEmpty() && vImages.isEmpty())
        return;
    setDropActionByModifiers(*pEvent);
}

void QDbRelationList::dropEvent(QDropEvent* pEvent)
{
    stopAutoScrolling();
    QStringList vFiles, vImages;
    // In a read-only database both lists stay empty, so the call below has nothing to add.
    if (!isReadonly())
        sortDropped(pEvent->mimeData(), vFiles, vImages, true);
    // The same rule as while hovering, whatever action the drag proposes.
    takeDroppedFiles(*this, *pEvent, m_sQsfPath, vFiles, vImages);
    QTreeWidgetEx::dropEvent(pEvent);
}
