// The plugin object's databases and views: opening, committing and closing tabs, the state
// of an open database, refreshing panes and reading or setting what is current.
#include "plugins/PluginContext.h"
#include "plugins/PluginScriptable.h"

#include "dbview/QDbView.h"
#include "model/DbItem.h"
#include "widgets/CalendarItem.h"
#include "widgets/QMainWndBase.h"

#include <QFileInfo>
#include <QJSEngine>

namespace {
// Commits the view's database when it is writable and has unsaved changes.
void commitIfDirty(QDbView* pView)
{
    // A read-only view is skipped even when it reports changes, and an unchanged one is left
    // alone. A null view is accepted, so callers can pass the result of viewAt straight in.
    if (pView && !pView->isReadonly() && pView->isDirty())
        pView->commitChanges();
}
} // namespace

// Turns a script's index into a tab position that exists now. Any negative index stands for the
// current tab; other values are checked against the number of tabs. With three tabs open, 2 gives
// 2, 3 gives -1, and -5 gives whatever posOfDb() reports. The result is also -1 when there is no
// main window or the current position is itself out of range, so callers need only test for a
// negative value.
int _CPluginScriptable::existingTabPos(int iDbPos)
{
    QMainWndBase* pWnd = QMainWndBase::s_pMainWnd;
    if (!pWnd)
        return -1;
    const int iPos = iDbPos < 0 ? pWnd->posOfDb() : iDbPos;
    return (iPos >= 0 && iPos < pWnd->countOfDbViews()) ? iPos : -1;
}

// The path must name an existing file, so an empty path, a folder or a missing file is refused
// before the window is asked. This method therefore opens databases but does not create them.
// Success means that the window handed back a view.
bool _CPluginScriptable::openDb(const QString& sDbFn, bool bRO) const
{
    QMainWndBase* pWnd = QMainWndBase::s_pMainWnd;
    if (sDbFn.isEmpty() || !pWnd || !QFileInfo(sDbFn).isFile())
        return false;
    return pWnd->openMountDb(sDbFn, bRO) != nullptr;
}

bool _CPluginScriptable::closeDb(int iDbPos, bool bSaveChanges) const
{
    const int iPos = existingTabPos(iDbPos);
    if (iPos < 0)
        return false;
    // The commit has to come before the close, while the tab still has its view.
    if (bSaveChanges)
        commitIfDirty(viewAt(iPos));
    // The pause object lives until the function returns, so it spans the whole close. It needs its
    // name: an unnamed temporary would be destroyed at the end of its own statement, before the
    // close begins.
    _CPluginContext::_CRunBusyPause xPause(context());
    // The window pointer needs no test here, because existingTabPos gives -1 when there is no main
    // window. The second argument is the one reopenDb fills from bForcedly.
    return QMainWndBase::s_pMainWnd->closeDb(iPos, true);
}

bool _CPluginScriptable::reopenDb(int iDbPos, bool bForcedly) const
{
    const int iPos = existingTabPos(iDbPos);
    // The index is resolved once, and the same position then serves for both the view and the
    // close, so the two act on the same tab even when the caller passed a negative index.
    QDbView* pView = iPos < 0 ? nullptr : viewAt(iPos);
    if (!pView)
        return false;
    // Closing and opening the same file again, with its read-only state.
    const QString sPath = pView->dbFile();
    // Path and flag are copied into locals while the view is still there; pView must not be used
    // once closeDb has run.
    const bool bReadonly = pView->isReadonly();
    _CPluginContext::_CRunBusyPause xPause(context());
    QMainWndBase* pWnd = QMainWndBase::s_pMainWnd;
    // When the close does not succeed the method stops here, so the file is not mounted a second
    // time beside a tab that may still be open.
    if (!pWnd->closeDb(iPos, bForcedly))
        return false;
    // Nothing here asks for the old tab position, so a script should look the database up again
    // with getDbIndex instead of reusing its index.
    return pWnd->openMountDb(sPath, bReadonly) != nullptr;
}

void _CPluginScriptable::commitAllDbs() const
{
    QMainWndBase* pWnd = QMainWndBase::s_pMainWnd;
    if (!pWnd)
        return;
    for (int i = 0, n = pWnd->countOfDbViews(); i < n; ++i)
        commitIfDirty(viewAt(i));
}

