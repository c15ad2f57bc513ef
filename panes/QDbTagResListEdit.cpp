// What the user changes through the tag result list: titles edited in place, rows dragged
// out as info items, and info items dropped onto a row to be labelled, dated or linked.
// Everything comes out as signals; the database view carries it out.
#include "panes/QDbTagResList.h"

#include "core/LocalFile.h"
#include "model/DbItem.h"
#include "model/DragStamp.h"
#include "panes/ItemDragData.h"
#include "panes/ItemPanes_p.h"
#include "settings/AppActions.h"
#include "settings/AppSettings.h"
#include "widgets/UiChoices.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>

using namespace item_panes;

namespace {
// Edits titles and exchanges rows by drag and drop, turning each completed gesture into a signal.
// A rename passes a column check that fills the editor, then a commit that cleans the text, emits
// it and re-reads the row. Dragging out packs the collected rows into MIME data and a drag
// picture. Incoming drags meet the same payload test in the enter, move and drop handlers; the
// modifier keys, or a popup menu when none is held, then choose between tagging with the list's
// own label or period and linking to the row under the cursor.
const QString kTagResLogDragStart = QStringLiteral("TagResults/DragStart/MimeTypes:");
const QString kTagResLogDragEnter = QStringLiteral("TagResults/DragEnter/MimeTypes:");
} // namespace

// The default locale's short format is used. With US English dates, a period from 5 to 7 March
// 2024 gives "[3/5/24-3/7/24]", and one that starts and ends on 5 March gives "[3/5/24]".
QString QDbTagResList::periodText(const _CCalendarPeriod& xPeriod)
{
    const QLocale xLocale;
    const QString sFirst = xLocale.toString(xPeriod.m_dFirst, QLocale::ShortFormat);
    if (xPeriod.m_dFirst == xPeriod.m_dLast)
        return QStringLiteral("[%1]").arg(sFirst);
    return QStringLiteral("[%1-%2]").arg(sFirst, xLocale.toString(xPeriod.m_dLast, QLocale::ShortFormat));
}

// ---- renaming ----

bool QDbTagResList::goEditMode(QTreeWidgetItem* pItem)
{
    // Editing is pinned to the title column because onAboutToRenameInfoItem() cancels an edit in
    // any other.
    return QTreeWidgetEx::goEditMode(pItem, ColTitle);
}

bool QDbTagResList::goEditMode(const QString& sQsfPath)
{
    // A path without a row in this list yields false and opens no editor.
    QTreeWidgetItem* p = itemOf(sQsfPath);
    return p && goEditMode(p);
}

void QDbTagResList::onAboutToRenameInfoItem(QTreeWidgetItem* pItem, int nCol, QString& sText, bool& bCancel)
{
    // sText and bCancel are both answers to the caller: the text the editor opens with, and
    // whether it opens at all.
    if (nCol != ColTitle) {
        bCancel = true;
        return;
    }
    // An untitled item opens with an empty editor, not with "....".
    if (pItem && m_bEditable && m_pDb)
        sText = m_pDb->getHint(pathOf(pItem), QString());
}

void QDbTagResList::onRenameInfoItem(QTreeWidgetItem* pItem, QString& sText)
{
    if (!pItem || !m_bEditable || !m_pDb)
        return;
    const QString sPath = pathOf(pItem);
    // The item may have left the database while the editor was open; then nothing is emitted and
    // sText stays as typed.
    if (!m_pDb->exists(sPath))
        return;
    static const QRegularExpression s_reSpace(QStringLiteral("\\s+"));
    // Works on a copy because replace() changes its string in place. Tabs and line breaks count as
    // blanks too: "  Trip \t notes " becomes " Trip notes " and then "Trip notes".
    const QString sNew = QString(sText).replace(s_reSpace, QStringLiteral(" ")).trimmed();
    // The row is re-read right after this, so the connected slot has to store the title before
    // emit returns; a queued connection would bring back the old title.
    emit infoItemRenamed(sPath, sNew);
    // The row shows the title as the view stored it, not the text as typed.
    if (refreshItem(pItem))
        sText = pItem->text(ColTitle);
}

// ---- dragging out ----

