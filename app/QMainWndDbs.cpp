// The main window's databases: opening into tabs, the tab register, closing, the start-up
// opening, saving before exit and the capture-folder watch.
#include "app/QDashboard.h"
#include "app/QMainWnd.h"
#include "app/StartUp.h"
#include "core/DeferFileDeletion.h"
#include "core/FileSizeScale.h"
#include "core/KeyModifiers.h"
#include "core/LocalFile.h"
#include "editors/EditInterface.h"
#include "editors/QPanelFindReplace.h"
#include "model/DbItem.h"
#include "model/DbItems.h"
#include "model/DbLayout.h"
#include "model/DbTableOps.h"
#include "model/OpenFailure.h"
#include "dialogs/QDlgCreateDb.h"
#include "panes/QMenuCustomIcons.h"
#include "panes/QMenuQuickCalendar.h"
#include "panes/QMenuQuickLabel.h"
#include "panes/QReminderPane.h"
#include "search/QAdvSearchForm.h"
#include "search/QDbSearchResPane.h"
#include "search/QSearchResList.h"
#include "plugins/PlatformScriptable.h"
#include "plugins/PluginRun.h"
#include "settings/AppSettings.h"
#include "settings/MruDbEntry.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/QDialogEx.h"
#include "widgets/QDlgGetPasswd.h"
#include "widgets/QMsgBox.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/TempValueChange.h"
#include "widgets/UiChoices.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include "widgets/QLockScreen.h"
#include "widgets/QToolButtonTransparent.h"

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Sets the flag for the scope and puts its old value back, also when an exception passes.
class _CBusyGuard
{
public:
    explicit _CBusyGuard(bool& b) : m_b(b), m_bOld(b) { m_b = true; }
    // With nested guards the inner one puts back true, so the flag falls only when the outermost
    // guard ends.
    ~_CBusyGuard() { m_b = m_bOld; }

private:
    // The flag is held by reference and must outlive the guard.
    bool& m_b;
    bool m_bOld;
};

// Makes a line such as "path [size]" for the save questions. The size is that of the file on disk
// now, so changes not yet saved are not counted in it.
QString modifiedDbLine(const QString& sPath)
{
    return sPath + QStringLiteral(" [") +
           _CFileSizeScale(QFileInfo(sPath).size(), QStringLiteral("-- Byte"), true)._format() +
           QLatin1Char(']');
}

// The database's name as a tab shows it: the file name up to its first dot.
QString tabTextOf(const QString& sPath)
{
    // "/data/work.old.kvx" gives "work", so two files that differ only after the first dot have
    // the same tab text.
    return QFileInfo(sPath).baseName();
}
} // namespace

// ---- the tab register ----

QDbView* QMainWnd::dbView(int iPos) const
{
    // The tab widget may not exist yet, and the accessors around this one all allow for that.
    if (!m_pDbTabs)
        return nullptr;
    // A position out of range means the current tab, which is why callers write dbView(-1) for it.
    // Code that must not act on the wrong tab has to check its index itself, as closeDb does.
    QWidget* p =
        (iPos >= 0 && iPos < m_pDbTabs->count()) ? m_pDbTabs->widget(iPos) : m_pDbTabs->currentWidget();
    return qobject_cast<QDbView*>(p);
}

QDbView* QMainWnd::dbView(const QString& sDbPath) const
{
    const int n = posOfDb(sDbPath);
    // The test is needed because a position of -1 would otherwise hand back the current tab for a
    // path that is not open.
    return n >= 0 ? dbView(n) : nullptr;
}

// The new path in the second argument is not used; the view is asked for its file, so it must
// already know the new one when this is called.
void QMainWnd::dbFileMoved(QWidget* pView, const QString&)
{
    auto* p = qobject_cast<QDbView*>(pView);
    const int n = (p && m_pDbTabs) ? m_pDbTabs->indexOf(p) : -1;
    if (n < 0)
        return;
    // The recent list gets the new path at once, and the commands are refreshed last, when tab and
    // record agree.
    m_pDbTabs->setTabText(n, tabTextOf(p->dbFile()));
    p->addToMruList();
    onUI_UpdateState();
}

_CDbItem* QMainWnd::db(int iPos) const
{
    QDbView* p = dbView(iPos);
    return p ? p->db() : nullptr;
}

int QMainWnd::countOfDbViews() const
{
    // -1 tells that there is no tab widget, 0 that it has no tabs; a test for "none open" has to
    // cover both.
    return m_pDbTabs ? m_pDbTabs->count() : -1;
}

int QMainWnd::posOfDb() const
{
    return m_pDbTabs ? m_pDbTabs->currentIndex() : -1;
}

int QMainWnd::posOfDb(const QString& sDbPath) const
{
    if (!m_pDbTabs || sDbPath.isEmpty())
        return -1;
    // Tabs belong to their databases: two spellings of one file are one tab.
    const QString sCanon = QFileInfo(sDbPath).canonicalFilePath();
    for (int i = 0; i < m_pDbTabs->count(); ++i) {
        auto* p = qobject_cast<QDbView*>(m_pDbTabs->widget(i));
        if (!p)
            continue;
        const QString sFile = p->dbFile();
        // The canonical path resolves links and relative parts, and is empty for a file that does
        // not exist. Without the test for empty, two missing files would count as the same
        // database.
        if (_CLocalFile::isEquivalent(sFile, sDbPath) ||
            (!sCanon.isEmpty() && QFileInfo(sFile).canonicalFilePath() == sCanon))
            return i;
    }
    return -1;
}

QStringList QMainWnd::getMountedDbs() const
{
    QStringList v;
    for (int i = 0; m_pDbTabs && i < m_pDbTabs->count(); ++i) {
        if (auto* p = qobject_cast<QDbView*>(m_pDbTabs->widget(i)))
            v << p->dbFile();
    }
    return v;
}

// Appends to the caller's vector without clearing it and returns how many it added. The pointers
// stay valid only until the databases are closed.
int QMainWnd::getMountedDbs(std::vector<_CDbItem*>& vOut) const
{
    int n = 0;
    for (int i = 0; m_pDbTabs && i < m_pDbTabs->count(); ++i) {
        if (auto* p = qobject_cast<QDbView*>(m_pDbTabs->widget(i))) {
            vOut.push_back(p->db());
            ++n;
        }
    }
    return n;
}

// Closes one tab with its database. The order matters: ask about changes, record the recent entry,
// prepare the view, delete the view, then free the database the view was using. False means
// nothing was closed.
bool QMainWnd::closeDb(int nIndex, bool bNoConfirm)
{
    if (!m_pDbTabs)
        return false;
    QDbView* pView = dbView(nIndex);
    // The index is tested as well as the view, because a negative one would make dbView return the
    // current tab.
    if (nIndex < 0 || !pView || isBusy())
        return false;
    if (!bNoConfirm && !confirmSaveDb(nIndex))
        return false;
    {
        // The window counts as busy while the tab is taken apart, so a second close arriving
        // meanwhile is turned away by the test above.
        _CBusyGuard xBusy(m_bBusy);
        pView->addToMruList();
        pView->prepareToClose();
        // Fetched before the tab is removed, since the view is deleted there and could not be
        // asked afterwards.
        _CDbItem* pDb = pView->db();
        // The position is asked for again from the view itself instead of relying on the index
        // passed in.
        removeDbTab(m_pDbTabs->indexOf(pView));
        forgetDb(pDb);
        // With no tab left, the dashboard takes the centre and the capture folder is no longer
        // watched.
        if (m_pDbTabs->count() == 0)
            autoSelectCentralWidget();
    }
    // The format brush is switched off with the last tab, as no editor remains to use it on.
    if (m_pDbTabs->count() == 0 && g_xOpt.m_nFormatBrushMode > 0)
        g_xOpt.m_nFormatBrushMode = 0;
    return true;
}

// Removes and deletes the view only. The database stays in the register, and the caller must have
// taken its pointer beforehand and pass it to forgetDb.
bool QMainWnd::removeDbTab(int nIndex)
{
    QDbView* pView = dbView(nIndex);
    if (!m_pDbTabs || !pView)
        return false;
    const int n = m_pDbTabs->indexOf(pView);
    if (n >= 0)
        m_pDbTabs->removeTab(n);
    // Taking a tab out of a QTabWidget does not delete its page, so the view is deleted here.
    delete pView;
    // The tab bar is brought up to date a little later, while the commands follow at once.
    QTimer::singleShot(50, this, &QMainWnd::onUI_DbTabs);
    onUI_UpdateState();
    return true;
}