void _CPluginScriptable::closeAllDbs() const
{
    if (QMainWndBase::s_pMainWnd)
        QMainWndBase::s_pMainWnd->closeAllDbs();
}

void _CPluginScriptable::setAppBusy(bool b) const
{
    if (QMainWndBase::s_pMainWnd)
        QMainWndBase::s_pMainWnd->setBusy(b);
}

int _CPluginScriptable::getDbCount() const
{
    return QMainWndBase::s_pMainWnd ? QMainWndBase::s_pMainWnd->countOfDbViews() : 0;
}

// An empty name is answered with -1 here and does not reach the window, where posOfDb without a
// name means the current tab.
int _CPluginScriptable::getDbIndex(const QString& sDbFn) const
{
    if (sDbFn.isEmpty() || !QMainWndBase::s_pMainWnd)
        return -1;
    return QMainWndBase::s_pMainWnd->posOfDb(sDbFn);
}

// This is the same call existingTabPos uses for a negative index, so the value shows which tab
// such an index would reach at this moment.
int _CPluginScriptable::getCurDbIndex() const
{
    return QMainWndBase::s_pMainWnd ? QMainWndBase::s_pMainWnd->posOfDb() : -1;
}

// Asks for the lock state, which the view keeps as a separate question from isReadonly. False is
// also the answer when no view was found, so it does not prove that the tab exists.
bool _CPluginScriptable::getDbLock(int iDbPos) const
{
    QDbView* pView = viewAt(iDbPos);
    return pView && pView->isLockedReadonly();
}

bool _CPluginScriptable::isLocked(int iDbPos) const
{
    return getDbLock(iDbPos);
}

bool _CPluginScriptable::isReadonly(int iDbPos) const
{
    QDbView* pView = viewAt(iDbPos);
    return pView && pView->isReadonly();
}

bool _CPluginScriptable::isDirty(int iDbPos) const
{
    QDbView* pView = viewAt(iDbPos);
    return pView && pView->isDirty();
}

bool _CPluginScriptable::isModified(int iDbPos) const
{
    return isDirty(iDbPos);
}

// The index goes through existingTabPos first, so an index past the last tab gives false. Unlike
// commitIfDirty there is no test for read-only or unchanged data: the view is asked in either case
// and its result is returned.
bool _CPluginScriptable::commitCurrentChanges(int iDbPos) const
{
    const int iPos = existingTabPos(iDbPos);
    QDbView* pView = iPos < 0 ? nullptr : viewAt(iPos);
    return pView && pView->saveCurrentChanges();
}

bool _CPluginScriptable::commitExternalChanges(int iDbPos) const
{
    const int iPos = existingTabPos(iDbPos);
    QDbView* pView = iPos < 0 ? nullptr : viewAt(iPos);
    return pView && pView->saveExternalChanges();
}

// Differs from commitAllDbs in that the view's own result reaches the script and the commit is
// requested even when nothing is marked as changed.
bool _CPluginScriptable::commitChanges(int iDbPos) const
{
    const int iPos = existingTabPos(iDbPos);
    QDbView* pView = iPos < 0 ? nullptr : viewAt(iPos);
    return pView && pView->commitChanges();
}

bool _CPluginScriptable::saveDb(int iDbPos) const
{
    return commitChanges(iDbPos);
}

bool _CPluginScriptable::backupOnDbMaintenance(int iDbPos) const
{
    QDbView* pView = viewAt(iDbPos);
    return pView && pView->autoBackupDb();
}

bool _CPluginScriptable::watchPeerFile(int iDbPos, const QString& sQsfFn, const QString& sTmpFn,
                                       bool bAutoDelete) const
{
    QDbView* pView = viewAt(iDbPos);
    if (!pView || sQsfFn.isEmpty() || sTmpFn.isEmpty())
        return false;
    return pView->watchPeerFile(sQsfFn, sTmpFn, bAutoDelete);
}

