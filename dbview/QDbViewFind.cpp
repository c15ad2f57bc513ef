// The Find command's choice of panel and the requests of both find panels: title search
// in the navigation panes, find, mark and replace in the current document.
#include "dbview/QDbView.h"

#include "core/QueryItem.h"
#include "editors/QPanelFindReplace.h"
#include "panes/QDbCalendarView.h"
#include "panes/QDbLabelView.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbOverviewList.h"
#include "panes/QDbThreadsView.h"
#include "search/QDbSavedSearchesList.h"
#include "settings/AppSettings.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"
#include "widgets/UiChoices.h"

#include <QDebug>

// Chooses the find panel for the Find command and carries out what the two panels ask for, title
// search in the navigation panes and find, mark and replace in the current document. The command
// goes by the focus first and then by the panel already open. The document handlers share one
// path: take the current editor, stop if it is missing or empty, let detectRegExp rewrite copies
// of the phrase and options, then call the editor. Find and single replace report the outcome to
// the text panel, while replace all shows a count in a box.
void QDbView::findReplaceText()
{
    _CEditInterface* E = curContentEditor();
    if (E && E->hasFocus()) {
        openTextFindPanel();
        return;
    }
    const bool bNavFocus = (m_pOutlineView && m_pOutlineView->hasFocus()) ||
                           (m_pLabelView && m_pLabelView->hasFocus()) ||
                           (m_pThreadsView && m_pThreadsView->hasFocus());
    if (m_pNavArea->isVisible() && bNavFocus) {
        // The two panels take each other's place, so opening this one closes the other.
        if (!m_pNavFindPanel->isVisible())
            m_pTextFindPanel->hide();
        m_pNavFindPanel->show();
        m_pNavFindPanel->setFocusOnFindInput();
        m_pNavFindPanel->selectAll();
        return;
    }
    // Reached when neither focus test settled the choice, for example with the focus in a find
    // input; a navigation panel that is already open keeps the command.
    if (m_pNavFindPanel->isVisible()) {
        m_pNavFindPanel->show();
        m_pNavFindPanel->setFocusOnFindInput();
        m_pNavFindPanel->selectAll();
        return;
    }
    if (!m_pTextFindPanel->isVisible()) {
        m_pNavFindPanel->hide();
        m_pTextFindPanel->show();
    }
    m_pTextFindPanel->setFocusOnFindInput();
    m_pTextFindPanel->selectAll();
    // Without a document there is nothing to replace in.
    m_pTextFindPanel->enableReplace(E && !E->isReadonly());
}

void QDbView::openTextFindPanel()
{
    qDebug().noquote() << "DbView/Find: the document's find bar";
    _CEditInterface* E = curContentEditor();
    m_pNavFindPanel->hide();
    // The text selected in the document is what the user looks for, also when the focus
    // has gone elsewhere since.
    const QString sSel = E ? E->getSelText() : QString();
    // With nothing selected, the panel keeps the phrase it already holds.
    if (!sSel.isEmpty())
        m_pTextFindPanel->setFindPrhase(sSel);
    m_pTextFindPanel->show();
    m_pTextFindPanel->setFocusOnFindInput();
    m_pTextFindPanel->selectAll();
    // A read-only document gets no replace row; without a document there is nothing to
    // replace in.
    m_pTextFindPanel->enableReplace(E && !E->isReadonly());
}

// The current tab picks the pane: 0 outline, 1 labels, 2 threads; on other tabs the request does
// nothing. The pane takes the focus before it searches, so a Find command given right afterwards
// sees the focus in a pane and returns to the navigation panel.
void QDbView::onNavFindNext(const QString& sExp, const _CFindOptions& xOpts)
{
    switch (curNavTab()) {
    case 0:
        if (m_pOutlineView) {
            m_pOutlineView->setFocus(Qt::OtherFocusReason);
            m_pOutlineView->seekToNextMatch(sExp, xOpts);
        }
        break;
    case 1:
        if (m_pLabelView) {
            m_pLabelView->setFocus(Qt::OtherFocusReason);
            m_pLabelView->seekToNextMatch(sExp, xOpts);
        }
        break;
    case 2:
        if (m_pThreadsView) {
            m_pThreadsView->setFocus(Qt::OtherFocusReason);
            m_pThreadsView->seekToNextMatch(sExp, xOpts);
        }
        break;
    default:
        break;
    }
}