// Takes the first tab again and again, since the others move up by one each time. The databases
// remain; callers run deleteAllDbs afterwards.
void QMainWnd::removeAllDbTabs()
{
    while (m_pDbTabs && m_pDbTabs->count() > 0) {
        QWidget* p = m_pDbTabs->widget(0);
        if (auto* pView = qobject_cast<QDbView*>(p))
            pView->prepareToClose();
        m_pDbTabs->removeTab(0);
        delete p;
        onUI_DbTabs();
    }
}

void QMainWnd::onUI_DbTabs()
{
    if (!m_pDbTabs)
        return;
    // A single database needs no tab bar; it appears with the second tab.
    const bool bShow = m_pDbTabs->count() >= 2;
    if (m_pDbTabs->tabBar()->isVisible() != bShow)
        m_pDbTabs->tabBar()->setVisible(bShow);
    const int nWidth = bShow ? 1 : 0;
    // Finds the border rule whatever its one-digit width is, so the width can be replaced in place
    // and the style sheet does not grow with each call.
    static const QRegularExpression re(QStringLiteral("::pane\\{border-top: \\dpx solid"));
    QString sQss = m_pDbTabs->styleSheet();
    // The rule, with its colour for dark or light mode, is written only when it is missing. Later
    // calls change the width alone: going from one tab to two turns "border-top: 0px solid" into
    // "border-top: 1px solid" and leaves the colour as it is.
    if (!sQss.contains(re))
        sQss += QStringLiteral("QTabWidget#%1::pane{border-top: %2px solid %3;}")
                    .arg(m_pDbTabs->objectName())
                    .arg(nWidth)
                    .arg(g_xOpt.isDarkMode() ? QStringLiteral("#999") : QStringLiteral("gray"));
    else
        sQss.replace(re, QStringLiteral("::pane{border-top: %1px solid").arg(nWidth));
    // Setting a style sheet polishes every widget of every tab again, even when the text
    // did not change (the usual case: one tab opened after another).
    if (sQss != m_pDbTabs->styleSheet())
        m_pDbTabs->setStyleSheet(sQss);
}

void QMainWnd::onDbTabDoubleClick(int nIndex)
{
    // Qt reports -1 for a double click beside the tabs.
    if (nIndex >= 0)
        closeDb(nIndex, false);
}

void QMainWnd::onDbTabChanged(int)
{
    // The bookmark entries are cut to none first, as they came from the tab just left, and the
    // menu is prepared again at the end for the one now current.
    g_xOpt.resizeDynamicActions(QStringLiteral("Menu.Bookmark.Item"), 0);
    // The status line tells of the note of the tab now on screen.
    if (QDbView* pView = dbView(-1))
        showCurContentStatus(pView->contentEditorStatsMsg());
    onContentEditorChanged();
    if (m_pMenuBookmarks)
        onPrepareMenuBookmarks1();
}

// ---- opening ----

QDbView* QMainWnd::openMountDb(const QString& sPath, bool bReadonly)
{
    // The record is read before the opening, because addToMruList writes it anew once the view
    // exists.
    _CMruDbEntry xMru;
    const bool bMru = g_xOpt.getRecentDbInfo(sPath, xMru);
    const QString sLastQsfPath = bMru ? xMru.m_sLastQsfPath : QString();
    const int nNavTab = bMru ? xMru.m_nNavTabPos : -1;

    // A database that is already open just comes to the front. The read-only wish is not applied
    // to it; it keeps the mode it was opened in.
    if (QDbView* pView = dbView(sPath)) {
        const int n = posOfDb(sPath);
        if (n >= 0 && n < m_pDbTabs->count())
            m_pDbTabs->setCurrentIndex(n);
        return pView;
    }

    // A non-empty sMsg is the sign of failure for the rest of the method: it stops the open and
    // leads to the box and the null result. With bInfo the box informs instead of reporting an
    // error.
    QString sMsg, sMore;
    bool bInfo = false;
    bool bFailed = false;
    const QFileInfo xInfo(sPath);
    const qint64 nSize = xInfo.isFile() ? xInfo.size() : 0;
    QDbView* pResult = nullptr;
    const auto fnFailure = [&](int nErr) {
        const _COpenFailure x = _COpenFailure::of(nErr);
        sMsg = x.sMsg;
        sMore = x.sInfo;
    };

    if (!xInfo.isFile()) {
        sMsg = g_xOpt.msgOf(QStringLiteral("Prompt.Failure.FileNotFound"), QStringLiteral("File not found."));
        // An empty file passes on to the open without the signature test, as it has no bytes to
        // compare.
        bInfo = true;
    } else if (nSize > 0) {
        QFile f(sPath);
        if (!f.open(QIODevice::ReadOnly)) {
            sMsg = g_xOpt.msgOf(
                QStringLiteral("Prompt.Failure.OpenFile"),
                QStringLiteral("Failed to open the file that might be in use by another process."));
        } else {
            // Four bytes are enough to tell the kinds apart, and the file is closed again before
            // the storage library opens it.
            const QByteArray xSig = f.read(4);
            f.close();
            quint32 nLe = 0;
            // Put together with the lowest byte first, so the result does not depend on the
            // processor: the bytes 75 54 31 01 (hex) give 0x01315475. The last byte is widened to
            // unsigned before the shift, since a value of 0x80 or more would not fit a signed
            // integer.
            if (xSig.size() == 4)
                nLe = quint8(xSig[0]) | (quint8(xSig[1]) << 8) | (quint8(xSig[2]) << 16) |
                      (quint32(quint8(xSig[3])) << 24);
            if (xSig.isEmpty()) {
                fnFailure(-5); // no byte read: another process holds the file
            } else if (xSig.size() < 4) {
                // One to three bytes cannot hold a signature. This is tested before the comparison
                // below, which reads four.
                sMsg = g_xOpt.msgOf(QStringLiteral("Prompt.Failure.InvalidDbIdentifier"),
                                    QStringLiteral("Invalid file identifier detected."));
                sMore = _COpenFailure::troubleshooting();
            } else if (nLe == 0x01315475u) {
                sMsg = g_xOpt.msgOf(
                    QStringLiteral("Prompt.Warn.Qsf3NotSupported"),
                    QStringLiteral(
                        "The database has a signature of the storage library (QSF-3) which is no longer "
                        "supported in the new cross-platform system. Please try to upgrade the database by "
                        "selecting [File - Maintenance - Replicate from RTF to HTML] menu item from within "
                        "%sAppTitle% %sAppVer6Latest%+ for Windows.\n\nFor detailed info, please consult the "
                        "online User's Manual."));
                sMsg.replace(QStringLiteral("%sAppTitle%"), _CStartUp::applicationName());
                sMsg.replace(QStringLiteral("%sAppVer6Latest%"), QStringLiteral("6.5.1"));
                // The file is sound but of an older format, so the user is informed rather than
                // shown an error.
                bInfo = true;
            } else if (qstrncmp(xSig.constData(), "\\QSF", 4) != 0) {
                sMsg = g_xOpt.msgOf(QStringLiteral("Prompt.Failure.InvalidDbIdentifier"),
                                    QStringLiteral("Invalid file identifier detected."));
                sMore = _COpenFailure::troubleshooting();
            }
        }
    }

    if (sMsg.isEmpty()) {
        int nErr = -1;
        // The open reports its reason through nErr, and the two questions below depend on that
        // value: one offers read-only access, the other asks for the password.
        _CDbItem* pDb = g_vDbItems.open(sPath, bReadonly, 0, QString(), nErr);
        bool bCancelled = false;
        if (!pDb && (nErr == -6 || nErr == _CDbItem::kErrReadonlyFileSystem) && !bReadonly) {
            // A file the user may not write can still be read: offered, never assumed.
            QMsgBox xBox(_CDbItem::openErrorText(nErr) + QStringLiteral(" (ErrCode: %1)").arg(nErr),
                         QString(), false, 0, this);
            xBox.m_vMsgLines << sPath << QString()
                             << g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.OpenDbReadonly"),
                                             QStringLiteral("Open the database read-only?"));
            if (QMsgBox::isYes(xBox.confirm())) {
                // Changing the parameter itself carries the choice forward: the password attempt
                // below opens read-only too, and the size warning is left out.
                bReadonly = true;
                pDb = g_vDbItems.open(sPath, true, 0, QString(), nErr);
            } else {
                // Declining is not a failure, so no error box follows.
                bCancelled = true;
            }
        }
        // Also reached when the read-only attempt has just asked for a password. The password is
        // asked for once; a second refusal is told as a failure with its new error code.
        if (!pDb && nErr == -20) {
            QDlgGetPasswd xDlg(this, sPath);
            if (xDlg.exec())
                pDb = g_vDbItems.open(sPath, bReadonly, 0, xDlg.m_sPasswd, nErr);
            else
                bCancelled = true;
        }
        if (pDb) {
            // One that came back already mounted (for instance while the password box
            // was open) keeps its one tab.
            if (QDbView* pExisting = dbView(pDb->dbFilePath())) {
                m_pDbTabs->setCurrentWidget(pExisting);
                return pExisting;
            }
            pResult = createDbView(pDb, sLastQsfPath, nNavTab);
            pResult->addToMruList();
            // The backup follows the opening and is made only for a database that can be changed.
            if (g_xOpt.m_bBackupOnDbOpen && !pResult->isReadonly())
                pResult->autoBackupDb();
            autoSelectCentralWidget();
            pDb->m_bMounted = true;
            // A read-only database could not store a rebuilt index, so the offer is made only for
            // a writable one.
            if (!pResult->isReadonly() && pDb->isIndexMarkedUnsaved())
                offerIndexUpdate(pResult);
        } else if (!bCancelled) {
            bFailed = true;
            fnFailure(nErr);
        }
    }
    Q_UNUSED(bFailed)

    if (!sMsg.isEmpty()) {
        // The box shows the path first and then, after a blank line, the advice if there is some.
        QStringList vLines{sPath};
        if (!sMore.isEmpty())
            vLines << QString() << sMore;
        QMsgBox xBox(sMsg, QString(), false, 0, this);
        xBox.m_vMsgLines << vLines;
        if (bInfo)
            xBox.info();
        else
            xBox.critical();
        return nullptr;
    }

    const qint64 nLimit = g_xOpt.m_nAppTweakSizeLimitOfDbFile;
    // The size was read before the open, so a growth caused by opening does not count. A file
    // exactly at the limit is warned about as well. The warning does not change the result.
    if (g_xOpt.m_bAppPromptOnLoadLargeKvxFiles && !bReadonly && nSize >= nLimit) {
        QString sWarn = g_xOpt.msgOf(
            QStringLiteral("Prompt.Warn.LargeDbFileSize"),
            QStringLiteral(
                "The database file is going beyond the recommended size limit (%nLargeFileSize%). For "
                "efficiency and stability, we suggest that you split the large database into smaller ones "
                "and always preserve backup files, especially when running from in USB drives or shared "
                "folders. For more info about data safety & stability, please consult the online User's "
                "Manual."));
        sWarn.replace(QStringLiteral("%nLargeFileSize%"),
                      _CFileSizeScale(nLimit, QStringLiteral("*ERR*"), true)._format());
        QMsgBox xBox(sWarn, QString(), false, 0, this);
        xBox.m_vMsgLines << QString()
                         << QStringLiteral("%1 (%2)").arg(
                                sPath, _CFileSizeScale(nSize, QStringLiteral("-- Byte"), true)._format());
        xBox.warning();
    }
    return pResult;
}

