// Setting up a plug-in engine and releasing what its run left open.
#include "plugins/PluginContext.h"

#include "model/DbItem.h"
#include "model/DbItems.h"
#include "plugins/BigIntScriptable.h"
#include "plugins/ByteArrayScriptable.h"
#include "plugins/CanvasScriptable.h"
#include "plugins/DbItemScriptable.h"
#include "plugins/GlobalScriptable.h"
#include "plugins/HttpRequestScriptable.h"
#include "plugins/ImageScriptable.h"
#include "plugins/JSEngineUtils.h"
#include "plugins/LocalDirScriptable.h"
#include "plugins/LocalFileScriptable.h"
#include "plugins/LocalStorageScriptable.h"
#include "plugins/PlatformScriptable.h"
#include "plugins/PluginScriptable.h"
#include "plugins/SqlDatabaseScriptable.h"
#include "plugins/SqlDriverScriptable.h"
#include "plugins/SqlQueryScriptable.h"
#include "plugins/SqlRecordScriptable.h"
#include "plugins/XmlDocScriptable.h"
#include "plugins/XmlDocument.h"
#include "plugins/ZipScriptable.h"
#include "search/QDbSearchResPane.h"
#include "search/QSearchResList.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/QMainWndBase.h"

#include <QDebug>
#include <QFile>
#include <QJSEngine>

#include <utility>

namespace {

const QString& contextName()
{
    // Both setContext, which installs the context, and context(), which looks it up, take the name
    // from here, so the two cannot drift apart.
    static const QString s_s = QStringLiteral("g_xPluginContext");
    return s_s;
}

// Takes every occurrence of the database out of the open list and deletes it (no commit)
// unless the user interface opened it; false when it is not open or has a tab.
bool closeScriptDb(const QString& sDbPath, bool bLog)
{
    // A path that is not in the open list gives a negative index and so a null pDb, which the next
    // test turns into a plain false.
    const int i = g_vDbItems.indexOf(sDbPath);
    _CDbItem* pDb = i >= 0 ? g_vDbItems.at(i) : nullptr;
    if (!pDb) {
        if (bLog)
            qDebug().noquote() << "Database has not yet been opened:" << sDbPath;
        return false;
    }
    if (pDb->m_bMounted) {
        if (bLog)
            qDebug().noquote() << "Cannot close a database mounted with in user interface:" << sDbPath;
        return false;
    }
    // Result rows a script listed from it and that were not shown yet are read while it is open.
    QMainWndBase* pWnd = QMainWndBase::s_pMainWnd;
    if (auto* pPane = pWnd ? qobject_cast<QDbSearchResPane*>(pWnd->searchResPane()) : nullptr)
        pPane->list()->fillPendingRows(pDb);
    // The database can stand in the list more than once. Every occurrence has to go before the
    // delete below, or the list would keep a pointer to a destroyed object.
    while (g_vDbItems.take(pDb)) {
    }
    delete pDb;
    return true;
}

// Ends a results-list update that a script opened and left open (no history entry).
void endOpenResultsUpdate()
{
    QMainWndBase* pWnd = QMainWndBase::s_pMainWnd;
    auto* pPane = pWnd ? qobject_cast<QDbSearchResPane*>(pWnd->searchResPane()) : nullptr;
    // The update may have been ended already, and the pane may be missing or of another class, so
    // the pane's own state is asked before endUpdate is called.
    if (pPane && pPane->isUpdating())
        pPane->endUpdate(pPane->txtToHilite(), false);
}

// A class's set-up snippet, evaluated in the run's engine (no file name, line 1); an error
// is logged and the run goes on.
void runSetUpScript(QJSEngine& xEngine, const QString& sCode, const char* pszClass)
{
    // evaluate hands an uncaught exception back as an error value instead of throwing it, so the
    // result has to be tested here or the failure would pass unnoticed.
    const QJSValue x = xEngine.evaluate(sCode, QString(), 1);
    if (x.isError())
        qCritical().noquote()
            << QStringLiteral("Uncaught exception initializing %1:").arg(QLatin1String(pszClass))
            << x.toString();
}

// Keeps null and repeated pointers out of a release list. cleanUp releases each element it finds,
// so a handle listed twice would be closed or deleted twice.
template <typename T> void addOnce(QVector<T>& v, T x)
{
    if (x && !v.contains(x))
        v.append(x);
}

} // namespace

