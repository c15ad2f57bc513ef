// The command dispatcher: every per-database command of the main window, its tool bars,
// its keys and the HTML page bridge arrives here by id and goes to its handler once the
// command state allows it.
#include "dbview/QDbView.h"

#include "core/Clock.h"
#include "core/ColorUtils.h"
#include "core/KeyModifiers.h"
#include "dbview/DbViewEvents_p.h"
#include "editors/QPanelFindReplace.h"
#include "editors/QRichTextEditEx.h"
#include "htmledit/QHtmlEditQwk.h"
#include "panes/QCalendarYearlyView.h"
#include "panes/QDbCalendarView.h"
#include "panes/QDbLabelView.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbOverviewList.h"
#include "panes/QDbTagResList.h"
#include "search/QDbSavedSearchesList.h"
#include "settings/AppSettings.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QTabWidgetEx.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QJSValue>
#include <QLocale>
#include <QPrinter>

#include <climits>

namespace {
// The time of the format brush's previous use, for the whole process.
QDateTime s_tFormatBrushLastUse;
} // namespace

// Finds the current content editor, asks queryCommandState() for permission, then switches on the
// id. False means there is no editor or the command is refused. True only says that the id was
// dispatched, since a case whose own conditions fail simply breaks. Even a command that does not
// touch the editor, such as lockDb(), needs one to exist.
bool QDbView::execCommand(uint nCmdID)
{
    qDebug().noquote() << "DbView/execCommand:" << nCmdID << commandKeyOf(nCmdID);
    _CEditInterface* E = curContentEditor();
    if (!E)
        return false;
    // Filled in by the query but not read here: only its return value decides whether the command
    // runs.
    bool bChecked = false, bVisible = false;
    if (!queryCommandState(nCmdID, bChecked, bVisible, nullptr))
        return false;
    const int nTab = curNavTab();
    switch (nCmdID) {
    case 0: {
        QPrinter xPrinter(QPrinter::HighResolution);
        print(&xPrinter);
        break;
    }
    case 1:
        setPasswd();
        break;
    case 2:
        lockDb();
        break;
    case 3:
        updateIndexData();
        break;
    case 4:
        clearIndexData();
        break;
    case 5:
        undeleteItems();
        break;
    case 6:
        emptyRecycleBin();
        break;
    case 7:
        optimizeForSize();
        break;
    case 8:
        backupDbManually();
        break;
    case 9:
        toggleEditModeByFocus();
        break;
    case 10:
        toggleEditModeForItemContents();
        break;
    // Undo and redo act on the editor only while it has the focus; otherwise the command ends
    // without effect and still returns true.
    case 11:
        if (E->hasFocus())
            E->_undo();
        break;
    case 12:
        if (E->hasFocus())
            E->_redo();
        break;
    // The conditions run from left to right, so copy() is not even called when the editor is
    // read-only, unfocused or has no selection.
    case 13:
        // The selection goes only once the copy was made.
        if (!E->isReadonly() && E->hasFocus() && E->hasSelection() && copy())
            E->deleteSelection();
        break;
    case 14:
        copy();
        break;
    // The raw id goes along because paste() itself tells 16 and 17 apart; 15 is the paste without
    // options.
    case 15:
    case 16:
    case 17:
        paste(int(nCmdID));
        break;
    case 18: {
        const QString sText = E->getSelText();
        // The item to rename is the outline's current one; with none there, the item whose
        // document the editor shows.
        QString sTarget = m_pOutlineView ? m_pOutlineView->curPath() : QString();
        if (sTarget.isEmpty())
            sTarget = E->m_sCurDocPath;
        if (!sTarget.isEmpty() && m_pOutlineView)
            m_pOutlineView->setItemTitle(m_pOutlineView->itemOf(sTarget, true), sText);
        break;
    }
    case 19:
        deleteSelectedContent();
        break;
    case 20:
        delPermanently();
        break;
    case 21:
        selectAll();
        break;
    case 22:
        invertSelect();
        break;
    case 23:
        deselect();
        break;
    case 24:
        editHtmlSrcInplace();
        break;
    case 25:
        editCurHyperlink();
        break;
    case 26:
        cancelCurHyperlink();
        break;
    case 27:
        openCurHyperlink();
        break;
    case 28:
        copyCurHyperlink();
        break;
    case 29:
        findReplaceText();
        break;
    case 30:
    case 31: {
        // When both find panels are visible the navigation one wins; when neither is, both
        // commands do nothing.
        QPanelFindReplace* p = m_pNavFindPanel->isVisible()    ? m_pNavFindPanel
                               : m_pTextFindPanel->isVisible() ? m_pTextFindPanel
                                                               : nullptr;
        if (p && nCmdID == 30)
            p->onFindNext();
        else if (p)
            p->onFindPrevious();
        break;
    }
    case 32:
        insertSymbol();
        break;
    case 33:
        E->insertPlainText(_CClock::now().toString(QLocale::system().dateTimeFormat(QLocale::ShortFormat)));
        break;
    case 34:
        insertCustomTimeStamp();
        break;
    case 35:
        insertItemLink();
        break;
    case 36:
        insertAttachmentLink();
        break;
    // Ids 37, 38 and 39 become positions 0, 1 and 2, which newItemAt() casts to _TNewItemPos, so
    // the ids must stay in the order of that enum.
    case 37:
    case 38:
    case 39:
        newItemAt(int(nCmdID) - 37);
        break;
    case 43:
        if (nTab == 0 && m_pOutlineView)
            m_pOutlineView->expandCollapse(QString(), true);
        else if (nTab == 1 && m_pLabelView)
            m_pLabelView->expandCollapse(QString(), true);
        break;
    case 44:
    case 45: {
        const int nLevel = nCmdID == 44 ? 0 : 65535;
        if (nTab == 0 && m_pOutlineView)
            m_pOutlineView->expandToLevel(nLevel);
        else if (nTab == 1 && m_pLabelView)
            m_pLabelView->expandToLevel(nLevel);
        break;
    }
    case 40:
        customizeItemIcon();
        break;
    case 41:
        revertToDefIcon();
        break;
    case 42:
        sortChildItems();
        break;
    case 46:
        linkInfoItems();
        break;
    case 47:
        unlinkInfoItems();
        break;
    case 48:
        symLinkToInfoItem();
        break;
    case 49:
        cancelSymLink();
        break;
    case 50:
        jumpToRealItem();
        break;
    case 51:
        linkInfoItemsWithCalendar();
        break;
    case 52:
        unlinkCalendar();
        break;
    case 53:
        setAsReminder();
        break;
    case 54:
        labelInfoItems();
        break;
    case 55:
        unlabelInfoItems();
        break;
    case 56:
        moveItemsUp();
        break;
    case 57:
        moveItemsDown();
        break;
    case 58:
        // Moves change the database: refused while it is read-only.
        if (!refuseWhenLocked())
            moveItemsTo();
        break;
    case 60:
        customItemStyle();
        break;
    case 80:
        importFilesAsAttachments();
        break;
    case 81:
        importFilesAsShortcuts();
        break;
    case 82:
        exportAttachmentFiles();
        break;
    case 83:
        commentOnAttachment();
        break;
    // Opens the item chosen in whichever list is both visible and focused, the tag results being
    // asked first. The path stays empty when neither qualifies, and then nothing opens.
    case 102: {
        QString sPath;
        if (isTagResListVisible() && tagResListHasFocus())
            sPath = curTagResult();
        else if (isRelationPaneVisible() && relationPaneHasFocus())
            sPath = curRelatedInfoItem();
        if (!sPath.isEmpty())
            m_pEvents->onOpenTagResultItem(sPath);
        break;
    }
    // Both ids do the same here; the tab picks the direction. Tab 1 needs a current label, tab 3
    // exactly one selected period, so with two periods selected nothing is linked.
    case 103:
    case 104:
        if (nTab == 1 && m_pLabelView && !m_pLabelView->curLabelPath().isEmpty())
            applyLabelToInfoItems();
        else if (nTab == 3 && m_pCalendarView && m_pCalendarView->selectedPeriods().size() == 1)
            linkCalendarWithInfoItems();
        break;
    case 105:
        listUnlabelledItems();
        break;
    case 111:
        seekCalendar();
        break;
    case 118:
        onCalendarListAll();
        break;
    // Refused under the same condition as command 58, because promoting items also changes the
    // database.
    case 59:
        if (!refuseWhenLocked())
            promoteItemsToTopLevel();
        break;
    case 61:
        setTextFont();
        break;
    case 62:
        E->toggleBold();
        break;
    case 63:
        E->toggleItalic();
        break;
    case 64:
        E->toggleUnderline();
        break;
    case 65:
        E->toggleStrikeout();
        break;
    case 66:
        E->toggleSuperscript();
        break;
    case 67:
        E->toggleSubscript();
        break;
    // Each colour falls back on its own when its setting does not parse to a valid colour: black
    // for the text, yellow for the background.
    case 68: {
        QColor clrFore = _CColorUtils::fromString(g_xOpt.m_sDocumentHighlightingForeColor);
        QColor clrBack = _CColorUtils::fromString(g_xOpt.m_sDocumentHighlightingBackColor);
        E->setForeColor(clrFore.isValid() ? clrFore : QColor(Qt::black));
        E->setBackColor(clrBack.isValid() ? clrBack : QColor(Qt::yellow));
        break;
    }
    case 69:
        formatBrush();
        break;
    case 70:
        E->setAlignLeft();
        break;
    case 71:
        E->setAlignRight();
        break;
    case 72:
        E->setAlignCenter();
        break;
    case 73:
        E->toggleNumberedList();
        break;
    case 74:
        E->toggleBulletedList();
        break;
    case 75:
        E->indent();
        break;
    case 76:
        E->outdent();
        break;
    // lineSpacing() takes the command id, not an index, and subtracts 77 itself.
    case 77:
    case 78:
    case 79:
        lineSpacing(int(nCmdID));
        break;
    case 84:
        openAttachmentInplace();
        break;
    case 86:
        openAttachmentWith();
        break;
    case 87:
        goBackForward(-1);
        break;
    case 88:
        goBackForward(1);
        break;
    case 89:
        addBookmark();
        break;
    case 90:
        manageBookmarks();
        break;
    case 91:
        openDefNote(QString());
        break;
    case 92:
        openAutoSelect(QString());
        break;
    case 93:
        openImageGallery(QString());
        break;
    // Ids 94, 95 and 96 select editors 1, 2 and 3.
    case 94:
    case 95:
    case 96:
        selectContentEditor(int(nCmdID) - 93);
        break;
    // The three zoom commands share a case so that the editor's status message is renewed after
    // each of them.
    case 97:
    case 98:
    case 99:
        if (nCmdID == 97)
            E->zoomIn();
        else if (nCmdID == 98)
            E->zoomOut();
        else
            E->zoomReset();
        showContentEditorStatsMsg();
        break;
    case 100: {
        // The new state is the opposite of what this editor has now, not of the stored setting.
        // Rich-text and plain editors then remember it, each in its own setting; for the HTML
        // editor nothing is stored.
        const bool bWrap = !E->isTextWrappable();
        E->setTextWrappable(bWrap);
        if (E->isRichEdit())
            g_xOpt.m_bRichEditWordWrappable = bWrap;
        else if (E->isPlainEdit())
            g_xOpt.m_bPlainEditWordWrappable = bWrap;
        break;
    }
    case 101:
        renderMarkdownInplace();
        break;
    case 106:
        // The setting is flipped before the reload, so that the list is rebuilt with the new
        // value.
        g_xOpt.m_bNavLabelSearchSubLabels = !g_xOpt.m_bNavLabelSearchSubLabels;
        if (m_pTagResList)
            m_pTagResList->reloadItems();
        break;
    case 107:
        if (m_pCalendarView)
            m_pCalendarView->setViewMode(QDbCalendarView::Monthly);
        // Stored even when there is no calendar view to switch: 0 stands for monthly, 1 for
        // yearly.
        g_xOpt.m_uNavCalendarViewMode = 0;
        break;
    case 108:
        if (m_pCalendarView)
            m_pCalendarView->setViewMode(QDbCalendarView::Yearly);
        g_xOpt.m_uNavCalendarViewMode = 1;
        break;
    case 109:
        if (m_pCalendarView)
            m_pCalendarView->seekToDay(QCalendarMonthlyView::Today);
        break;
    case 110:
        if (m_pCalendarView && m_pCalendarView->yearlyView())
            m_pCalendarView->yearlyView()->showThisMonth();
        break;
    // Ids 112 to 117 become SpecialDate values 1 to 6, for example 114 gives 3, so the ids must
    // keep the order of that enum. Today has its own command, 109.
    case 112:
    case 113:
    case 114:
    case 115:
    case 116:
    case 117:
        if (m_pCalendarView)
            m_pCalendarView->seekToDay(QCalendarMonthlyView::SpecialDate(int(nCmdID) - 111));
        break;
    case 119:
    case 120: {
        // A local copy, so the flag set for command 120 reaches this one run of the search and
        // leaves the listed search as it was. An id of -1 means there is no search to run.
        _CQueryItem xQI = m_pSavedSearchesList ? m_pSavedSearchesList->curSearch() : _CQueryItem();
        if (xQI.m_nID != -1) {
            if (nCmdID == 120)
                xQI.m_bRangeWithinResults = true;
            emit advancedSearch(xQI);
        }
        break;
    }
    case 121:
        if (m_pOverviewList) {
            // Qt stacks override cursors, so each set needs its restore; an early return added
            // between the two would leave the wait cursor on.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_pOverviewList->loadOverview();
            QApplication::restoreOverrideCursor();
        }
        break;
    case 122:
        if (m_pOverviewList) {
            const bool bShow = !m_pOverviewList->isDetailShown();
            m_pOverviewList->showDetail(bShow);
            g_xOpt.m_bNavOverviewShowStgStats = bShow;
        }
        break;
    // An id without a case, such as 85, ends here if the state query lets it through, and still
    // counts as dispatched.
    default:
        break;
    }
    return true;
}