// Called by openMountDb after the tab is complete, and only for a writable database whose index is
// marked as unsaved.
void QMainWnd::offerIndexUpdate(QDbView* pView)
{
    QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.UpdateUnsavedIndexes"),
                              QStringLiteral("The search index of this database could not be saved when it "
                                             "was last changed, so searches may miss those changes. "
                                             "Update the search index now?")),
                 QString(), false, 0, this);
    xBox.m_vMsgLines << pView->db()->makeIndexFileName();
    // Only yes and no are left, so the question cannot be put off, and yes is the default.
    xBox.withoutCancel();
    xBox.defaultToYes();
    if (!QMsgBox::isYes(xBox.confirm())) {
        // No: searches of this open use the index as it is.
        pView->db()->leaveIndexBehind();
        return;
    }
    // The user has just said yes: the update's own question would only ask again.
    _CTempValueChange<bool> xAsked(&g_xOpt.m_bAppPromptOnDbMaintenance, false);
    pView->updateIndexData();
}

namespace {
// Told once per damage found, when a read finds it and the view has no changes (with
// changes, the view's save tells it and offers a copy): the rest of the session shows it
// read-only.
void tellDamage(const _CDbItem& xDb, QWidget* pParent)
{
    // The damage comes as bit flags, of which several may be set, while one text is shown. Data
    // outside its range goes before damaged free space; a folder that cannot be read is what
    // remains.
    const int nContainer = xDb.readsAfterOpen().containerDamage();
    QString sText;
    if (nContainer & _CReadsAfterOpen::kOutsideDataDamage)
        sText =
            g_xOpt.msgOf(QStringLiteral("Prompt.Warn.DbOutsideData"),
                         QStringLiteral("The database is damaged: an entry claims space outside its data. "
                                        "The database has been opened read-only; back it up or copy its "
                                        "items into another database."));
    else if (nContainer & _CReadsAfterOpen::kFreeSpaceDamage)
        sText =
            g_xOpt.msgOf(QStringLiteral("Prompt.Warn.DbFreeSpaceDamaged"),
                         QStringLiteral("The database is damaged: its table of free space lists space that "
                                        "stored data holds. The database has been opened read-only; back "
                                        "it up or copy its items into another database."));
    else
        sText =
            g_xOpt.msgOf(QStringLiteral("Prompt.Warn.DbFolderUnreadable"),
                         QStringLiteral("The database is damaged: the table of a folder cannot be read, so "
                                        "the items it holds are not shown. The database has been opened "
                                        "read-only; back it up or copy its items into another database."));
    QMsgBox xBox(sText, QString(), false, 0, pParent);
    xBox.m_vMsgLines << xDb.dbFilePath();
    // The folder is named only when one is known: by title with the path in brackets, or by the
    // path alone if it has no title.
    if (const QString sFolder = xDb.damagedFolder(); !sFolder.isEmpty()) {
        const QString sTitle = xDb.getHint(sFolder);
        xBox.m_vMsgLines << QString()
                         << (sTitle.isEmpty() ? sFolder : QStringLiteral("%1 (%2)").arg(sTitle, sFolder));
    }
    xBox.warning();
}
} // namespace