_CPluginContext::_CPluginContext(const QJSValue& xArgument, const _CPluginItem* pItem)
    : m_xArgument(xArgument), m_pPluginItem(pItem)
{
    // The state is taken before any script code runs, because cleanUp puts the window back to it.
    // Without a main window the member stays false.
    if (QMainWndBase* pWnd = QMainWndBase::s_pMainWnd)
        m_bBusyAtStart = pWnd->isBusy();
}

_CPluginContext::_CRunBusyPause::_CRunBusyPause(const _CPluginContext* pContext)
{
    QMainWndBase* pWnd = QMainWndBase::s_pMainWnd;
    // All conditions must hold: a context, a window, a progress display of this run, a window that
    // was idle before that display was made, and a window that is busy now. If the window was busy
    // before the display appeared, that state belongs to something else and is left alone.
    if (pContext && pWnd && pContext->m_pProgressIndicator && !pContext->m_bBusyBeforeProgress &&
        pWnd->isBusy()) {
        pWnd->setBusy(false);
        m_bPaused = true;
    }
}

_CPluginContext::_CRunBusyPause::~_CRunBusyPause()
{
    // Only a pause that really cleared the state sets it again. The window pointer is read anew
    // because the window may have gone during the guarded call.
    if (m_bPaused && QMainWndBase::s_pMainWnd)
        QMainWndBase::s_pMainWnd->setBusy(true);
}

_CPluginContext::~_CPluginContext()
{
    // After a normal run the lists are already empty and this finds nothing to do. It matters when
    // the run could not reach its context, for instance because the script overwrote the global.
    cleanUp();
}

void _CPluginContext::setContext(QJSEngine* pEngine, const QJSValue& xArgument, const _CPluginItem* pItem)
{
    if (!pEngine)
        return;
    // With an empty object in place of undefined or null, a script can read a property of its
    // argument without testing it first; reading one from undefined would throw.
    const QJSValue xArg = (xArgument.isUndefined() || xArgument.isNull()) ? pEngine->newObject() : xArgument;

    // The engine is the context's parent rather than its garbage collector: a script that
    // overwrites the global must not have the context (and what it lists) released mid-run.
    auto* pContext = new _CPluginContext(xArg, pItem);
    // The parent has to be set before the object is handed to the script side, since QJSEngine may
    // take ownership of a wrapped QObject that has no parent.
    pContext->setParent(pEngine);
    _CJSEngineUtils::extend(pEngine, contextName(), pContext);

    _CJSEngineUtils::extend(pEngine, new _CGlobalScriptable());
    _CJSEngineUtils::extend(pEngine, QStringLiteral("platform,backend,sys"), new _CPlatformScriptable());
    _CJSEngineUtils::extend(pEngine, QStringLiteral("plugin,ui,app"), new _CPluginScriptable());
    _CJSEngineUtils::extend(pEngine, QStringLiteral("localStorage,config,prefs"),
                            new _CLocalStorageScriptable());

    // From here on a class's meta-object is passed instead of an instance, so these calls make no
    // object of the class.
    _CJSEngineUtils::extend(pEngine, QStringLiteral("CByteArray"), &_CByteArrayScriptable::staticMetaObject);
    _CJSEngineUtils::extend(pEngine, QStringLiteral("CCanvas"), &_CCanvasScriptable::staticMetaObject);
    _CJSEngineUtils::extend(pEngine, QStringLiteral("CDbItem,CKvxDb"), &_CDbItemScriptable::staticMetaObject);
    _CJSEngineUtils::extend(pEngine, QStringLiteral("CXmlDocument,CXmlDoc"),
                            &_CXmlDocScriptable::staticMetaObject);
    _CJSEngineUtils::extend(pEngine, QStringLiteral("CLocalDir"), &_CLocalDirScriptable::staticMetaObject);
    _CJSEngineUtils::extend(pEngine, QStringLiteral("CLocalFile"), &_CLocalFileScriptable::staticMetaObject);
    _CJSEngineUtils::extend(pEngine, QStringLiteral("CBigInt"), &_CBigIntScriptable::staticMetaObject);
    _CJSEngineUtils::extend(pEngine, QStringLiteral("CZip,CZipFile"), &_CZipScriptable::staticMetaObject);
    _CJSEngineUtils::extend(pEngine, QStringLiteral("CImage"), &_CImageScriptable::staticMetaObject);
    _CJSEngineUtils::extend(pEngine, QStringLiteral("CHttpRequest,XMLHttpRequest"),
                            &_CHttpRequestScriptable::staticMetaObject);
    _CJSEngineUtils::extend(pEngine, QStringLiteral("CSqlDatabase"),
                            &_CSqlDatabaseScriptable::staticMetaObject);
    _CJSEngineUtils::extend(pEngine, QStringLiteral("CSqlDriver"), &_CSqlDriverScriptable::staticMetaObject);
    _CJSEngineUtils::extend(pEngine, QStringLiteral("CSqlQuery"), &_CSqlQueryScriptable::staticMetaObject);
    _CJSEngineUtils::extend(pEngine, QStringLiteral("CSqlRecord"), &_CSqlRecordScriptable::staticMetaObject);
    _CJSEngineUtils::extend(pEngine, QStringLiteral("CSqlField"), &_CSqlFieldScriptable::staticMetaObject);

    // The snippets run after all the classes above have been installed, so a snippet finds the
    // script names already in place. A failure in one is logged and does not keep the other from
    // running.
    runSetUpScript(*pEngine, QString::fromLatin1(_CBigIntScriptable::setUpScript()), "CBigInt");
    runSetUpScript(*pEngine, QString::fromLatin1(_CSqlDatabaseScriptable::setUpScript()), "CSqlDatabase");
}

