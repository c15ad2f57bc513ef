// The main window's view-facing half: commands handed to the search results or the current
// view, the editor-mode button, search results and cross-database links, the reminder road,
// the recent-database menu and the About box.
#include "app/QDashboard.h"
#include "app/QDlgAbout.h"
#include "app/QMainWnd.h"
#include "widgets/QComboBoxFontSize.h"
#include "core/FileSizeScale.h"
#include "core/DateTimeSmart.h"
#include "core/KeyModifiers.h"
#include "core/LocalFile.h"
#include "editors/EditInterface.h"
#include "model/DbItem.h"
#include "model/DbItems.h"
#include "model/DbLayout.h"
#include "panes/QReminderPane.h"
#include "plugins/PluginRun.h"
#include "search/QDbSearchResPane.h"
#include "search/QSearchResList.h"
#include "search/QueryResult.h"
#include "settings/AppSettings.h"
#include "settings/MruDbEntry.h"
#include "widgets/QMsgBox.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/QToolButtonTransparent.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QCommandLinkButton>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>

namespace {
// Shows a modal warning whose text comes from the settings under sKey, with sDefault as the
// fallback wording. The strings in vLines, such as the paths concerned, are added as message
// lines; an empty list adds none.
void warn(QWidget* pParent, const QString& sKey, const QString& sDefault, const QStringList& vLines)
{
    QMsgBox xBox(g_xOpt.msgOf(sKey, sDefault), QString(), false, 0, pParent);
    xBox.m_vMsgLines << vLines;
    xBox.warning();
}

// Kept in one place because a search result and a reminder can both point to a database that is no
// longer open, and both pass it with the same message key.
const QString s_sTargetDbClosed =
    QStringLiteral("The target database might have been closed. You may want to "
                   "reopen it from the [File - Recently used databases] menu.");
} // namespace

// ---- command dispatch ----

void QMainWnd::onDbViewAction()
{
    auto* pAct = qobject_cast<QAction*>(sender());
    if (!pAct || isLockScreenVisible())
        return;
    const uint nID = pAct->data().toUInt();
    // While the result list has the focus, the selection commands 21 to 23 and the open command
    // 102 belong to it and not to the view. Other numbers fall through to the current view.
    if (m_pSearchResPane && m_pSearchResPane->hasFocus()) {
        switch (nID) {
        case 21:
            m_pSearchResPane->selectAll();
            return;
        case 22:
            m_pSearchResPane->invertSelection();
            return;
        case 23:
            m_pSearchResPane->deselect();
            return;
        case 102: {
            _CQueryResult2 x;
            // With no current result nothing is opened, yet the command still ends here, so it
            // does not act on the view behind the list.
            if (m_pSearchResPane->getCurrentSearchResult(x))
                onOpenSearchResultEntry(x);
            return;
        }
        default:
            break;
        }
    }
    QDbView* p = dbView(-1);
    if (!p)
        return;
    // Command 29 opens the view's find panel directly unless m_bFindByKey is set; in that case it
    // goes through execCommand like the others.
    if (nID == 29 && !m_bFindByKey)
        p->openTextFindPanel();
    else
        p->execCommand(nID);
}

QString QMainWnd::editorModeText() const
{
    QDbView* pView = dbView(-1);
    _CEditInterface* pEditor = pView ? pView->curContentEditor() : nullptr;
    if (!pEditor)
        return QString();
    // HTML is asked first, then rich text; an editor that is neither counts as plain text.
    const int nKind = pEditor->isHtmlEdit()   ? int(_CEditInterface::HtmlEdit)
                      : pEditor->isRichEdit() ? int(_CEditInterface::RichEdit)
                                              : int(_CEditInterface::PlainEdit);
    return editorModeTextOf(nKind, pEditor->docFile(), !pEditor->m_sCurDocPath.isEmpty(),
                            pEditor->isReadonly());
}