// Makes the view and its tab, connects them to the window and builds the quick menus and the pane
// tool bars. The caller keeps the duties around it: the recent record, the mounted mark and the
// choice of the central widget.
QDbView* QMainWnd::createDbView(_CDbItem* pDb, const QString& sLastQsfPath, int nNavTab)
{
    // The tab widget's style sheet as it will be with this tab goes on first (before the
    // first tab, the same as with it), and the view is made where the tab widget keeps its
    // pages, with the sizes this window's width gives: either later, every widget of the
    // view would be styled once more.
    onUI_DbTabs();
    QWidget* pHolder = m_pDbTabs->pageHolder();
    // Without a page holder the window is the parent until addTab takes the view over, and no
    // width is passed.
    auto* pView = pHolder ? new QDbView(pHolder, pDb, nNavTab, width()) : new QDbView(this, pDb, nNavTab);
    pView->setObjectName(QStringLiteral("DbView"));
    pView->setAttribute(Qt::WA_OpaquePaintEvent, true);
    // Painting is held back until the tab is current and its style is set, so the half-built view
    // is not drawn.
    pView->setUpdatesEnabled(false);
    m_pDbTabs->addTab(pView, tabTextOf(pDb->dbFilePath()));
    m_pDbTabs->setCurrentIndex(m_pDbTabs->count() - 1);
    _CMruDbEntry xMru;
    // Only the visited items are taken from this record; the last item and the pane position came
    // in as arguments.
    if (g_xOpt.getRecentDbInfo(pView->dbFile(), xMru))
        pView->setHistoryItems(std::vector<QString>(xMru.m_vVisited.begin(), xMru.m_vVisited.end()));
    // The second call sees the real number of tabs, so opening a second database makes the bar
    // appear here.
    onUI_DbTabs();
    pView->setUpdatesEnabled(true);
    pView->setAttribute(Qt::WA_OpaquePaintEvent, false);

    if (pView->textFindPanel()) // the floating panes stand above it
        pView->textFindPanel()->installEventFilter(this);
    // The guarded pointer turns null when the view is deleted, so a report that arrives late finds
    // nothing and is dropped.
    QPointer<QDbView> pGuard(pView);
    connect(pView, &QDbView::databaseDamaged, this, [this, pGuard] {
        if (pGuard && pGuard->db())
            tellDamage(*pGuard->db(), this);
    });
    connect(pView, &QDbView::firstItemShown, this, &QMainWnd::onUI_TextFontSizeList);
    connect(pView, &QDbView::saveEnded, this, [this] {
        // The zero timer lets the save return to the event loop first; closing from inside the
        // signal would delete the view that is still sending it.
        if (m_bQuitAfterSave)
            QTimer::singleShot(0, this, &QMainWnd::quitAfterSave);
    });
    // The damage, first-item and save connections stand before this call, so whatever the filling
    // finds or shows reaches the window.
    pView->fillPanesThenShowFirstItem(sLastQsfPath);

    // The tab's quick menus. They hold the database, so they go with the view.
    auto* pQuickIcon = new QMenuCustomIcons(
        g_xOpt.msgOf(QStringLiteral("Menu.Popup.QuickIcon"), QStringLiteral("Quick icons")), pDb, pView);
    pQuickIcon->setObjectName(QStringLiteral("QuickIcon"));
    // The content is prepared each time the menu is about to show, so it follows the item selected
    // at that moment.
    connect(pQuickIcon, &QMenu::aboutToShow, pView, &QDbView::onPrepareMenuQuickIcon);
    connect(pQuickIcon, &QMenuCustomIcons::applyIcon, pView, &QDbView::onApplyQuickIcon);
    connect(pQuickIcon, &QMenuCustomIcons::customIcons, this, [this] {
        // The entry triggers the shared action, so the quick menu and the main menu run the same
        // command.
        if (QAction* p = action(QStringLiteral("Menu.Icon.Custom")))
            p->trigger();
    });
    auto* pQuickLabel = new QMenuQuickLabel(
        g_xOpt.msgOf(QStringLiteral("Menu.Popup.QuickLabel"), QStringLiteral("Quick labels")), pDb, pView);
    pQuickLabel->setObjectName(QStringLiteral("QuickLabel"));
    connect(pQuickLabel, &QMenu::aboutToShow, pView, &QDbView::onPrepareMenuQuickLabel);
    connect(pQuickLabel, &QMenuQuickLabel::applyLabel, pView, &QDbView::onApplyQuickLabel);
    connect(pQuickLabel, &QMenuQuickLabel::cancelLabel, pView, &QDbView::onCancelQuickLabel);
    connect(pQuickLabel, &QMenuQuickLabel::requestToAddLabels, this, [this] {
        if (QAction* p = action(QStringLiteral("Menu.Outline.Label")))
            p->trigger();
    });
    // Built in the manner of the other two, but it also carries the reminder switch and has no way
    // back to a shared action.
    auto* pQuickCalendar = new QMenuQuickCalendar(
        g_xOpt.msgOf(QStringLiteral("Menu.Popup.QuickCalendar"), QStringLiteral("Quick calendars")), pDb,
        pView);
    pQuickCalendar->setObjectName(QStringLiteral("QuickCalendar"));
    connect(pQuickCalendar, &QMenu::aboutToShow, pView, &QDbView::onPrepareMenuQuickCalendar);
    connect(pQuickCalendar, &QMenuQuickCalendar::linkCalendar, pView, &QDbView::onLinkQuickCalendar);
    connect(pQuickCalendar, &QMenuQuickCalendar::toggleReminder, pView, &QDbView::onToggleReminder);
    connect(pQuickCalendar, &QMenuQuickCalendar::unlinkCalendar, pView, &QDbView::onUnlinkCalendar);

    // The navigation panes' tool bars, each opened by its context button. Entries: an
    // action key; "" a separator; "@key" a main-window sub-menu; "+category" the plug-ins
    // of that category; "#..." a button of the tab (icon, link, label, calendar), the
    // spacer or the search-form button; "|" a tool-bar separator.
    struct _CBar
    {
        const char* pszName;
        const char* pszObject;
        const char* pszContextKey;
        // The leading bar is part of the text given to createActionForPopup and has to be kept.
        const char* pszContextText;
        std::initializer_list<const char*> vContext; // empty for the outline: its organize menu
        // May be empty, as for the threads, whose tool bar then holds the context button alone.
        std::initializer_list<const char*> vBar;
        // The view's method that takes the finished bar; the loop calls it through this pointer,
        // so adding a pane means adding one row.
        void (QDbView::*fnSet)(QToolBar*);
    };
    // Static, so one table serves all tabs and the lists of strings inside it stay valid. It must
    // hold nothing that belongs to one view; such things are marked with "#" and filled in by the
    // loop.
    static const _CBar vBars[] = {
        {"outline",
         "TbNavOutlineTree",
         "Menu.Action.Outline",
         "|Outline specific actions & options",
         {},
         {"Menu.Item.NewChild", "Menu.Item.NewBefore", "Menu.Item.NewAfter", "Menu.Item.MoveUp",
          "Menu.Item.MoveDown", "#icon", "#link", "#label", "#calendar"},
         &QDbView::setToolbarForOutlineView},
        {"label",
         "TbNavLabelTree",
         "Menu.Action.Label",
         "|Label specific actions & options",
         {"Menu.Item.NewChild", "Menu.Item.NewBefore", "Menu.Item.NewAfter", "", "Menu.Icon.Custom",
          "Menu.Icon.Default", "", "@Menu.Popup.Move", "", "Menu.Item.Sort", "Menu.Item.Expand",
          "@Menu.Popup.ExpandToLevel", "", "Menu.Item.LinkWithInfoItems", "Menu.Label.ListUnlablled", "",
          "Menu.Label.SearchSubLabels"},
         {"Menu.Item.NewChild", "Menu.Item.NewBefore", "Menu.Item.NewAfter", "Menu.Item.MoveUp",
          "Menu.Item.MoveDown", "#icon", "Menu.Item.LinkWithInfoItems"},
         &QDbView::setToolbarForLabelView},
        {"thread",
         "TbNavThreadList",
         "Menu.Action.Thread",
         "|Thread specific actions & options",
         {"Menu.Thread.SearchFor", "", "Menu.Thread.HowToUse"},
         {},
         &QDbView::setToolbarForThreadView},
        {"calendar",
         "TbNavCalendar",
         "Menu.Action.Calendar",
         "|Calendar specific actions & options",
         {"Menu.Calendar.MonthlyView", "Menu.Calendar.YearlyView", "", "Menu.Calendar.SeekCalendar",
          "Menu.Calendar.GoToToday", "Menu.Calendar.GoToThisMonth", "", "Menu.Calendar.StartOfYear",
          "Menu.Calendar.EndOfYear", "", "Menu.Calendar.Quarter1", "Menu.Calendar.Quarter2",
          "Menu.Calendar.Quarter3", "Menu.Calendar.Quarter4", "", "Menu.Item.LinkWithInfoItems",
          "Menu.Calendar.ListAll"},
         {"Menu.Item.LinkWithInfoItems", "Menu.Calendar.MonthlyView", "Menu.Calendar.YearlyView"},
         &QDbView::setToolbarForCalendar},
        {"savedsearches",
         "TbNavSavedSearches",
         "Menu.Action.SearchPane",
         "|Search specific actions & options",
         {"Menu.Query.RunSavedSearch", "Menu.Query.RunSavedSearchInResults", "", "Menu.View.SearchForm", "",
          "Menu.Edit.ModeByFocus", "", "Menu.Icon.Custom", "Menu.Icon.Default", "", "Menu.Item.MoveUp",
          "Menu.Item.MoveDown"},
         {"Menu.Query.RunSavedSearch", "Menu.Query.RunSavedSearchInResults", "Menu.Item.MoveUp",
          "Menu.Item.MoveDown", "#icon", "#spacer", "#searchform"},
         &QDbView::setToolbarForSavedSearches},
        {"overview",
         "TbNavOverview",
         "Menu.Action.Overview",
         "|Overview specific actions & options",
         {"Menu.Overview.Refresh", "Menu.Overview.ShowDetails", "", "Menu.Database.SetPasswd", "",
          "Menu.Database.UpdateIndexes", "Menu.Database.ClearIndexes", "", "Menu.Database.EmptyTrash",
          "Menu.Database.OptimizeForSize", "", "Menu.Database.Undelete", "", "Menu.Database.BackupDb"},
         {"Menu.Overview.ShowDetails", "Menu.Database.UpdateIndexes", "Menu.Database.EmptyTrash",
          "Menu.Database.Undelete", "Menu.Database.BackupDb"},
         &QDbView::setToolbarForOverview},
        {"relation",
         "TbNavRelationList",
         "Menu.Action.Relation",
         "|Attachments, labels & related items specific actions & options",
         {"Menu.Attach.Files", "Menu.Attach.Shortcuts", "@Menu.Popup.NewAttachment", "", "Menu.Attach.Export",
          "", "Menu.View.DefItemContent", "Menu.View.AutoDetect", "Menu.View.ImageGallery", "",
          "Menu.Database.Undelete", "", "Menu.View.ShowIndirectLinks", "+Context.Relation"},
         {"Menu.Attach.Files", "Menu.Attach.Shortcuts", "|", "Menu.View.DefItemContent",
          "Menu.View.AutoDetect", "Menu.View.ImageGallery"},
         &QDbView::setToolbarForRelationPane},
    };
    // Makes a split button: a click runs the default action and the arrow opens the menu. Either
    // may be null, in which case that half is left out.
    auto fnButton = [](QToolBar* pBar, QAction* pDefault, QMenu* pMenu) {
        auto* pBtn = new QToolButtonTransparent(pBar);
        pBtn->setToolButtonStyle(Qt::ToolButtonIconOnly);
        pBtn->setPopupMode(QToolButton::MenuButtonPopup);
        if (pDefault)
            pBtn->setDefaultAction(pDefault);
        if (pMenu)
            pBtn->setMenu(pMenu);
        pBar->addWidget(pBtn);
        return pBtn;
    };
    for (const _CBar& x : vBars) {
        QToolBar* pBar = createToolbar(QLatin1String(x.pszName), false);
        pBar->setObjectName(QLatin1String(x.pszObject));
        auto* pMenu = new QMenu(pView);
        // The outline has no list of its own and borrows the actions of the organize menu, as they
        // are when the tab is made.
        if (x.vContext.size() == 0) {
            if (QMenu* pOrganize = menuByKey(QStringLiteral("Menu.Popup.Organize")))
                pMenu->addActions(pOrganize->actions());
        } else {
            addEntries(pMenu, x.vContext, nullptr);
        }
        // The button's action goes with the tab, as its menu does.
        QAction* pAct = g_xOpt.createActionForPopup(QLatin1String(x.pszContextKey),
                                                    QLatin1String(x.pszContextText), false, pView);
        QToolButtonTransparent* pContext = fnButton(pBar, pAct, pMenu);
        pContext->setObjectName(QStringLiteral("ContextButton"));
        // The context action has no command behind it, so a click on the button's main part opens
        // the menu too.
        connect(pAct, &QAction::triggered, pContext, &QToolButton::showMenu);
        for (const char* psz : x.vBar) {
            const QLatin1String s(psz);
            if (s == QLatin1String("#icon")) {
                fnButton(pBar, action(QStringLiteral("Menu.Icon.Custom")), pQuickIcon);
            } else if (s == QLatin1String("#link")) {
                // The linking menu belongs to the window and is shared by all tabs, while the
                // icon, label and calendar menus are this view's own.
                fnButton(pBar, action(QStringLiteral("Menu.Outline.Link")), m_pMenuItemLinking);
            } else if (s == QLatin1String("#label")) {
                fnButton(pBar, action(QStringLiteral("Menu.Outline.Label")), pQuickLabel);
            } else if (s == QLatin1String("#calendar")) {
                fnButton(pBar, action(QStringLiteral("Menu.Outline.Calendar")), pQuickCalendar);
            } else if (s == QLatin1String("#spacer")) {
                // The spacer takes up all free width and so pushes the search-form button to the
                // far end of the bar.
                auto* pSpacer = new QWidget(pBar);
                pSpacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
                pSpacer->setMinimumWidth(0);
                pBar->addWidget(pSpacer);
            } else if (s == QLatin1String("#searchform")) {
                auto* pBtn = new QToolButtonTransparent(pBar);
                if (QAction* p = action(QStringLiteral("Menu.View.SearchForm")))
                    pBtn->setDefaultAction(p);
                pBar->addWidget(pBtn);
            } else if (s == QLatin1String("|")) {
                pBar->addSeparator();
            } else if (QAction* p = action(s)) {
                pBar->addAction(p);
            }
        }
        (pView->*x.fnSet)(pBar);
    }
    pView->showRelationPaneToolBar(g_xOpt.m_bViewRelationPaneToolBarVisible);

    // The search panes follow what the view moves, labels and selects.
    connect(pView, &QDbView::infoItemMoved, this, [this](QString sDb, QString sFrom, QString sTo) {
        if (m_pSearchResPane)
            m_pSearchResPane->list()->onInfoItemMoved(sDb, sFrom, sTo);
    });
    connect(pView, &QDbView::attachmentMoved, this, [this](QString sDb, QString sOld, QString sNew) {
        if (m_pSearchResPane)
            m_pSearchResPane->list()->onAttachmentMoved(sDb, sOld, sNew);
    });
    connect(pView, &QDbView::savedSearchSelected, this, [this](_CQueryItem xCur, _CQueryItem) {
        // The form is filled only while it is on screen, and not during the teardown, when the
        // selection may still change as views go.
        if (!m_bClosing && m_pSearchForm && m_pSearchForm->isVisible())
            m_pSearchForm->fillSearchFormWith(xCur);
    });
    // Labelling and unlabelling have the same arguments and need the same refresh of the rows
    // concerned; which labels were meant does not matter.
    for (auto fnSignal : {&QDbView::infoItemsLabelled, &QDbView::infoItemsUnlabelled}) {
        connect(pView, fnSignal, this, [this](QString sDb, QStringList vItems, QStringList) {
            if (m_pSearchResPane)
                m_pSearchResPane->refreshResultItems(sDb, vItems);
        });
    }
    connect(pView, &QDbView::statusMsgChanged, this, &QMainWnd::onShowStatusMsgOnFocus);
    connect(pView, &QDbView::reminderDetected, this, &QMainWnd::onDetectReminder);
    connect(pView, &QDbView::contentEditorChanged, this, &QMainWnd::onContentEditorChanged);
    connect(pView, &QDbView::linkHover, this, &QMainWnd::onLinkHover);
    connect(pView, &QDbView::linkLeave, this, &QMainWnd::onLinkLeave);
    connect(pView, &QDbView::openHyperlinkCrossDb, this, &QMainWnd::onOpenHyperlinkCrossDb);
    connect(pView, &QDbView::docOpenedInplace, this, &QMainWnd::onDocOpenedInplace);
    connect(pView, &QDbView::advancedSearch, this, &QMainWnd::onAdvancedSearch);
    connect(pView, &QDbView::editSelectionChanged, this, &QMainWnd::onEditSelectionChanged);
    connect(pView, &QDbView::infoItemContextMenu, this, &QMainWnd::onInfoItemContextMenu);
    connect(pView, &QDbView::labelItemContextMenu, this, &QMainWnd::onLabelItemContextMenu);
    connect(pView, &QDbView::threadItemContextMenu, this, &QMainWnd::onThreadItemContextMenu);
    connect(pView, &QDbView::calendarContextMenu, this, &QMainWnd::onCalendarContextMenu);
    connect(pView, &QDbView::savedSearchContextMenu, this, &QMainWnd::onSavedSearchContextMenu);
    connect(pView, &QDbView::overviewContextMenu, this, &QMainWnd::onOverviewContextMenu);
    connect(pView, &QDbView::relationListContextMenu, this, &QMainWnd::onRelationListContextMenu);
    connect(pView, &QDbView::infoItemListContextMenu, this, &QMainWnd::onTagResultsContextMenu);
    connect(pView, &QDbView::editContextMenu, this, &QMainWnd::onEditContextMenu);
    // The commands follow the new tab at once rather than at the next tick.
    onUI_UpdateState();
    return pView;
}