_CPluginContext* _CPluginContext::context(QJSEngine* pEngine)
{
    if (!pEngine)
        return nullptr;
    // The global is looked up on each call, so the answer follows what the script has done to it.
    // An undefined or plain value fails isQObject, and an object of another class fails the cast;
    // both give null.
    const QJSValue x = pEngine->globalObject().property(contextName());
    return x.isQObject() ? qobject_cast<_CPluginContext*>(x.toQObject()) : nullptr;
}

const _CPluginContext* _CPluginContext::contextConstant(QJSEngine* pEngine)
{
    return context(pEngine);
}

_CProgressIndicator* _CPluginContext::progressIndicator()
{
    if (!m_pProgressIndicator) {
        // The busy state must be read before the display is made, because the display can itself
        // mark the window busy. Read afterwards, _CRunBusyPause would take the run's own busy
        // state for someone else's and never pause it.
        m_bBusyBeforeProgress = QMainWndBase::s_pMainWnd && QMainWndBase::s_pMainWnd->isBusy();
        m_pProgressIndicator = new _CProgressIndicator(QString(), -1);
    }
    return m_pProgressIndicator;
}

bool _CPluginContext::destroyProgressBar()
{
    delete m_pProgressIndicator;
    // Clearing the pointer lets a later progressIndicator() make a new display and note the busy
    // state afresh. Deleting null is harmless, so the call returns true even when there was no
    // display.
    m_pProgressIndicator = nullptr;
    return true;
}

void _CPluginContext::scheduleTmpFileToDeleteWhenDone(const QString& sPath)
{
    // An empty path is not turned away here; cleanUp skips it when it deletes the files.
    if (!m_vTmpFiles.contains(sPath))
        m_vTmpFiles.append(sPath);
}

void _CPluginContext::scheduleTmpDbToCloseWhenDone(const QString& sDbPath)
{
    // Only the path is kept. The database is looked up when it is closed, so one that was closed
    // in the meantime does no harm.
    if (!sDbPath.isEmpty() && !m_vTmpDbs.contains(sDbPath))
        m_vTmpDbs.append(sDbPath);
}

bool _CPluginContext::closeTmpDbImmediately(const QString& sDbPath)
{
    // A database this run did not list is refused, even if it is open. A listed one leaves the
    // list before the attempt, so cleanUp does not try it again.
    if (!m_vTmpDbs.removeAll(sDbPath))
        return false;
    return closeScriptDb(sDbPath, true);
}

void _CPluginContext::scheduleXmlDocToReleaseWhenDone(_CXmlDocument* pDoc)
{
    addOnce(m_vXmlDocs, pDoc);
}

bool _CPluginContext::deleteXmlDocImmediately(_CXmlDocument* pDoc)
{
    // The document leaves the list before it is deleted, so cleanUp cannot delete it a second
    // time. One that is not listed is refused and left untouched.
    if (!pDoc || !m_vXmlDocs.removeAll(pDoc))
        return false;
    delete pDoc;
    return true;
}

void _CPluginContext::scheduleZipFileToCloseWhenDone(void* hZip)
{
    addOnce(m_vZipFiles, hZip);
}