QString QMainWnd::editorModeTextOf(int nKind, const QString& sDoc, bool bHasFolder, bool bReadonly)
{
    // A folder without a document is the gallery case. It returns early because there is no
    // extension to judge and no View or Edit suffix is wanted.
    if (bHasFolder && sDoc.isEmpty())
        return g_xOpt.msgOf(QStringLiteral("Info.Editor.ImageGallery"), QStringLiteral("Image Gallery"));
    const bool bPlain = nKind == _CEditInterface::PlainEdit, bRich = nKind == _CEditInterface::RichEdit;
    // Two forms are kept: the label shows the extension in the file's own spelling, while the
    // comparisons use lower case.
    const QString sExtAsIs = _CLocalFile::extOf(sDoc, false);
    const QString sExt = sExtAsIs.toLower();
    auto fnIn = [&sExt](const QStringList& v) {
        // A document without an extension matches no list, even if a list in the settings holds an
        // empty entry.
        return !sExt.isEmpty() && v.contains(sExt, Qt::CaseInsensitive);
    };
    const QString sSource =
        g_xOpt.msgOf(QStringLiteral("Info.Editor.SourceCode"), QStringLiteral("Source (%sType%)"))
            .replace(QStringLiteral("%sType%"), QLatin1Char('.') + sExtAsIs);
    // An extension may stand in several lists. This flag lets the HTML and rich editors keep their
    // own label for such a document, while the plain editor, which shows the markup itself, calls
    // it source.
    const bool bHtmlOrRich = fnIn(g_xOpt.m_vExtsHtmlDocs) || fnIn(g_xOpt.m_vExtsRichDocs);
    QString sLabel;
    if (fnIn(g_xOpt.m_vExtsMarkdown))
        sLabel = g_xOpt.msgOf(QStringLiteral("Info.Editor.Markdown"), QStringLiteral("Markdown"));
    else if (fnIn(g_xOpt.m_vExtsImages))
        sLabel = bPlain && sExt == QLatin1String("svg")
                     ? QStringLiteral("SvgXml")
                     : g_xOpt.msgOf(QStringLiteral("Info.Editor.Image"), QStringLiteral("Image"));
    else if (bPlain)
        sLabel = bHtmlOrRich || fnIn(g_xOpt.m_vExtsSourceCode)
                     ? sSource
                     : g_xOpt.msgOf(QStringLiteral("Info.Editor.Text"), QStringLiteral("Text"));
    else if (bRich)
        sLabel = !bHtmlOrRich && fnIn(g_xOpt.m_vExtsSourceCode)
                     ? sSource
                     : g_xOpt.msgOf(QStringLiteral("Info.Editor.Rich"), QStringLiteral("Rich"));
    else
        sLabel = !bHtmlOrRich && fnIn(g_xOpt.m_vExtsSourceCode)
                     ? sSource
                     : g_xOpt.msgOf(QStringLiteral("Info.Editor.Html"), QStringLiteral("Html"));
    return sLabel + QLatin1Char(' ') +
           (bReadonly ? g_xOpt.msgOf(QStringLiteral("Info.Editor.Viewing"), QStringLiteral("View"))
                      : g_xOpt.msgOf(QStringLiteral("Info.Editor.Editing"), QStringLiteral("Edit")));
}

void QMainWnd::onContentEditorChanged()
{
    if (!m_pBtnEditorMode)
        return;
    QDbView* pView = dbView(-1);
    _CEditInterface* pEditor = pView ? pView->curContentEditor() : nullptr;
    const int n = QToolButtonTransparent::iconSide();
    // Without an editor the button falls back to the viewing icon, and editorModeText() gives it
    // an empty text.
    const QString sIconKey = !pEditor || pEditor->isReadonly() ? QStringLiteral("Info.Editor.Viewing")
                                                               : QStringLiteral("Info.Editor.Editing");
    m_pBtnEditorMode->setIcon(g_xOpt.iconByKey(sIconKey, QSize(n, n)));
    m_pBtnEditorMode->setText(editorModeText());
    onUI_TextFontSizeList();
    // Needed although the list update can call it too: that call returns early when the size mode
    // is unchanged, and the new editor may still have a different font size.
    onUI_TextFontSizeValue();
}