// Closes and opens the same file again. The old view is gone after a successful close, so callers
// must go on with the returned pointer, which is null when the reopening fails.
QDbView* QMainWnd::reopenMountDb(QDbView* pView, bool bNoConfirm)
{
    if (!pView || !m_pDbTabs || m_pDbTabs->indexOf(pView) < 0)
        return nullptr;
    // Path and mode are copied out now, because the view they come from is deleted by the close.
    const QString sPath = pView->dbFile();
    const bool bReadonly = pView->isReadonly();
    // A refusal here, for instance a cancelled save question, leaves the old view open and usable.
    if (!closeDb(m_pDbTabs->indexOf(pView), bNoConfirm))
        return nullptr;
    return openMountDb(sPath, bReadonly);
}

// ---- start-up opening ----

void QMainWnd::onPostProcessAtStartup()
{
    // The first launch offers the sample and creates the default text styles, and looks neither at
    // the command line nor at the recent list.
    if (g_xOpt.m_nLaunchCount == 1) {
        const QString sTitle =
            _CStartUp::applicationName() + QLatin1Char(' ') +
            _CStartUp::versionText(g_xOpt.m_nVerMajor, g_xOpt.m_nVerMinor, g_xOpt.m_nVerRevision, false);
        QString sMsg =
            g_xOpt.msgOf(QStringLiteral("Prompt.Info.FirstUse"),
                         QStringLiteral("This is the first time you use %sAppTitle%. Would you like to "
                                        "open a sample database for demonstration?"));
        sMsg.replace(QStringLiteral("%sAppTitle%"), sTitle);
        QMsgBox xBox(sMsg, QString(), false, 0, this);
        xBox.defaultToYes();
        if (QMsgBox::isYes(xBox.confirm()))
            onSampleDb();
        g_xOpt.createDefTextStyles();
    } else if (handleCommandLine() <= 0) {
        openRecentDbs();
    }
    autoSelectCentralWidget();
    // Told last, when the databases the recovered text may belong to are already open.
    tellRecoveryFiles();
}