// The entry is checked in the database before the view is asked for a copy. An empty result stands
// for a missing view, a view without a database, an empty name or a name that is no file there.
QString _CPluginScriptable::prepareLocalCopy(int iDbPos, const QString& sQsfFn) const
{
    QDbView* pView = viewAt(iDbPos);
    if (!pView || !pView->db() || sQsfFn.isEmpty() || !pView->db()->isFile(sQsfFn))
        return QString();
    return pView->prepareLocalCopy(sQsfFn);
}

int _CPluginScriptable::getWatchListLength(int iDbPos) const
{
    QDbView* pView = viewAt(iDbPos);
    return pView ? pView->getWatchListLength() : 0;
}

// The refresh methods share one convention: -1 when there is no view and 0 once the request was
// made. In JavaScript 0 is falsy and -1 truthy, so a script must compare the number and not use it
// as a success flag.
int _CPluginScriptable::refreshDocViews(int iDbPos, const QString& sQsfPath) const
{
    QDbView* pView = viewAt(iDbPos);
    if (!pView)
        return -1;
    pView->refreshDocView(sQsfPath);
    return 0;
}

int _CPluginScriptable::refreshRelationPane(int iDbPos, const QString& sQsfPath) const
{
    QDbView* pView = viewAt(iDbPos);
    if (!pView)
        return -1;
    pView->refreshRelationPane(sQsfPath);
    return 0;
}

int _CPluginScriptable::refreshOutline(int iDbPos, const QString& sQsfPath) const
{
    QDbView* pView = viewAt(iDbPos);
    if (!pView)
        return -1;
    pView->reloadChildInfoItems(sQsfPath);
    // Expanding comes second so that it works on the children just reloaded.
    pView->expandBranch(sQsfPath, true, false);
    return 0;
}

int _CPluginScriptable::refreshLabels(int iDbPos) const
{
    QDbView* pView = viewAt(iDbPos);
    if (!pView)
        return -1;
    pView->reloadLabelTree();
    return 0;
}

int _CPluginScriptable::refreshCalendar(int iDbPos) const
{
    QDbView* pView = viewAt(iDbPos);
    if (!pView)
        return -1;
    pView->reloadCalendar();
    return 0;
}

int _CPluginScriptable::refreshOverview(int iDbPos) const
{
    QDbView* pView = viewAt(iDbPos);
    if (!pView)
        return -1;
    pView->reloadOverview();
    return 0;
}

int _CPluginScriptable::refreshTagResList(int iDbPos) const
{
    QDbView* pView = viewAt(iDbPos);
    if (!pView)
        return -1;
    pView->refreshTagResList();
    return 0;
}

int _CPluginScriptable::clearContentEditors(int iDbPos, bool bAllViews) const
{
    QDbView* pView = viewAt(iDbPos);
    if (!pView)
        return -1;
    pView->clearContentEditors(bAllViews);
    return 0;
}

// Asks the panes in a fixed order and returns the word for the first visible one, so at most one
// word comes back. The words are what scripts compare against and must stay as they are. The
// result is empty without a view or when none of the five panes is visible.
QString _CPluginScriptable::getCurNavigationTab(int iDbPos) const
{
    QDbView* pView = viewAt(iDbPos);
    if (!pView)
        return QString();
    if (pView->isOutlinePaneVisible())
        return QStringLiteral("Outline");
    if (pView->isLabelPaneVisible())
        return QStringLiteral("LabelTree");
    if (pView->isSavedSearchesPaneVisible())
        return QStringLiteral("Searches");
    if (pView->isCalendarPaneVisible())
        return QStringLiteral("Calendar");
    if (pView->isOverviewPaneVisible())
        return QStringLiteral("Overview");
    return QString();
}

QString _CPluginScriptable::getFocusPane(int iDbPos) const
{
    QDbView* pView = viewAt(iDbPos);
    return pView ? pView->getFocusPane() : QString();
}

QString _CPluginScriptable::getCurInfoItem(int iDbPos) const
{
    QDbView* pView = viewAt(iDbPos);
    return pView ? pView->curInfoItem() : QString();
}

QString _CPluginScriptable::getCurDocFile(int iDbPos) const
{
    QDbView* pView = viewAt(iDbPos);
    return pView ? pView->curDocFile() : QString();
}