void QMainWnd::onUI_TextFontSizeList()
{
    QDbView* pView = dbView(-1);
    _CEditInterface* pEditor = pView ? pView->curContentEditor() : nullptr;
    if (!pEditor || !m_pFontSizeBox)
        return;
    // The HTML editor takes HTML font sizes, the rich and plain-text editors point sizes.
    const int nMode = pEditor->isHtmlEdit()                               ? QComboBoxFontSize::ModeHtml
                      : (pEditor->isRichEdit() || pEditor->isPlainEdit()) ? QComboBoxFontSize::ModePreset
                                                                          : QComboBoxFontSize::ModeNone;
    // Editors of the same mode share one size list, so switching between them does not refill the
    // box.
    if (nMode == m_pFontSizeBox->mode())
        return;
    // Refilling moves the current entry; that is no size the user chose.
    const bool bWasBusy = m_bBusy;
    // The old value is put back afterwards instead of false, so a caller that was already busy
    // stays busy.
    m_bBusy = true;
    m_pFontSizeBox->initSizeList(nMode);
    m_bBusy = bWasBusy;
    onUI_TextFontSizeValue();
}

void QMainWnd::onDocOpenedInplace(bool)
{
    showTemporaryStatus(QString(), 0);
}

// ---- search results ----

void QMainWnd::onOpenSearchResultEntry(const _CQueryResult2& xResult)
{
    QDbView* pView = dbView(xResult.m_sDbPath);
    // The result list can outlast the database it came from, so the view may be gone or may have
    // lost its database. The path is shown in the warning to tell the user which file to reopen.
    if (!pView || !pView->db()) {
        warn(this, QStringLiteral("Prompt.Warn.TargetDbClosed"), s_sTargetDbClosed, {xResult.m_sDbPath});
        return;
    }
    // The tab is brought to the front before the entry is opened, so it stays in front even if
    // opening fails and the warning appears.
    m_pDbTabs->setCurrentWidget(pView);
    const QString sHilite = m_pSearchResPane ? m_pSearchResPane->txtToHilite() : QString();
    if (!pView->openSearchResultEntry(_CLocalFile::concatenate(xResult.m_sItemPath, xResult.m_sEntryName),
                                      sHilite))
        warn(this, QStringLiteral("Prompt.Warn.OpenResultEntry"),
             QStringLiteral("Failed to open the result item."), {xResult.m_sItemPath, xResult.m_sEntryName});
}

void QMainWnd::onOpenHyperlinkCrossDb(const QString& sDbPath, const QString& sLink)
{
    // A link never makes a database: only an existing, non-empty file is opened, and it
    // still has to pass the signature test.
    const QFileInfo xInfo(sDbPath);
    // The size test applies only to a file that is not open yet; a link into a database that
    // already has a view goes straight on.
    if (!dbView(sDbPath) && xInfo.isFile() && xInfo.size() == 0) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.InvalidDbIdentifier"),
                                  QStringLiteral("Invalid file identifier detected.")),
                     QString(), false, 0, this);
        xBox.m_vMsgLines << sDbPath;
        xBox.critical();
        return;
    }
    openMountDb(sDbPath, false);
    // Success is judged by whether a view for the path now exists. If opening failed or was given
    // up, the link is dropped here.
    QDbView* pView = dbView(sDbPath);
    if (!pView)
        return;
    QPointer<QDbView> pGuard(pView);
    // The link is followed half a second later from the event loop. The view is the timer's
    // context object, so Qt drops the call if the tab is closed in the meantime, and the link text
    // is captured by value because the parameter is gone by then.
    QTimer::singleShot(500, pView, [pGuard, sLink] {
        if (pGuard)
            pGuard->openHyperlink(sLink);
    });
}