void QDbTagResList::performDrag()
{
    if (!m_pDb || isReadonly() || !g_xOpt.m_bResultsListDragDrop)
        return;
    // Two lists are filled in step: vRows carries the paths for the payload, vPairs just the
    // titles and icons for the picture.
    QList<_CItemDragData::_CItemRow> vRows;
    QList<QPair<QString, QIcon>> vPairs;
    for (QTreeWidgetItem* p : qAsConst(m_vDragItems)) {
        if (!p)
            continue;
        // An empty title is replaced here so that the payload and the picture show the same
        // placeholder.
        QString sTitle = p->text(ColTitle);
        if (sTitle.isEmpty())
            sTitle = untitled();
        vRows << _CItemDragData::_CItemRow{pathOf(p), sTitle, p->icon(ColTitle)};
        vPairs << qMakePair(sTitle, p->icon(ColTitle));
    }
    // Null entries were skipped above, so a non-empty m_vDragItems can still leave nothing to
    // drag.
    if (vPairs.isEmpty())
        return;
    QMimeData* pData = _CItemDragData::makeTagResultsData(*m_pDb, vRows);
    const QPixmap xImage =
        _CItemDragData::dragImage(vPairs, font(), _CItemDragData::infoItemsCaption(vRows.size()));
    _CItemDragData::runDrag(this, pData, xImage, kTagResLogDragStart);
}

// ---- dropping in ----

bool QDbTagResList::takesInfoItems(const QMimeData* pData) const
{
    // Storage paths repeat from one database to the next: only this database's rows count.
    return pData && pData->hasFormat(_CDragStamp::infoItemsFormat()) && _CDragStamp::isFrom(pData, m_pDb) &&
           (m_nKind == ListLabel || m_nKind == ListPeriods);
}

bool QDbTagResList::tagCondition() const
{
    // One drop can set one period, so a period list qualifies only while it shows exactly one.
    // With two periods the menu entry is greyed and Ctrl does nothing; a label list always
    // qualifies.
    return m_nKind == ListLabel || (m_nKind == ListPeriods && m_vPeriods.size() == 1);
}

void QDbTagResList::dragEnterEvent(QDragEnterEvent* pEvent)
{
    const QMimeData* pData = pEvent->mimeData();
    if (!isReadonly()) {
        // Without acceptance on entry Qt sends the widget no move events for this drag.
        if (takesInfoItems(pData))
            pEvent->acceptProposedAction();
        // Formats are logged for payloads this list refuses as well, but not while it is
        // read-only.
        _CItemDragData::logEntering(kTagResLogDragEnter, pData);
    }
    QTreeWidgetEx::dragEnterEvent(pEvent);
}

void QDbTagResList::dragMoveEvent(QDragMoveEvent* pEvent)
{
    // The base class answers first. Each early return below leaves its answer standing; the lines
    // at the end overrule it for a payload this list takes.
    QTreeWidgetEx::dragMoveEvent(pEvent);
    if (isReadonly() || !dragHoverItem() || !takesInfoItems(pEvent->mimeData()))
        return;
    // Move is only the feedback for a drag whose outcome is still open. dropEvent() sets Link,
    // Copy or Ignore instead, so the source is not told that its rows were moved away.
    Qt::DropAction nAction = Qt::MoveAction;
    switch (modsOf(pEvent->keyboardModifiers())) {
    case _TMods::Alt:
        nAction = Qt::LinkAction;
        break;
    case _TMods::Control:
        // Ctrl asks for tagging, so it gets no copy cursor where tagging is impossible.
        if (!tagCondition())
            return;
        nAction = Qt::CopyAction;
        break;
    default:
        break;
    }
    pEvent->setDropAction(nAction);
    pEvent->accept();
}