QString _CPluginScriptable::getCurDocPath(int iDbPos) const
{
    QDbView* pView = viewAt(iDbPos);
    return pView ? pView->curDocPath() : QString();
}

QString _CPluginScriptable::getCurDocName(int iDbPos) const
{
    QDbView* pView = viewAt(iDbPos);
    return pView ? pView->curDocName() : QString();
}

QString _CPluginScriptable::getCurLabelItem(int iDbPos) const
{
    QDbView* pView = viewAt(iDbPos);
    return pView ? pView->curLabelItem() : QString();
}

QJSValue _CPluginScriptable::getCurCalendarDate(int iDbPos) const
{
    QDbView* pView = viewAt(iDbPos);
    QJSEngine* pEngine = qjsEngine(this);
    if (!pView || !pEngine)
        return QJSValue();
    // A script date is a point in time, so the calendar day becomes its first moment in local
    // time. In a zone two hours ahead of UTC that is 22:00 UTC of the day before, so scripts
    // should read it with the local getters and not the UTC ones.
    return pEngine->toScriptValue(QDateTime(pView->curCalendarDate().startOfDay()));
}

QJSValue _CPluginScriptable::getCalendarAttr(int iDbPos, const QString& sQsfPath) const
{
    QDbView* pView = viewAt(iDbPos);
    if (!pView || !pView->db() || sQsfPath.isEmpty())
        return QJSValue();
    _CCalendarItem xItem;
    // An item without a calendar entry gives undefined, the same as a missing view; otherwise the
    // script receives the entry in its serialized form.
    if (!pView->db()->selectCalendarByInfoItem(sQsfPath, xItem))
        return QJSValue();
    return QJSValue(xItem.serialize());
}

bool _CPluginScriptable::openInfoItem(int iDbPos, const QString& sQsfPath, const QString& sQsfName,
                                      bool bShowPane) const
{
    QDbView* pView = viewAt(iDbPos);
    return pView && pView->setCurInfoItem(sQsfPath, sQsfName, bShowPane);
}

bool _CPluginScriptable::selectInfoItem(int iDbPos, const QString& sQsfPath, const QString& sQsfName,
                                        bool bShowPane) const
{
    return openInfoItem(iDbPos, sQsfPath, sQsfName, bShowPane);
}

bool _CPluginScriptable::openLabelItem(int iDbPos, const QString& sLabelPath, bool bShowPane) const
{
    QDbView* pView = viewAt(iDbPos);
    return pView && pView->setCurLabelItem(sLabelPath, bShowPane);
}

bool _CPluginScriptable::selectLabelItem(int iDbPos, const QString& sLabelPath, bool bShowPane) const
{
    return openLabelItem(iDbPos, sLabelPath, bShowPane);
}

bool _CPluginScriptable::openThreadItem(int iDbPos, const QString& sThreadName, bool bShowPane) const
{
    QDbView* pView = viewAt(iDbPos);
    return pView && pView->setCurThreadItem(sThreadName, bShowPane);
}

// Without a view the request is dropped silently, and the script gets no result to tell it so.
void _CPluginScriptable::setNavigationPaneVisible(int iDbPos, bool bVisible) const
{
    if (QDbView* pView = viewAt(iDbPos))
        pView->showNavigationPane(bVisible);
}

void _CPluginScriptable::setRelationPaneVisible(int iDbPos, bool bVisible) const
{
    if (QDbView* pView = viewAt(iDbPos))
        pView->showRelationPane(bVisible);
}

// The second argument is accepted but unused, so scripts may pass a value there without effect.
// The same holds for the two methods below.
void _CPluginScriptable::showEventLogView(bool bVisible, const QJSValue&) const
{
    if (QMainWndBase::s_pMainWnd)
        QMainWndBase::s_pMainWnd->showEventLogView(bVisible);
}

void _CPluginScriptable::showReminderPane(bool bVisible, const QJSValue&) const
{
    if (QMainWndBase::s_pMainWnd)
        QMainWndBase::s_pMainWnd->showRemindPane(bVisible);
}

void _CPluginScriptable::showSearchForm(bool bVisible, const QJSValue&) const
{
    if (QMainWndBase::s_pMainWnd)
        QMainWndBase::s_pMainWnd->showSearchForm(bVisible);
}