bool QMainWnd::getCurrentSearchResult(_CQueryResult2& xOut) const
{
    return m_pSearchResPane && m_pSearchResPane->getCurrentSearchResult(xOut);
}

int QMainWnd::getSelectedSearchResults(std::vector<_CQueryResult2>& vOut) const
{
    return m_pSearchResPane ? m_pSearchResPane->getSelectedSearchResults(vOut) : 0;
}

// Narrows the selection to one database. Matches are appended to vOut, which is not cleared, and
// only they are counted: with 5 results selected, 2 of them from sDbPath, it adds 2 and returns 2.
int QMainWnd::getSelectedSearchResults(std::vector<_CQueryResult>& vOut, const QString& sDbPath) const
{
    std::vector<_CQueryResult2> v;
    getSelectedSearchResults(v);
    int n = 0;
    for (const _CQueryResult2& x : v) {
        // Compared through isEquivalent and not as plain strings, so the decision whether two
        // paths mean the same file stays in _CLocalFile.
        if (_CLocalFile::isEquivalent(x.m_sDbPath, sDbPath)) {
            vOut.emplace_back(x.m_sItemPath, x.m_sEntryName);
            ++n;
        }
    }
    return n;
}

int QMainWnd::getSelectedSearchResultsOfDb(QList<QPair<QString, QString>>& vOut, const QString& sDbPath) const
{
    std::vector<_CQueryResult> v;
    // v starts empty, so n is also the number of pairs appended below.
    const int n = getSelectedSearchResults(v, sDbPath);
    for (const _CQueryResult& x : v)
        vOut.append(qMakePair(x.m_sItemPath, x.m_sEntryName));
    return n;
}

int QMainWnd::getSearchResults(const _CDbItem* pDb, std::vector<_CQueryResult2>& vOut) const
{
    return m_pSearchResPane ? m_pSearchResPane->getSearchResults(pDb, vOut) : 0;
}

int QMainWnd::delistSearchResults(const QString& sDbPath, const QStringList& vQsfPaths)
{
    QDbView* pView = dbView(sDbPath);
    if (!m_pSearchResPane || !pView || !pView->db())
        return 0;
    std::vector<_CQueryResult> v;
    for (const QString& s : vQsfPaths) {
        // Splits at the last slash into item path and entry name: "/notes/a/report.txt" gives
        // "/notes/a" and "report.txt". A path without a slash is passed whole with an empty name.
        const int n = s.lastIndexOf(QLatin1Char('/'));
        v.emplace_back(n > 0 ? s.left(n) : s, n > 0 ? s.mid(n + 1) : QString());
    }
    return m_pSearchResPane->list()->delist(pView->db(), v);
}

int QMainWnd::countOfSearchResults(bool bInclDbItems) const
{
    return m_pSearchResPane ? m_pSearchResPane->getCount(bInclDbItems) : 0;
}

int QMainWnd::countOfSelectedSearchResults() const
{
    return m_pSearchResPane ? m_pSearchResPane->getSelCount() : 0;
}

bool QMainWnd::searchResPaneHasFocus() const
{
    return m_pSearchResPane && m_pSearchResPane->hasFocus();
}

bool QMainWnd::isSearchResPaneVisible() const
{
    return m_pSearchResPane && m_pSearchResPane->isVisible();
}

// ---- reminders ----