bool _CPluginContext::closeZipFileImmediately(void* hZip)
{
    // The handle is forgotten before it is closed. If _closeZip reports failure, that result goes
    // to the caller and cleanUp makes no second attempt.
    if (!hZip || !m_vZipFiles.removeAll(hZip))
        return false;
    return _CZipScriptable::_closeZip(hZip);
}

void _CPluginContext::scheduleUnzipFileToCloseWhenDone(void* hUnzip)
{
    addOnce(m_vUnzipFiles, hUnzip);
}

bool _CPluginContext::closeUnzipFileImmediately(void* hUnzip)
{
    // Zip and unzip handles are both plain void pointers but need different close functions. The
    // two lists keep them apart, since the compiler would not notice a handle passed to the wrong
    // one.
    if (!hUnzip || !m_vUnzipFiles.removeAll(hUnzip))
        return false;
    return _CZipScriptable::_closeUnzip(hUnzip);
}

void _CPluginContext::scheduleSqlDbToRemoveWhenDone(const QString& sConnection)
{
    if (!sConnection.isEmpty() && !m_vSqlDbs.contains(sConnection))
        m_vSqlDbs.append(sConnection);
}

bool _CPluginContext::removeSqlDbImmediately(const QString& sConnection)
{
    // As with the other lists, only a connection this run registered can be removed through here.
    if (!m_vSqlDbs.removeAll(sConnection))
        return false;
    return _CSqlDatabaseScriptable::_removeDatabase(sConnection);
}

int _CPluginContext::pendingReleases() const
{
    // A progress display, two temporary files and one zip handle give 1 + 2 + 1 = 4. An open
    // results update and a busy state still to be restored are not counted, though cleanUp deals
    // with both.
    return (m_pProgressIndicator ? 1 : 0) + m_vTmpDbs.size() + m_vTmpFiles.size() + m_vXmlDocs.size() +
           m_vZipFiles.size() + m_vUnzipFiles.size() + m_vSqlDbs.size();
}

void _CPluginContext::cleanUp()
{
    // The display goes first because it can affect the window's busy state; the restoring step
    // further down then has the last word.
    destroyProgressBar();
    if (m_bResultsUpdateOpen) {
        // The flag is cleared before the update is ended, so a cleanUp entered again from there
        // would not end it twice.
        m_bResultsUpdateOpen = false;
        endOpenResultsUpdate();
    }
    // A script that marked the window busy (or idle) does not leave it so.
    if (!m_bBusyRestored) {
        // The state is restored once only. cleanUp runs again from the destructor, and by then the
        // window may be busy or idle for reasons unrelated to this run.
        m_bBusyRestored = true;
        if (QMainWndBase* pWnd = QMainWndBase::s_pMainWnd)
            if (pWnd->isBusy() != m_bBusyAtStart)
                pWnd->setBusy(m_bBusyAtStart);
    }

    // Each list is moved into a local and the member emptied before anything is released. Code
    // that lists or closes something during the loop then cannot change the list being walked, and
    // a second cleanUp finds it empty.
    const QStringList vDbs = std::exchange(m_vTmpDbs, QStringList());
    // Logging is off because a database that is already closed, or that has since been given a
    // tab, is an ordinary case at the end of a run.
    for (const QString& s : vDbs)
        closeScriptDb(s, false);

    const QStringList vFiles = std::exchange(m_vTmpFiles, QStringList());
    // A file the script has already removed is passed over. The result of the removal is not used,
    // so one file that cannot be deleted does not hold up the rest.
    for (const QString& s : vFiles)
        if (!s.isEmpty() && QFile::exists(s))
            QFile::remove(s);

    const QVector<_CXmlDocument*> vDocs = std::exchange(m_vXmlDocs, QVector<_CXmlDocument*>());
    for (_CXmlDocument* p : vDocs)
        delete p;

    const QVector<void*> vZips = std::exchange(m_vZipFiles, QVector<void*>());
    for (void* h : vZips)
        _CZipScriptable::_closeZip(h);

    const QVector<void*> vUnzips = std::exchange(m_vUnzipFiles, QVector<void*>());
    for (void* h : vUnzips)
        _CZipScriptable::_closeUnzip(h);

    const QStringList vSql = std::exchange(m_vSqlDbs, QStringList());
    for (const QString& s : vSql)
        _CSqlDatabaseScriptable::_removeDatabase(s);
}