void QMainWnd::tellRecoveryFiles()
{
    if (g_xOpt.m_vAppRecoveryFiles.isEmpty())
        return;
    const QStringList vFiles = g_xOpt.m_vAppRecoveryFiles;
    // The list is emptied before the box is shown, so the files are told once, even if this is
    // reached again while the box is open.
    g_xOpt.m_vAppRecoveryFiles.clear();
    QMsgBox xBox(
        g_xOpt.msgOf(QStringLiteral("Prompt.Warn.RecoveryFiles"),
                     QStringLiteral("When the program was last ended from outside (a logout, a closed "
                                    "terminal), text typed into a document could not go into its "
                                    "database. It was kept in the file(s) below; open them to take "
                                    "the text back.")),
        QString(), false, 0, this);
    for (const QString& s : vFiles) {
        qInfo().noquote() << "Recovery file told:" << s;
        xBox.m_vMsgLines << s;
    }
    xBox.warning();
}

void QMainWnd::onSampleDb()
{
    openMountDb(_CLocalFile::concatenate(g_xOpt.getPathToAppSubDir(QStringLiteral("./samples")),
                                         QStringLiteral("sample0.kvx"), QStringLiteral("/")),
                false);
}

// Returns the number of tabs gained and not of files named: a file given twice counts once, and
// one that fails to open does not count.
int QMainWnd::handleCommandLine()
{
    const QStringList vArgs = QCoreApplication::arguments();
    qDebug().noquote() << "Commandline/argc:" << vArgs.size();
    for (int i = 0; i < vArgs.size(); ++i)
        qDebug().noquote() << QStringLiteral("argv[%1]:").arg(i)
                           << QStringLiteral("[%1]").arg(vArgs[i].trimmed());
    // Accepts "-view", "--readonly", "-ro" and "--bro" in upper or lower case, with one or more
    // dashes.
    static const QRegularExpression reRo(QStringLiteral("^[-]+(view|readonly|b?ro)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression reSwitch(QStringLiteral("^[-]+"));
    // The switch holds for the files after it: "a.kvx --ro b.kvx" opens a.kvx for writing and
    // b.kvx read-only.
    bool bReadonly = false;
    QVector<QPair<QString, bool>> vPairs;
    QStringList vBad;
    // Argument 0 is the program itself.
    for (int i = 1; i < vArgs.size(); ++i) {
        const QString s = vArgs[i].trimmed();
        if (s.isEmpty())
            continue;
        // Tested before the general switch pattern, which would match these words too and skip
        // them.
        if (reRo.match(s).hasMatch()) {
            bReadonly = true;
        } else if (reSwitch.match(s).hasMatch()) {
            continue;
        } else if (QFileInfo(s).isFile()) {
            vPairs.append({s, bReadonly});
        } else {
            QString sBad = s;
            // Only the text shown to the user is changed; the test for the file was made with the
            // argument as given.
            sBad.replace(QLatin1Char('\\'), QLatin1Char('/'));
            vBad << sBad;
            qDebug().noquote() << "Bad argument or file not found:" << sBad;
        }
    }
    // The bad arguments are told first, and the good ones are opened afterwards all the same.
    if (!vBad.isEmpty()) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.BadCmdLineArgs"),
                                  QStringLiteral("Bad arguments or file not found.")),
                     QString(), false, 0, this);
        xBox.m_vMsgLines << vBad;
        xBox.warning();
    }
    const int nBefore = m_pDbTabs->count();
    for (const auto& x : vPairs)
        openMountDb(x.first, x.second);
    return m_pDbTabs->count() - nBefore;
}

void QMainWnd::openRecentDbs()
{
    if (!g_xOpt.m_bMRUDBsAutoLoadEnabled || g_xOpt.m_nMRUDBsAutoLoadMaxNum <= 0)
        return;
    const int n = qMin(g_xOpt.m_nMRUDBsAutoLoadMaxNum, g_xOpt.m_vMRUDBs.size());
    QStringList vPaths;
    // Runs from the older records to the newest, so that the newest is opened last and ends up in
    // front. With three records the order is 2, 1, 0. The paths are copied first because each
    // opening changes the recent list itself.
    for (int i = n - 1; i >= 0; --i)
        vPaths << g_xOpt.m_vMRUDBs[i].m_sDbFilePath;
    if (vPaths.isEmpty())
        return;
    _CProgressIndicator xProgress(QStringLiteral("Open recent database"), vPaths.size());
    for (const QString& s : vPaths)
        openMountDb(s, false);
}

// Shows the tabs or the dashboard according to the number of open databases, and starts or stops
// the capture watch with them. Code that opens or closes the first or last database has to call
// it.
void QMainWnd::autoSelectCentralWidget()
{
    // The lock screen stays on top; nothing that opens or closes meanwhile may uncover the
    // databases.
    if (!m_pCentralLayout || m_pCentralLayout->currentWidget() == m_pLockScreen)
        return;
    if (m_pDbTabs->count() > 0) {
        m_pCentralLayout->setCurrentWidget(m_pDbTabs);
        showCurContentStatus(QString());
        // The watch is set up before the loop, which goes through the folders that are really
        // being watched.
        watchClipnestCacheDir(g_xOpt.m_bAppTweakCreateClipnestCacheDir);
        // Captures made while no database was open (or the program was not running) wait
        // in the folder: a database to take them is here now, even for those an earlier
        // run left.
        for (const QString& sDir : m_xCaptureWatcher.directories())
            if (hasWaitingCaptures(sDir)) {
                m_mCaptureFolderAfterRun.remove(sDir);
                onClipnestRequest(sDir);
            }
    } else {
        // Refreshed while still hidden, so it comes up with current content.
        m_pDashboard->refreshInterface();
        m_pCentralLayout->setCurrentWidget(m_pDashboard);
        showCurContentStatus(
            g_xOpt.msgOf(QStringLiteral("Info.Status.NoDbOpen"), QStringLiteral("No database opened")));
        // Without a database there is nowhere to put a capture, so new ones stay in the folder
        // until one is opened.
        unwatchClipnestCacheDir();
    }
}

// ---- database commands ----

void QMainWnd::onNewDb()
{
    QDlgCreateDb xDlg(
        this, g_xOpt.msgOf(QStringLiteral("Dlg.NewDb.Caption"), QStringLiteral("Create new database")));
    if (xDlg.exec() != QDialog::Accepted)
        return;
    const QString sPath = xDlg.dbFn();
    // A path that is open in this program must not be created over, so the attempt ends before
    // anything is written.
    if (g_vDbItems.indexOf(sPath) >= 0) {
        // The words of an open that finds the file held by another process.
        const _COpenFailure xHeld = _COpenFailure::of(-5);
        QMsgBox xBox(xHeld.sMsg, QString(), false, 0, this);
        xBox.m_vMsgLines << sPath << QString() << xHeld.sInfo;
        xBox.warning();
        return;
    }
    int nErr = -1;
    _CDbItem* pDb = g_vDbItems.create(sPath, xDlg.passwd(), xDlg.isUtf8(), nErr);
    if (!pDb) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.NewDb"),
                                  QStringLiteral("Failed to create the new database.")),
                     QString(), false, 0, this);
        xBox.m_vMsgLines << sPath;
        xBox.critical();
        return;
    }
    // The default icons, searches and items are brought in before the first commit, so they are
    // part of the first saved state.
    pDb->importDefCustomIcons();
    _CDbTableOps::importDefSearches(*pDb);
    _CDbTableOps::importDefInfoItems(*pDb);
    // A failed first commit is told, and the tab still comes: its tables stay modified,
    // so a later save or the exit question tries again.
    int nCommitErr = 0;
    if (!pDb->commitChanges(nCommitErr)) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.NewDb"),
                                  QStringLiteral("Failed to create the new database.")) +
                         QStringLiteral(" (ErrCode: %1)").arg(nCommitErr),
                     QString(), false, 0, this);
        xBox.m_vMsgLines << sPath;
        xBox.critical();
    }
    // The new view starts at the data root, and -1 stands for no remembered pane.
    QDbView* pView = createDbView(pDb, QStringLiteral("/Viduruvid/data/"), -1);
    pView->addToMruList();
    pDb->m_bMounted = true;
    autoSelectCentralWidget();
}