// Creates an item in the outline on tab 0 or a label on tab 1; on other tabs it does nothing. The
// position is cast without a range check, so callers must pass a valid _TNewItemPos value.
void QDbView::newItemAt(int nPos)
{
    const int nTab = curNavTab();
    if (nTab == 0 && m_pOutlineView) {
        // In-place editing is ended first, so that no open title editor is left while the tree
        // gains an item.
        m_pOutlineView->exitEditMode();
        const QString sNew = m_pOutlineView->newItem(QTreeWidgetEx::_TNewItemPos(nPos), QString());
        // An empty path means that no item was made, so there is nothing to link with the
        // calendar.
        if (!sNew.isEmpty() && g_xOpt.m_bNavOutlineLinkCalendarWithNewItems) {
            const QDate dToday = _CClock::now().date();
            // Today is both start and end, which makes a one-day entry without repetition.
            linkCalendar(QStringList{sNew}, _CCalendarItem(0, dToday, dToday, _CCalendarItem::RepeatNone, 0));
        }
    } else if (nTab == 1 && m_pLabelView) {
        m_pLabelView->exitEditMode();
        m_pLabelView->newItem(m_pLabelView->currentItem(), QTreeWidgetEx::_TNewItemPos(nPos));
    }
}

// Switches the format brush. The use count is the whole state: 0 is off, 1 is on, INT_MAX is
// sticky. The first use stores the format at the cursor and sets 1, or INT_MAX with Ctrl held. A
// second use turns the brush off, unless it follows within 400 ms, which makes it sticky. Only the
// HTML and rich-text editors have a brush.
void QDbView::formatBrush()
{
    _CEditInterface* E = curContentEditor();
    if (!E || !(E->isHtmlEdit() || E->isRichEdit()))
        return;
    const QDateTime tNow = _CClock::now();
    if (!s_tFormatBrushLastUse.isValid())
        s_tFormatBrushLastUse = tNow;
    // A reference, so the assignments below write straight to the application settings, and the
    // state outlives this call and is shared by all views.
    int& nUses = g_xOpt.m_nFormatBrushMode;
    if (nUses < 1) {
        nUses = 1;
        // The format is taken only when the brush is switched on; the second use of a double keeps
        // the format stored by the first.
        E->getTextFormatAtCursor(g_xOpt.m_xFormatBrush);
        if (_CKeyModifiers::current() & Qt::ControlModifier)
            nUses = INT_MAX;
    } else {
        nUses = 0;
        // With uses at 0, 300 and 900 ms, the second finds a gap of 300 and gives INT_MAX, and the
        // third finds 600 and leaves 0.
        if (s_tFormatBrushLastUse.msecsTo(tNow) < 401)
            nUses = INT_MAX; // a double use makes the brush sticky
    }
    // Must come after the comparison above: set earlier, the gap would be 0 and a second use could
    // never switch the brush off.
    s_tFormatBrushLastUse = tNow;
    if (nUses < 1)
        unsetFormatBrushCursor();
    else
        setFormatBrushCursor();
}