void QDbTagResList::dropEvent(QDropEvent* pEvent)
{
    stopAutoScrolling();
    QTreeWidgetItem* pHover = dragHoverItem();
    const QMimeData* pData = pEvent->mimeData();
    if (isReadonly() || !pHover || !takesInfoItems(pData)) {
        // The base class still gets the refused event, so its own end-of-drop handling runs on
        // this path too.
        pEvent->setAccepted(false);
        QTreeWidgetEx::dropEvent(pEvent);
        return;
    }
    // Held across the menu, whose nested loop may let the list change.
    const QString sDst = pathOf(pHover);
    // From here on only these copies are used. Reading pHover or the members after the menu could
    // mix the user's choice with another list's state.
    const int nKind = m_nKind;
    const QString sLabel = m_sLabelPath;
    const QList<_CCalendarPeriod> vPeriods = m_vPeriods;
    const bool bTag = tagCondition();
    const QStringList vPaths = _CItemDragData::readList(pData, _CDragStamp::infoItemsFormat());

    enum { None, Tag, Link } nChoice = None;
    // The modifiers are compared exactly: Ctrl+Shift, for example, matches no branch, opens no
    // menu and leaves nChoice at None.
    const Qt::KeyboardModifiers nMods = pEvent->keyboardModifiers();
    if (nMods == Qt::AltModifier) {
        nChoice = Link;
    } else if (nMods == Qt::ControlModifier) {
        // Ctrl over a list that cannot tag ends as None and does not fall back to the menu.
        nChoice = bTag ? Tag : None;
    } else if (nMods == Qt::NoModifier) {
        QMenu xMenu(this);
        auto makeAction = [&xMenu](const char* pszKey, const char* pszText) {
            QAction* p = appActions().createActionForPopup(QLatin1String(pszKey), QLatin1String(pszText),
                                                           false, &xMenu);
            p->setObjectName(QLatin1String(pszKey));
            return p;
        };
        QAction* pTag = nullptr;
        if (nKind == ListPeriods) {
            pTag = makeAction("Menu.Item.DropLinkCalendar", "Link with %sCalendar%");
            // The placeholder is filled in the finished action text. With several periods the
            // first one is named, but the entry is disabled below.
            pTag->setText(pTag->text().replace(QStringLiteral("%sCalendar%"),
                                               vPeriods.isEmpty() ? QStringLiteral("--")
                                                                  : periodText(vPeriods.first())));
        } else if (nKind == ListLabel) {
            pTag = makeAction("Menu.Item.DropLinkLabel", "Label with %sLabel%");
            // Trailing slashes go first so that leafOf() sees a path ending in the label's own
            // name: "/Work/Urgent/" is shown as "Urgent".
            pTag->setText(
                pTag->text().replace(QStringLiteral("%sLabel%"),
                                     _CLocalFile::leafOf(_CLocalFile::eliminateTrailingSlashes(sLabel))));
        }
        if (pTag) {
            pTag->setEnabled(bTag);
            xMenu.addAction(pTag);
        }
        QAction* pLink = makeAction("Menu.Item.DropAsItemLink", "Make item link");
        xMenu.addAction(pLink);
        xMenu.addSeparator();
        xMenu.addAction(makeAction("Menu.Action.Cancel", "Cancel|Cancel this menu"));
        QAction* pChoice = _CUiChoices::execMenu(&xMenu, viewport()->mapToGlobal(pEvent->posF().toPoint()));
        // A dismissed menu gives null and Cancel matches neither test, so both leave nChoice at
        // None.
        if (pChoice && pChoice == pTag && pTag->isEnabled())
            nChoice = Tag;
        else if (pChoice && pChoice == pLink)
            nChoice = Link;
    }

    // This is what the drag source gets to see; it stays Ignore when nothing was chosen.
    Qt::DropAction nAction = Qt::IgnoreAction;
    if (nChoice == Link) {
        emit linkInfoItems(vPaths, sDst);
        nAction = Qt::LinkAction;
    } else if (nChoice == Tag && nKind == ListPeriods) {
        if (!vPaths.isEmpty() && vPeriods.size() == 1)
            emit calendarInfoItems(vPaths, vPeriods.first());
        nAction = Qt::CopyAction;
    } else if (nChoice == Tag && nKind == ListLabel) {
        if (!vPaths.isEmpty() && !sLabel.isEmpty())
            emit labelInfoItems(vPaths, QStringList{sLabel});
        nAction = Qt::CopyAction;
    }
    pEvent->setDropAction(nAction);
    pEvent->accept();
    QTreeWidgetEx::dropEvent(pEvent);
}