void QDbView::onNavFindPanelVisibilityChanged(bool bVisible)
{
    if (bVisible)
        return;
    // Closing the panel hands the keyboard to the pane of the current tab; a tab without a pane
    // leaves the focus alone.
    if (QWidget* p = paneOfTab(curNavTab()))
        p->setFocus(Qt::OtherFocusReason);
}

// Changes both arguments in place, and only when getRegExp yields a pattern, which is why the
// callers pass copies of what the panel sent.
void QDbView::detectRegExp(QString& sExp, _CFindOptions& xOpts) const
{
    _CEditInterface* E = curContentEditor();
    if (!g_xOpt.m_bQueryAutoDetectRegExp || !E || E->isHtmlEdit())
        return;
    const QPair<QString, bool> x = _CQueryItem::getRegExp(sExp);
    if (x.first.isEmpty())
        return;
    sExp = x.first;
    xOpts.bRegExp = true;
    // The case rule that comes with the pattern overrides the one chosen in the panel.
    xOpts.bCaseSensitive = x.second;
}

void QDbView::onTextHighlightMatchOccurrences(const QString& sExp, const _CFindOptions& xOpts)
{
    _CEditInterface* E = curContentEditor();
    if (!E || E->isEmpty())
        return;
    // Old marks go before the next check, so emptying the phrase or switching off the
    // all-occurrences option also removes them.
    E->clearMatchOccurrences();
    if (sExp.isEmpty() || !xOpts.bAllOccurrences)
        return;
    QString s = sExp;
    _CFindOptions fo = xOpts;
    detectRegExp(s, fo);
    highlightMatchOccurrences(s, fo, false);
}

void QDbView::onTextFindNext(const QString& sExp, const _CFindOptions& xOpts)
{
    _CEditInterface* E = curContentEditor();
    if (!E || E->isEmpty())
        return;
    QString s = sExp;
    _CFindOptions fo = xOpts;
    detectRegExp(s, fo);
    const bool bFound = E->findText(s, fo);
    m_pTextFindPanel->setFound(bFound);
    if (!bFound)
        _CUiChoices::beep();
}

void QDbView::onTextReplace(const QString& sExp, const QString& sRepl, const _CFindOptions& xOpts)
{
    _CEditInterface* E = curContentEditor();
    if (!E || E->isEmpty())
        return;
    QString s = sExp;
    _CFindOptions fo = xOpts;
    detectRegExp(s, fo);
    const bool bDone = E->replaceText(s, sRepl, fo);
    m_pTextFindPanel->setFound(bDone);
    if (!bDone)
        _CUiChoices::beep();
}

void QDbView::onTextReplaceAll(const QString& sExp, const QString& sRepl, const _CFindOptions& xOpts)
{
    _CEditInterface* E = curContentEditor();
    if (!E || E->isEmpty())
        return;
    QString s = sExp;
    _CFindOptions fo = xOpts;
    detectRegExp(s, fo);
    const int n = E->replaceAll(s, sRepl, fo);
    // The count replaces a named placeholder, so a translated text can put it anywhere: 3 gives
    // "Total 3 replacement(s) done." A count of 0 is told in the same box, without a beep.
    QString sMsg = g_xOpt.msgOf(QStringLiteral("Prompt.Info.ReplaceFinished"),
                                QStringLiteral("Total %nDone% replacement(s) done."));
    sMsg.replace(QStringLiteral("%nDone%"), QString::number(n));
    QMsgBox xBox(sMsg, QString(), false, 0, QMainWndBase::s_pMainWnd);
    xBox.info();
}

void QDbView::onTextFindPanelVisibilityChanged(bool bVisible)
{
    if (bVisible)
        return;
    // Kinds 1 to 3 are all cleared, not just the current editor, since marks may remain in one
    // that was in front earlier.
    for (int nKind = 1; nKind <= 3; ++nKind) {
        if (_CEditInterface* p = editorOf(nKind))
            p->clearMatchOccurrences();
    }
    _CEditInterface* E = curContentEditor();
    if (E && E->hasFocus())
        E->setFocus();
}