void QMainWnd::onDetectReminder(const std::vector<_CAlarmEntry>& vEntries)
{
    // The reporting view is known only through sender(), so this has to run as a slot of a QDbView
    // signal; a direct call would find no view and return.
    auto* pView = qobject_cast<QDbView*>(sender());
    if (!pView || !m_pReminderPane)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The view reports every due reminder at each check; only one the pane does not list
    // yet brings it back, so a pane closed by the user stays closed until then.
    bool bNew = false;
    const QString sDbPath = pView->db() ? pView->db()->dbFilePath() : QString();
    for (const _CAlarmEntry& x : vEntries) {
        // The question has to come before addReminder, since afterwards the pane would list the
        // entry and nothing would ever look new. Once bNew is true it stays true for the rest of
        // the loop.
        bNew = bNew || !m_pReminderPane->hasReminder(sDbPath, x.m_sItemPath);
        m_pReminderPane->addReminder(pView->db(), x);
    }
    // Behind the lock screen the reminders are listed (the badge counts them) but the
    // pane stays hidden; it shows them at the first check after the unlock.
    m_bRemindersUnseen = m_bRemindersUnseen || bNew;
    // The flag outlives this call: a reminder first seen behind the lock screen is no longer new
    // at the next check, and without the flag the pane would not open for it.
    if (m_bRemindersUnseen && !isLockScreenVisible()) {
        m_bRemindersUnseen = false;
        m_pReminderPane->setVisible(true);
    }
    QApplication::restoreOverrideCursor();
}

void QMainWnd::onReminderOpenInfoItem(const QString& sDbPath, const QString& sQsfPath)
{
    QDbView* pView = dbView(sDbPath);
    if (!pView) {
        warn(this, QStringLiteral("Prompt.Warn.TargetDbClosed"), s_sTargetDbClosed, {});
        return;
    }
    m_pDbTabs->setCurrentWidget(pView);
    _CDbItem* pDb = pView->db();
    // The tests run from left to right and stop at the first failure, so the view is asked to go
    // to the item only when it exists and is not in the recycle bin.
    const bool bOk = pDb && pDb->exists(sQsfPath) && !isInRecycleBin(sQsfPath) &&
                     pView->setCurInfoItem(sQsfPath, QString(), true);
    if (!bOk)
        warn(this, QStringLiteral("Prompt.Warn.OpenReminderEntry"),
             QStringLiteral("Failed to open the info item."), {});
}

void QMainWnd::onReminderRefresh()
{
    // Asks each open view to check again; the null test in the loop condition covers a window
    // without tabs.
    for (int i = 0; m_pDbTabs && i < m_pDbTabs->count(); ++i) {
        if (QDbView* p = qobject_cast<QDbView*>(m_pDbTabs->widget(i)))
            p->detectReminder();
    }
}

// ---- recent databases ----

void QMainWnd::onUI_ClearMru()
{
    // While locked, the entry keeps whatever state it had.
    if (QAction* p = action(QStringLiteral("Menu.Mru.Clear")); p && !isLockScreenVisible())
        p->setEnabled(!g_xOpt.m_vMRUDBs.isEmpty());
}