// Accepts ids 77 to 79 only, because the index is used unchecked. Id 78 gives index 1, hence the
// 15x script for HTML or 150.0 percent for rich text, so both tables must keep the same order. The
// plain editor has no line spacing and is passed over.
void QDbView::lineSpacing(int nCmdID)
{
    _CEditInterface* E = curContentEditor();
    if (!E)
        return;
    const int i = nCmdID - 77;
    if (E->isHtmlEdit()) {
        static const char* const vIds[] = {"p.LineSpacing1x", "p.LineSpacing15x", "p.LineSpacing2x"};
        // The HTML editor's spacing is set by a plugin script, which only the main window can run;
        // without that window nothing happens.
        if (QMainWndBase* pWnd = QMainWndBase::s_pMainWnd)
            pWnd->runPluginScriptByID(QString::fromLatin1(vIds[i]), QJSValue(), false);
    } else if (E->isRichEdit() && m_pRichEdit) {
        static const double vLevels[] = {100.0, 150.0, 200.0};
        m_pRichEdit->setLineSpacingProportional(vLevels[i]);
    }
}

bool QDbView::openSearchResultEntry(const QString& sQsfPath, const QString& sTxtToHilite)
{
    return m_pEvents->showSearchHit(sQsfPath, sTxtToHilite);
}