void QMainWnd::onOpenDb()
{
    const QStringList vFiles = _CUiChoices::getOpenFileNames(
        this, g_xOpt.msgOf(QStringLiteral("Dlg.OpenFile.OpenDb"), QStringLiteral("Open existing databases")),
        g_xOpt.m_sAppPathDbFiles, QStringLiteral("Tarnel databases (*.kvx);;All files (*.*)"));
    if (vFiles.isEmpty())
        return;
    // The folder of the first file is remembered as the start of the next open dialog.
    g_xOpt.m_sAppPathDbFiles = _CLocalFile::dirOf(vFiles.first());
    const Qt::KeyboardModifiers n = _CKeyModifiers::current();
    // Shift and Ctrl must both be down when the dialog has closed; one alone opens for writing.
    // The choice holds for all the files picked.
    const bool bReadonly = (n & Qt::ShiftModifier) && (n & Qt::ControlModifier);
    for (const QString& s : vFiles)
        openMountDb(s, bReadonly);
}

void QMainWnd::onCommitDb()
{
    QDbView* p = dbView(-1);
    if (p && p->hasChangesToSave())
        p->commitChanges();
}

void QMainWnd::onCloseDb()
{
    // While a tab's context menu runs, the clicked tab is meant, which need not be the current
    // one; otherwise it is the current tab.
    const int n = m_nDbTabOfContextMenu >= 0 ? m_nDbTabOfContextMenu : posOfDb();
    if (n >= 0)
        closeDb(n, false);
}

void QMainWnd::onCloseAllDbs()
{
    if (!m_pDbTabs || m_pDbTabs->count() == 0 || isBusy())
        return;
    // The question for all databases comes before the first tab goes, so a cancel or a failed save
    // leaves everything open.
    if (!confirmSaveAllDbs())
        return;
    // The records are written in tab order and while the views still exist.
    for (int i = 0; i < m_pDbTabs->count(); ++i) {
        if (QDbView* p = dbView(i))
            p->addToMruList();
    }
    removeAllDbTabs();
    // The results list reads the rows it has not shown yet while their databases are open.
    if (m_pSearchResPane)
        m_pSearchResPane->list()->fillPendingRows(nullptr);
    deleteAllDbs();
    autoSelectCentralWidget();
}

// Frees a database once its view is gone; calling it earlier would leave the view with a dangling
// pointer. The reminder pane and the results list are served first because both still refer to it.
void QMainWnd::forgetDb(_CDbItem* pDb)
{
    if (!pDb)
        return;
    // The pane lets go of its rows before the database they point to goes; the results
    // list reads the rows it has not shown yet while it still can.
    if (m_pReminderPane)
        m_pReminderPane->closeDatabase(pDb);
    if (m_pSearchResPane)
        m_pSearchResPane->list()->fillPendingRows(pDb);
    // Repeated until the register no longer holds the pointer, so no entry is left pointing at the
    // deleted object.
    while (g_vDbItems.take(pDb)) {
    }
    delete pDb;
}

void QMainWnd::onCloseOtherDbs()
{
    if (!m_pDbTabs || m_pDbTabs->count() < 2 || isBusy())
        return;
    // The clicked tab is made current and so becomes the one that is kept.
    if (m_nDbTabOfContextMenu >= 0)
        m_pDbTabs->setCurrentIndex(m_nDbTabOfContextMenu);
    QWidget* pKeep = m_pDbTabs->currentWidget();
    QStringList vPaths;
    for (int i = 0; i < m_pDbTabs->count(); ++i) {
        QDbView* p = dbView(i);
        // A database whose save was cancelled or failed is skipped and stays open; the others are
        // closed nevertheless.
        if (!p || p == pKeep || !confirmSaveDb(i))
            continue;
        // Paths are collected instead of positions, because each removal shifts the tabs behind
        // it.
        vPaths << p->dbFile();
        p->addToMruList();
    }
    for (const QString& s : vPaths) {
        QDbView* p = dbView(s);
        if (!p)
            continue;
        _CDbItem* pDb = p->db();
        removeDbTab(m_pDbTabs->indexOf(p));
        forgetDb(pDb);
    }
}

void QMainWnd::onDbTabContextMenu(int nIndex)
{
    QMenu xMenu(this);
    xMenu.setFocusPolicy(Qt::NoFocus);
    addEntries(&xMenu,
               {"Menu.Database.New", "Menu.Database.Open", "", "Menu.Database.Close",
                "Menu.Database.CloseAll", "Menu.Database.CloseOthers", ""},
               nullptr);
    // Closing acts on the clicked tab while the menu runs; the old index comes back however it ends.
    struct _CRestore
    {
        // A reference to the member, while the next field holds a copy of its value from before
        // the menu.
        int& n;
        int nOld;
        ~_CRestore() { n = nOld; }
    } xRestore{m_nDbTabOfContextMenu, m_nDbTabOfContextMenu};
    // Set before the menu runs, as onCloseDb and onCloseOtherDbs read it when one of the entries
    // is chosen.
    m_nDbTabOfContextMenu = nIndex;
    _CUiChoices::execMenu(&xMenu, QCursor::pos());
}

// ---- saving before exit ----

bool QMainWnd::confirmSaveAllDbs()
{
    // True means that closing may go on: nothing was modified, everything was saved, or the user
    // said no. Cancel and a failed save both give false.
    QStringList vLines;
    for (int i = 0; m_pDbTabs && i < m_pDbTabs->count(); ++i) {
        QDbView* p = dbView(i);
        if (p && p->hasChangesToSave())
            vLines << modifiedDbLine(p->dbFile());
    }
    if (vLines.isEmpty())
        return true;
    QMsgBox xBox(
        g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.SaveDbs"),
                     QStringLiteral("The following database(s) have been modified; Do you want to save the "
                                    "modifications?")),
        QString(), false, 0, this);
    xBox.m_vMsgLines << vLines;
    xBox.defaultToYes();
    const int n = xBox.confirm();
    if (QMsgBox::isYes(n))
        return onCommitAllDbs();
    // Anything that is neither yes nor no counts as cancel.
    return QMsgBox::isNo(n);
}

bool QMainWnd::confirmSaveDb(int nIndex)
{
    // A missing view counts as nothing to save, so the answer is true.
    QDbView* p = dbView(nIndex);
    if (!m_pDbTabs || !p || !p->hasChangesToSave())
        return true;
    QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.SaveDb"),
                              QStringLiteral(
                                  "The database has been modified; Do you want to save the modifications?")),
                 QString(), false, 0, this);
    xBox.m_vMsgLines << modifiedDbLine(p->dbFile());
    xBox.defaultToYes();
    const int n = xBox.confirm();
    // The result of the save is passed on, so a failed one keeps the database open.
    if (QMsgBox::isYes(n))
        return p->commitChanges();
    return QMsgBox::isNo(n);
}

void QMainWnd::autoSaveAllDbs()
{
    for (int i = 0; m_pDbTabs && i < m_pDbTabs->count(); ++i) {
        QDbView* p = dbView(i);
        // The result is left aside on purpose: a view that still has changes is simply tried again
        // on the next call.
        if (p && p->hasChangesToSave())
            (void)p->autoSaveChanges();
    }
}

// Goes on after a failure, so one database that cannot be saved does not keep the others from it;
// the result is true only if none failed.
bool QMainWnd::onCommitAllDbs()
{
    bool bAll = true;
    for (int i = 0; m_pDbTabs && i < m_pDbTabs->count(); ++i) {
        QDbView* p = dbView(i);
        if (p && p->hasChangesToSave() && !p->commitChanges())
            bAll = false;
    }
    return bAll;
}

void QMainWnd::deleteAllDbs()
{
    // The reminder pane has to drop its rows first, since they point into the databases cleared
    // below. Without a pane the loop does not run and the register is cleared all the same.
    for (int i = 0; m_pReminderPane && i < g_vDbItems.size(); ++i) {
        if (_CDbItem* p = g_vDbItems.at(i))
            m_pReminderPane->closeDatabase(p);
    }
    g_vDbItems.clear();
}

// Has to run while the tabs are open: the number of tabs stored here is how many databases the
// next start reopens, and after the removal it would be 0.
void QMainWnd::saveSettings()
{
    // Every open database's record first, the last tab ending up the most recent.
    for (int i = 0; m_pDbTabs && i < m_pDbTabs->count(); ++i) {
        if (QDbView* p = dbView(i))
            p->addToMruList();
    }
    // The start-up opening reopens that many records, oldest first: the tabs come back in
    // their order. (The window's geometry is kept up to date by its move and resize.)
    g_xOpt.m_nMRUDBsAutoLoadMaxNum = m_pDbTabs ? m_pDbTabs->count() : -1;
    QString sError;
    // A failure to write is only logged, as this also runs while the program ends.
    if (!g_xOpt.saveAppSettings(g_xOpt.getAppIniConfigFilePath(g_xOpt.m_bPortableIni), &sError))
        qWarning().noquote() << "Settings:" << sError;
}