void QMainWnd::onPrepareMenuDbMru()
{
    QMenu* pMenu = m_pMenuRecentDbs;
    QAction* pClear = action(QStringLiteral("Menu.Mru.Clear"));
    if (!pMenu || !pClear)
        return;
    // The entries are the menu's own: clearing it releases them.
    for (QAction* p : pMenu->actions()) {
        // actions() returns a copy of the list, so removing entries during the loop is allowed.
        // The Clear action is spared for reuse, and the parent test keeps actions owned elsewhere
        // from being deleted.
        pMenu->removeAction(p);
        if (p != pClear && p->parent() == pMenu)
            delete p;
    }
    // Put back before the early return below, so the menu still offers Clear, enabled or not, when
    // there are no entries to list.
    pMenu->addAction(pClear);
    onUI_ClearMru();
    if (g_xOpt.m_vMRUDBs.isEmpty() || isLockScreenVisible())
        return;
    // The separator goes in front of Clear, and each entry is then inserted in front of the
    // separator. This gives the entries in list order, the separator, and Clear at the end.
    QAction* pSep = pMenu->insertSeparator(pClear);
    const int nMax = g_xOpt.m_nMRUDBsCacheListMaxNum;
    for (int i = 0; i < g_xOpt.m_vMRUDBs.size() && i < nMax; ++i) {
        const QString sPath = g_xOpt.m_vMRUDBs[i].m_sDbFilePath;
        QString sShown = sPath;
        sShown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The number is filled in before the path, so a percent sequence in the path is not
        // mistaken for a place marker. The longer form below inserts path, size and date in one
        // call for the same reason.
        QString sText = QStringLiteral("%1. %2").arg(i + 1).arg(sShown);
        const QFileInfo xInfo(sPath);
        // Paths starting with two slashes are network shares. They are ruled out first, so
        // building the menu does not wait for a server that may not answer; such entries, and
        // missing or empty files, show only number and path.
        if (!sPath.startsWith(QLatin1String("//")) && xInfo.isFile() && xInfo.size() >= 1)
            sText = QStringLiteral("%1. %2 [%3, %4]")
                        .arg(i + 1)
                        .arg(sShown, _CFileSizeScale(xInfo.size(), QString(), true)._format(),
                             _CDateTimeSmart(xInfo.lastModified()).smartString());
        auto* pAct = new QAction(sText, pMenu);
        pAct->setStatusTip(g_xOpt.msgOf(QStringLiteral("Info.Hint.OpenDbMru"), QStringLiteral("Open")) +
                           QStringLiteral(": ") + sPath);
        pAct->setData(sPath);
        connect(pAct, &QAction::triggered, this, &QMainWnd::onOpenMru);
        pMenu->insertAction(pSep, pAct);
    }
}

void QMainWnd::onOpenMru()
{
    QString sPath;
    // Serves both the menu entries, which hold the path in their data, and command link buttons,
    // which hold it in the "_data" property.
    if (auto* pAct = qobject_cast<QAction*>(sender()))
        sPath = pAct->data().toString();
    else if (auto* pBtn = qobject_cast<QCommandLinkButton*>(sender()))
        sPath = pBtn->property("_data").toString();
    _CMruDbEntry x;
    // Only a path still found among the recent databases is opened; a stale or empty one is
    // ignored without a message.
    if (sPath.isEmpty() || !g_xOpt.getRecentDbInfo(sPath, x))
        return;
    openMountDb(sPath, _CKeyModifiers::current() & Qt::ControlModifier);
}

void QMainWnd::onOpenMruFromDashboard(const QString& sPath)
{
    // Opening runs events (boxes, the password prompt): a second click waits its turn.
    static bool s_bRunning = false;
    if (s_bRunning) {
        qWarning().noquote() << "No re-entering of process loading database";
        return;
    }
    // The destructor clears the flag on every way out, including the early return below. Without
    // that, one ignored click would block all later ones.
    struct _CGuard
    {
        _CGuard() { s_bRunning = true; }
        ~_CGuard() { s_bRunning = false; }
    } xGuard;
    _CMruDbEntry x;
    if (sPath.isEmpty() || !g_xOpt.getRecentDbInfo(sPath, x))
        return;
    // Set only after the checks, so the early return cannot leave the wait cursor behind; each
    // override has to be matched by one restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    openMountDb(sPath, _CKeyModifiers::query() & Qt::ControlModifier);
    QApplication::restoreOverrideCursor();
}

void QMainWnd::onClearMru()
{
    // The question can be switched off in the settings, in which case the list is emptied at once.
    // Only the list goes; the database files are not touched.
    if (g_xOpt.m_bAppPromptOnClearMruList) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.ClearMruList"),
                                  QStringLiteral("Clearing the Recently used databases list; Proceed?")),
                     QString(), false, 0, this);
        if (!QMsgBox::isYes(xBox.confirm()))
            return;
    }
    g_xOpt.m_vMRUDBs.clear();
    // The dashboard needs telling, while the menu takes its entries from the list whenever
    // onPrepareMenuDbMru rebuilds it.
    if (m_pDashboard)
        m_pDashboard->refreshInterface();
}

// ---- About ----

void QMainWnd::onAbout()
{
    QDlgAbout xDlg(this);
    xDlg.exec();
}