// Shared by both ways of ending the program. Settings are saved before the tabs go, the tabs go
// before the databases, and saving changes is the caller's task, since nothing here asks or
// commits.
void QMainWnd::tearDownForExit()
{
    // Stopped first, so no timer fires into views that are being deleted.
    for (QTimer* p : {m_pTimerUpdateUI, m_pTimerAutoSave, m_pTimerReloadQss}) {
        if (p)
            p->stop();
    }
    delete m_pTrayIcon;
    m_pTrayIcon = nullptr;
    // The layout is read from the living tool bars and has to be in the options before they are
    // saved.
    g_xOpt.m_sAppUIToolBars = getLayoutOfToolbars();
    saveSettings();
    removeAllDbTabs();
    deleteAllDbs();
    _CPlatformScriptable::cleanUp();
}

void QMainWnd::closeWithoutQuestions()
{
    // Once a close is under way, a second one would go through views that may already be gone.
    if (m_bClosing)
        return;
    // Nobody is there to answer: every box below is logged and passed over.
    struct _CEnding
    {
        // Set before the constructor's body runs, so it holds the earlier state and the destructor
        // can put that back.
        const bool bWas = QDialogEx::isProgramEnding();
        _CEnding() { QDialogEx::setProgramEnding(true); }
        ~_CEnding() { QDialogEx::setProgramEnding(bWas); }
    } xEnding;
    for (int i = 0; m_pDbTabs && i < m_pDbTabs->count(); ++i) {
        QDbView* p = dbView(i);
        if (!p || !p->hasChangesToSave())
            continue;
        // A save that fails does not stop the ending; it is logged and the loop goes on to the
        // next database.
        const bool bSaved = p->commitChanges();
        qInfo().noquote() << "Saved on ending:" << p->dbFile() << (bSaved ? "[OK]" : "[Failed]");
    }
    // What the databases could not take (one found damaged, its file replaced or written
    // over) needs an answer nobody gives now: the typed text goes into recovery files,
    // beside the database or with the settings, and the next start tells where.
    const QString sSettingsFolder =
        QFileInfo(g_xOpt.getAppIniConfigFilePath(g_xOpt.m_bPortableIni)).absolutePath();
    // Done for all views before the teardown, because saveSettings there stores the list that
    // tellRecoveryFiles reads at the next start.
    for (int i = 0; m_pDbTabs && i < m_pDbTabs->count(); ++i) {
        if (QDbView* p = dbView(i))
            g_xOpt.m_vAppRecoveryFiles << p->keepUnsavedTextsForRecovery(sSettingsFolder);
    }
    m_bClosing = true;
    tearDownForExit();
    for (const QString& s : _CDeferFileDeletion::s_vFailed)
        qWarning().noquote() << "Temporary file remains:" << s;
    // Stays set for good, so whatever still arrives finds the window busy and is turned away.
    m_bBusy = true;
}

// Decides whether the window may close. The refusals come in a fixed order: a running plug-in, a
// running save, any other work or an open popup, and last the user's answer about unsaved changes.
void QMainWnd::closeEvent(QCloseEvent* pEvent)
{
    // A running plug-in holds databases and views: the window stays until it has returned
    // (a script's own exit closes the window afterwards).
    if (_CPluginRun::runDepth() > 0) {
        qDebug().noquote() << "Close refused while a plugin runs";
        pEvent->ignore();
        return;
    }
    if (isBusy() && isSaving()) {
        // A save still brings the index up to date (it lets events run): the quit is kept
        // and carried out once the save has ended; asked again, it stays as it is.
        pEvent->ignore();
        if (m_bQuitAfterSave)
            return;
        // Picked up by the saveEnded connection made in createDbView, which then calls
        // quitAfterSave.
        m_bQuitAfterSave = true;
        qInfo().noquote() << "Quit asked during a save: the program quits once the save has ended";
        showTemporaryStatus(QString(), 0);
        return;
    }
    // The order spares the user a pointless question: changes are asked about only when nothing
    // else stands in the way.
    if (isBusy() || QApplication::activePopupWidget() || !confirmSaveAllDbs()) {
        pEvent->ignore();
        return;
    }
    m_bQuitAfterSave = false;
    // From here on the close cannot be taken back, and signals from the views being removed are
    // told so by this flag.
    m_bClosing = true;
    tearDownForExit();
    // Checked after the teardown, because removing the views and databases can add to the list.
    if (!_CDeferFileDeletion::s_vFailed.isEmpty()) {
        QMsgBox xBox(
            g_xOpt.msgOf(QStringLiteral("Prompt.Warn.TempFileRemains"),
                         QStringLiteral("The following temporary file(s) could not be removed. You may want "
                                        "to remove them manually.")),
            QString(), false, 0, this);
        for (const QString& s : _CDeferFileDeletion::s_vFailed)
            xBox.m_vMsgLines << s;
        xBox.warning();
    }
    m_bBusy = true;
    pEvent->accept();
    // Quits the program explicitly, so it ends even if another window or the event loop would keep
    // it running.
    QCoreApplication::quit();
}

bool QMainWnd::isSaving() const
{
    bool b = false;
    // One saving view is enough; once one is found, the others are not asked.
    forEachView([&b](QDbView* p) { b = b || p->isSaving(); });
    return b;
}

void QMainWnd::quitAfterSave()
{
    // Looked at again because time has passed since the timer was set. If another save or task is
    // running, the wish stays stored and the next saveEnded brings it back here.
    if (!m_bQuitAfterSave || m_bClosing || isSaving() || isBusy())
        return;
    // Closed as the user asked it: a question about what the save could not store comes now.
    m_bQuitAfterSave = false;
    showTemporaryStatus(QString(), 0);
    // Goes through closeEvent again, now without a save in the way, and can still be cancelled
    // there.
    close();
}

// Closes everything without a question and without writing recent records, unlike onCloseAllDbs; a
// caller that cares about unsaved changes must deal with them first.
void QMainWnd::closeAllDbs()
{
    if (isBusy())
        return;
    removeAllDbTabs();
    // The results list reads the rows it has not shown yet while their databases are open.
    if (m_pSearchResPane)
        m_pSearchResPane->list()->fillPendingRows(nullptr);
    deleteAllDbs();
    // With no tabs left this shows the dashboard and ends the capture watch.
    autoSelectCentralWidget();
}

void QMainWnd::onExit()
{
    // Only asks for the close; closeEvent may still refuse it.
    close();
}

// ---- the capture folder ----

int QMainWnd::watchClipnestCacheDir(bool bCreate)
{
    int n = 0;
    // The setting can name several folders, separated by semicolons; empty parts and paths that
    // are not folders are skipped.
    const QStringList vDirs = g_xOpt.getPathToClipnestCacheDir(bCreate).split(QLatin1Char(';'));
    for (const QString& s : vDirs) {
        if (s.isEmpty() || !QFileInfo(s).isDir())
            continue;
        // A folder already watched is counted but not added again, so the method can be called
        // after each opening.
        if (m_xCaptureWatcher.directories().contains(s)) {
            ++n;
            continue;
        }
        // Captures arrive from another program: only a real folder of the user's own that
        // nobody else may write to is watched.
        if (!isPrivateFolder(s)) {
            qWarning().noquote() << "Clipnest:" << s
                                 << "(Not watched: a link, another user's or writable by others)";
            continue;
        }
        m_xCaptureWatcher.addPath(s);
        // Adding a path can fail, so the watcher's own list decides whether the folder counts.
        if (m_xCaptureWatcher.directories().contains(s)) {
            qDebug().noquote() << "Clipnest:" << s << "(Watching)";
            ++n;
        }
    }
    return n;
}

int QMainWnd::unwatchClipnestCacheDir()
{
    int n = 0;
    // The watcher returns its list by value, so removing paths inside the loop does not disturb
    // the iteration.
    for (const QString& s : m_xCaptureWatcher.directories()) {
        if (s.isEmpty())
            continue;
        m_xCaptureWatcher.removePath(s);
        // Only folders that have really left the watcher are counted.
        if (!m_xCaptureWatcher.directories().contains(s)) {
            qDebug().noquote() << "Clipnest:" << s << "(Unwatched)";
            ++n;
        }
    }
    return n;
}

QStringList QMainWnd::watchedClipnestDirs() const
{
    return m_xCaptureWatcher.directories();
}
