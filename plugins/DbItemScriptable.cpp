// The script database object: binding, opening and closing, state queries and the
// operations on storage entries.
#include "plugins/DbItemScriptable.h"

#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "core/QsfStreamPtr.h"
#include "model/DbItem.h"
#include "model/DbItems.h"
#include "model/MainWndDb.h"
#include "plugins/LocalFileScriptable.h"
#include "plugins/LocalPathScriptable_p.h"
#include "plugins/PluginContext.h"
#include "widgets/QDlgGetPasswd.h"
#include "widgets/QMainWndBase.h"

#include <QDebug>
#include <QFileInfo>
#include <QJSEngine>

#include <vector>

namespace {

// Keeps the order of the listing and passes on nothing but the names.
QStringList namesOf(const std::vector<_CQsfEntryEx>& v)
{
    QStringList vOut;
    vOut.reserve(int(v.size()));
    for (const _CQsfEntryEx& x : v)
        vOut << x.sName;
    return vOut;
}

// Asks for the password of a protected database; false when cancelled.
bool askPassword(const QString& sPath, QString& sPasswd)
{
    QDlgGetPasswd xDlg(QMainWndBase::s_pMainWnd, sPath);
    if (!xDlg.exec())
        return false;
    sPasswd = xDlg.m_sPasswd;
    return true;
}

// Opens (or, for a missing file asked writable, creates) the database and appends it to
// the open list; one password prompt when the file asks for one.
_CDbItem* openByPath(const QString& sPath, bool bRO)
{
    // exists() follows links, so a link whose target is gone counts as missing too. The
    // isSymLink() test keeps such a link out of the create branch and sends it to open().
    if (!bRO && !QFileInfo::exists(sPath) && !QFileInfo(sPath).isSymLink()) {
        auto* p = new _CDbItem();
        int nErr = -1;
        // Until it is appended to g_vDbItems the new object belongs to this function, so a failed
        // create() has to delete it here.
        if (!p->create(sPath, 0, QString(), true, nErr)) {
            delete p;
            return nullptr;
        }
        g_vDbItems.append(p);
        return p;
    }
    int nErr = -1;
    _CDbItem* p = g_vDbItems.open(sPath, bRO, 0, QString(), nErr);
    QString sPasswd;
    // -20 is the one error that leads to a prompt. The second open() is the last try: if it fails
    // too, the result is null, as it is after cancelling.
    if (!p && nErr == -20 && askPassword(sPath, sPasswd)) {
        nErr = -1;
        p = g_vDbItems.open(sPath, bRO, 0, sPasswd, nErr);
    }
    return p;
}

} // namespace

_CDbItemScriptable::_CDbItemScriptable() = default;

_CDbItemScriptable::_CDbItemScriptable(int iDbPos)
{
    // The result is dropped here; isOpen() tells whether the index led to a database.
    _open(iDbPos);
}

_CDbItemScriptable::~_CDbItemScriptable() = default;

// The object remembers its database by path, not by pointer, and looks it up in g_vDbItems
// whenever it is needed. A database that has left the list therefore shows up as null instead of
// as a dangling pointer, and the methods below answer with a failure value such as false, -1 or an
// empty text. New methods should do the same: fetch the pointer at the start and not store it.
_CDbItem* _CDbItemScriptable::_boundDb() const
{
    if (m_sDbFile.isEmpty())
        return nullptr;
    const int i = g_vDbItems.indexOf(m_sDbFile);
    return i >= 0 ? g_vDbItems.at(i) : nullptr;
}

// Gate for the methods that change the database. Unbound and read-only both give null, so a script
// sees the same failure for either.
_CDbItem* _CDbItemScriptable::_writableDb() const
{
    _CDbItem* p = _boundDb();
    return (p && !p->isReadonly()) ? p : nullptr;
}

// Binds by path. The old binding is dropped first, so a failed call leaves the object unbound
// rather than on the previous database. What this call opens itself is handed to the script
// context for closing; a database that was already in the list is just shared.
bool _CDbItemScriptable::_open(const QString& sPath, bool bRO)
{
    m_sDbFile.clear();
    if (sPath.isEmpty())
        return false;
    _CDbItem* p = nullptr;
    if (g_vDbItems.indexOf(sPath) >= 0) {
        // Taken over as it is (bRO does not matter), but a protected one only with its
        // password; never scheduled for closing.
        p = openByPath(sPath, true);
    } else {
        p = openByPath(sPath, bRO);
        if (p) {
            // isVisible() reports this flag, so a database opened here counts as not visible.
            p->m_bMounted = false;
            if (_CPluginContext* pContext = _CPluginContext::context(qjsEngine(this)))
                pContext->scheduleTmpDbToCloseWhenDone(sPath);
        }
    }
    if (!p)
        return false;
    m_sDbFile = sPath;
    // Looks the path up once more, so success means that the list finds the database under this
    // very path.
    return isOpen();
}

// A negative index asks _CMainWndDb for its database, 0 to size - 1 picks from the open list, and
// a larger one fails.
bool _CDbItemScriptable::_open(int iDbPos)
{
    _CDbItem* p = nullptr;
    if (iDbPos < 0)
        p = _CMainWndDb::db(-1);
    else if (iDbPos < g_vDbItems.size())
        p = g_vDbItems.at(iDbPos);
    if (!p)
        return false;
    m_sDbFile = p->dbFilePath();
    return true;
}

// close() runs first to release what the object held before. Accepts a path, an index or a local
// file object; bRO has no effect with an index.
bool _CDbItemScriptable::open(const QJSValue& xDb, bool bRO)
{
    close();
    if (xDb.isString())
        return _open(xDb.toString(), bRO);
    if (xDb.isNumber())
        return _open(xDb.toInt());
    if (xDb.isQObject() && qobject_cast<_CLocalFileScriptable*>(xDb.toQObject()))
        return _open(qobject_cast<_CLocalFileScriptable*>(xDb.toQObject())->toStr(QString()), bRO);
    return false;
}

// Succeeds just for a database that the script context agrees to close. Otherwise the result is
// false and the object stays bound to its path.
bool _CDbItemScriptable::close()
{
    if (m_sDbFile.isEmpty())
        return false;
    _CPluginContext* pContext = _CPluginContext::context(qjsEngine(this));
    if (!pContext || !pContext->closeTmpDbImmediately(m_sDbFile))
        return false;
    m_sDbFile.clear();
    return true;
}

bool _CDbItemScriptable::save()
{
    _CDbItem* p = _writableDb();
    if (!p)
        return false;
    // What did get written is committed all the same; the script still learns that the
    // database does not hold everything it asked for.
    const int nFailed = p->failedWritesSinceCommit();
    int nErr = 0;
    // The failed writes are counted before this call because the count runs from commit to commit.
    // With a good commit and 2 failed writes the result is still false.
    const bool bOk = p->commitChanges(nErr);
    if (nFailed > 0)
        qWarning().noquote() << "save:" << p->dbFilePath() << _CNamedVar<int>("nFailedWrites", nFailed)
                             << "[Failed]";
    return bOk && nFailed == 0;
}

bool _CDbItemScriptable::isOpen() const
{
    return _boundDb() != nullptr;
}

bool _CDbItemScriptable::isDirty() const
{
    const _CDbItem* p = _boundDb();
    return p && p->hasUncommittedChanges();
}

bool _CDbItemScriptable::isModified() const
{
    return isDirty();
}

// False also without a bound database, so check isOpen() before taking it as leave to write.
bool _CDbItemScriptable::isReadonly() const
{
    // A database found damaged is only read although its storage was opened writable.
    _CDbItem* p = _boundDb();
    return p && !p->readsAfterOpen().mayWrite();
}

bool _CDbItemScriptable::isUtf8() const
{
    const _CDbItem* p = _boundDb();
    return p && p->isUtf8Paths();
}

bool _CDbItemScriptable::isVisible() const
{
    const _CDbItem* p = _boundDb();
    return p && p->m_bMounted;
}

// Gives the remembered path even if the database has left the open list since; isOpen() is the
// test for that.
QString _CDbItemScriptable::getDbFile() const
{
    return m_sDbFile;
}

QString _CDbItemScriptable::toStr() const
{
    return m_sDbFile;
}

QString _CDbItemScriptable::getDbTitle() const
{
    return m_sDbFile.isEmpty() ? QString() : _CLocalFile::titleOf(m_sDbFile);
}

bool _CDbItemScriptable::setDbPassword(const QString& sPasswd)
{
    const _CDbItem* p = _writableDb();
    return p && p->setDbPasswd(sPasswd);
}

int _CDbItemScriptable::getCompressLevel() const
{
    const _CDbItem* p = _boundDb();
    return p ? p->defaultCompressLevel() : -1;
}

bool _CDbItemScriptable::setCompressLevel(int iLevel)
{
    _CDbItem* p = _writableDb();
    if (!p)
        return false;
    // Looks at the low byte alone: 0 to 9 are passed on as levels, other values become (0, 0). So
    // -1 turns into 255 and gives (0, 0), while 265 turns into 9 and counts as level 9.
    const unsigned v = unsigned(iLevel) & 0xFFu;
    return v < 10 ? p->setDefaultCompression(1, int(v)) : p->setDefaultCompression(0, 0);
}

// ---- entry tests, counts and listings ----

bool _CDbItemScriptable::entryExists(const QString& sQsfPath) const
{
    const _CDbItem* p = _boundDb();
    return p && p->exists(sQsfPath);
}

bool _CDbItemScriptable::fileExists(const QString& sQsfPath) const
{
    const _CDbItem* p = _boundDb();
    return p && p->isFile(sQsfPath);
}

bool _CDbItemScriptable::folderExists(const QString& sQsfPath) const
{
    const _CDbItem* p = _boundDb();
    return p && p->isFolder(sQsfPath);
}

int _CDbItemScriptable::getFileCount(const QString& sQsfPath) const
{
    const _CDbItem* p = _boundDb();
    // -1 stands for no bound database and so stays distinct from a count of 0.
    return p ? int(p->getFileCount(sQsfPath)) : -1;
}

int _CDbItemScriptable::getFolderCount(const QString& sQsfPath) const
{
    const _CDbItem* p = _boundDb();
    return p ? int(p->getFolderCount(sQsfPath)) : -1;
}

bool _CDbItemScriptable::hasChild(const QString& sQsfPath, bool bTrash) const
{
    const _CDbItem* p = _boundDb();
    return p && p->hasChildFolders(sQsfPath, bTrash);
}

bool _CDbItemScriptable::hasFile(const QString& sQsfPath, bool bTrash) const
{
    const _CDbItem* p = _boundDb();
    return p && p->hasChildFiles(sQsfPath, bTrash);
}

QString _CDbItemScriptable::getUniqueChildName(const QString& sQsfDir, int /*nInit*/) const
{
    const _CDbItem* p = _boundDb();
    return (p && p->isFolder(sQsfDir)) ? p->getUniqueChildName(sQsfDir) : QString();
}

QString _CDbItemScriptable::getChildEntry(const QString& sQsfDir, int nInit) const
{
    return getUniqueChildName(sQsfDir, nInit);
}

QString _CDbItemScriptable::getUniqueQsfFileName(const QString& sQsfDir, const QString& sName) const
{
    const _CDbItem* p = _boundDb();
    return p ? p->getUniqueQsfFileName(sQsfDir, sName) : QString();
}

QStringList _CDbItemScriptable::listFiles(const QString& sQsfPath, bool bTrash) const
{
    const _CDbItem* p = _boundDb();
    std::vector<_CQsfEntryEx> v;
    if (p)
        p->listFiles(sQsfPath, v, bTrash);
    // With no database v stays empty, so a script gets the same empty list as for a folder without
    // files.
    return namesOf(v);
}

QStringList _CDbItemScriptable::listFolders(const QString& sQsfPath, bool bTrash) const
{
    const _CDbItem* p = _boundDb();
    std::vector<_CQsfEntryEx> v;
    if (p)
        p->listFolders(sQsfPath, v, bTrash);
    return namesOf(v);
}

QStringList _CDbItemScriptable::listEntries(const QString& sQsfPath, bool bTrash) const
{
    const _CDbItem* p = _boundDb();
    std::vector<_CQsfEntryEx> v;
    if (p)
        p->listEntries(sQsfPath, v, bTrash);
    return namesOf(v);
}

// ---- hints, location, times and sizes ----

QString _CDbItemScriptable::getFileHint(const QString& sQsfFn) const
{
    const _CDbItem* p = _boundDb();
    _CDbEntry h = p ? p->getFile(sQsfFn, false) : nullptr;
    // A path that names no file gives an empty text; fileExists() tells that apart from an empty
    // hint.
    return h ? p->getHint(h) : QString();
}

QString _CDbItemScriptable::getFolderHint(const QString& sQsfPath) const
{
    const _CDbItem* p = _boundDb();
    _CDbEntry h = p ? p->getFolder(sQsfPath) : nullptr;
    return h ? p->getHint(h) : QString();
}

QString _CDbItemScriptable::getEntryHint(const QString& sQsfPath) const
{
    const _CDbItem* p = _boundDb();
    _CDbEntry h = p ? p->getEntry(sQsfPath) : nullptr;
    return h ? p->getHint(h) : QString();
}

bool _CDbItemScriptable::setFileHint(const QString& sQsfFn, const QString& sHint)
{
    _CDbItem* p = _writableDb();
    // Works by path and does not ask for the kind of entry, so the folder and entry variants
    // simply forward to it.
    return p && p->setHint(sQsfFn, sHint);
}

bool _CDbItemScriptable::setFolderHint(const QString& sQsfPath, const QString& sHint)
{
    return setFileHint(sQsfPath, sHint);
}

bool _CDbItemScriptable::setEntryHint(const QString& sQsfPath, const QString& sHint)
{
    return setFileHint(sQsfPath, sHint);
}

QString _CDbItemScriptable::getLocationText(const QString& sQsfPath, const QString& sSeparator) const
{
    const _CDbItem* p = _boundDb();
    return p ? p->getLocationText(sQsfPath, sSeparator) : QString();
}

namespace {
QDateTime timeOf(qint64 t)
{
    // 0 stands for no time and becomes an invalid QDateTime, so the script does not see a date in
    // 1970.
    return t ? QDateTime::fromSecsSinceEpoch(t) : QDateTime();
}

// The entry's create time (bCreate) or modify time; false for an invalid time.
bool setTime(_CDbItem* p, bool bCreate, const QString& sPath, const QDateTime& t)
{
    // Accepts a null database, so the callers can pass _writableDb() straight in. Times are passed
    // on in whole seconds; milliseconds in t are lost.
    _CDbEntry h = (p && t.isValid()) ? p->getEntry(sPath) : nullptr;
    if (!h)
        return false;
    return bCreate ? p->setCreateTime(h, t.toSecsSinceEpoch()) : p->setModifyTime(h, t.toSecsSinceEpoch());
}
} // namespace

QDateTime _CDbItemScriptable::getCreateTime(const QString& sQsfPath) const
{
    const _CDbItem* p = _boundDb();
    return p ? timeOf(p->getCreateTime(sQsfPath)) : QDateTime();
}

QDateTime _CDbItemScriptable::getModifyTime(const QString& sQsfPath) const
{
    const _CDbItem* p = _boundDb();
    return p ? timeOf(p->getModifyTime(sQsfPath)) : QDateTime();
}

bool _CDbItemScriptable::setCreateTime(const QString& sQsfPath, const QDateTime& t)
{
    return setTime(_writableDb(), true, sQsfPath, t);
}

bool _CDbItemScriptable::setModifyTime(const QString& sQsfPath, const QDateTime& t)
{
    return setTime(_writableDb(), false, sQsfPath, t);
}

// iType chooses the measure: 0 the file size, 1 the packed size, 2 the extent size; others give
// -1. Script numbers are doubles, which hold whole numbers exactly up to 2^53.
double _CDbItemScriptable::getFileSize(const QString& sQsfFn, int iType) const
{
    const _CDbItem* p = _boundDb();
    if (!p)
        return -1;
    switch (iType) {
    case 0:
        return double(p->getFileSize(sQsfFn));
    case 1:
        return double(p->getPackSize(sQsfFn));
    case 2:
        return double(p->getExtentSize(sQsfFn));
    default:
        return -1;
    }
}

// ---- creating, exporting, renaming, removing and moving ----

bool _CDbItemScriptable::createFolder(const QString& sQsfPath, bool bIdentify)
{
    _CDbItem* p = _writableDb();
    return p && p->getFolder(sQsfPath, bIdentify) != nullptr;
}

double _CDbItemScriptable::createFile(const QString& sQsfFn, const QJSValue& sDskFn, bool bRecycle)
{
    _CDbItem* p = _writableDb();
    const QString sLocal = _CLocalPathScriptable::pathOfValue(sDskFn);
    // An argument that yields no local path fails before the import, with -1 like a missing or
    // read-only database.
    return (p && !sLocal.isEmpty()) ? double(p->importFile(sQsfFn, sLocal, bRecycle)) : -1;
}

double _CDbItemScriptable::createTextFile(const QString& sQsfFn, const QString& sTxtContent, bool bRecycle)
{
    _CDbItem* p = _writableDb();
    if (!p)
        return -1;
    // The text becomes UTF-8 behind a three-byte byte order mark, so "abc" makes a stream of 6
    // bytes. x is declared before the stream and outlives it, which matters as the stream is made
    // from its data pointer.
    const QByteArray x = QByteArray("\xEF\xBB\xBF") + sTxtContent.toUtf8();
    const _CQsfStreamPtr pStream = makeMemoryStream(x.constData(), x.size());
    if (!pStream) {
        qCritical().noquote() << "Failed to create text qsf file:" << sQsfFn
                              << _CNamedVar<int>("nLen", sTxtContent.size());
        return -1;
    }
    const qint64 n = p->importFileFromStrm(sQsfFn, pStream.get(), -1, bRecycle);
    qDebug().noquote() << "createTextQsfFile:" << sQsfFn << _CNamedVar<qint64>("nBytes", n)
                       << (n < 0 ? "[Failed]" : "[OK]");
    return double(n);
}

double _CDbItemScriptable::exportFile(const QString& sQsfFn, const QJSValue& sDskFn) const
{
    const _CDbItem* p = _boundDb();
    return p ? double(p->catchFile(sQsfFn, _CLocalPathScriptable::pathOfValue(sDskFn))) : -1;
}

bool _CDbItemScriptable::renameFile(const QString& sQsfFn, const QString& sNewName)
{
    _CDbItem* p = _writableDb();
    if (!p)
        return false;
    int nErr = 0;
    const bool bOk = p->setName(sQsfFn, sNewName, nErr);
    if (bOk)
        qDebug().noquote() << "renameQsfFile:" << sQsfFn << "-->" << sNewName << "[OK]";
    else
        qCritical().noquote() << "Failed to rename qsf file:" << sQsfFn << "-->" << sNewName
                              << _CNamedVar<int>("nErr", nErr);
    return bOk;
}

bool _CDbItemScriptable::trashEntry(const QString& sQsfPath, bool bCleanUp)
{
    _CDbItem* p = _writableDb();
    if (!p)
        return false;
    // Files and folders have separate calls, so the kind is tested first. A path that is neither
    // gives false.
    if (p->isFile(sQsfPath))
        return p->trashFile(sQsfPath, bCleanUp);
    return p->isFolder(sQsfPath) && p->trashFolder(sQsfPath, bCleanUp);
}

bool _CDbItemScriptable::deleteEntry(const QString& sQsfPath, bool bCleanUp)
{
    _CDbItem* p = _writableDb();
    if (!p)
        return false;
    if (p->isFile(sQsfPath))
        return p->removeFile(sQsfPath, bCleanUp);
    return p->isFolder(sQsfPath) && p->removeFolder(sQsfPath, bCleanUp);
}

QString _CDbItemScriptable::undeleteEntry(const QString& sQsfPath, const QString& sQsfName)
{
    _CDbItem* p = _writableDb();
    QString sNew;
    // Returns the text the call writes into sNew and not the path that was asked for; an empty
    // result means failure.
    if (p && p->undeleteEntry(_CLocalFile::concatenate(sQsfPath, sQsfName), &sNew))
        return sNew;
    return QString();
}

bool _CDbItemScriptable::moveEntry(const QString& sSrcPath, const QString& sDstPath, int iPosToInsert)
{
    _CDbItem* p = _writableDb();
    return p && p->moveEntry(sSrcPath, sDstPath, iPosToInsert) != nullptr;
}

// ---- positions, application data, attributes and the peer file ----

int _CDbItemScriptable::getEntryPos(const QString& sQsfPath) const
{
    const _CDbItem* p = _boundDb();
    return p ? p->getPosition(sQsfPath) : -1;
}

bool _CDbItemScriptable::setEntryPos(const QString& sQsfPath, int iPosNew)
{
    _CDbItem* p = _writableDb();
    _CDbEntry h = p ? p->getEntry(sQsfPath) : nullptr;
    // A negative result counts as failure, so 0 is still a success.
    return h && p->setPosition(h, iPosNew) >= 0;
}

int _CDbItemScriptable::getEntryAppDataCount(const QString& sQsfPath) const
{
    const _CDbItem* p = _boundDb();
    _CDbEntry h = p ? p->getEntry(sQsfPath) : nullptr;
    std::vector<qint64> v;
    return h ? p->getAppData(h, v) : -1;
}

int _CDbItemScriptable::getEntryAppDataAt(const QString& sQsfPath, int iPos, int nDefVal) const
{
    const _CDbItem* p = _boundDb();
    _CDbEntry h = p ? p->getEntry(sQsfPath) : nullptr;
    std::vector<qint64> v;
    // Reads the whole list first to find out whether the entry has readable data. A failure there
    // gives -1 and not nDefVal, which is left to getAppDataAt().
    if (!h || p->getAppData(h, v) < 0)
        return -1;
    // Keeps the low 32 bits and reads them as signed: 5 stays 5, 2^32 + 5 also gives 5, and
    // 0xFFFFFFFF gives -1.
    return int(quint32(p->getAppDataAt(h, iPos, nDefVal)));
}

int _CDbItemScriptable::getAppDataOfEntryByPos(const QString& sQsfPath, int iPos, int nDefVal) const
{
    return getEntryAppDataAt(sQsfPath, iPos, nDefVal);
}

bool _CDbItemScriptable::setEntryAppDataAt(const QString& sQsfPath, int iPos, double nVal)
{
    _CDbItem* p = _writableDb();
    // The cast cuts off fractions, so 3.9 is passed on as 3.
    return p && p->setAppDataAt(sQsfPath, iPos, qint64(nVal));
}

bool _CDbItemScriptable::setAppDataOfEntry(const QString& sQsfPath, int iPos, double nVal)
{
    return setEntryAppDataAt(sQsfPath, iPos, nVal);
}

bool _CDbItemScriptable::clearEntryAppData(const QString& sQsfPath)
{
    _CDbItem* p = _writableDb();
    _CDbEntry h = p ? p->getEntry(sQsfPath) : nullptr;
    return h && p->clearAppData(h);
}

uint _CDbItemScriptable::getEntryAttr(const QString& sQsfPath) const
{
    const _CDbItem* p = _boundDb();
    _CDbEntry h = p ? p->getEntry(sQsfPath) : nullptr;
    // Just the low 32 bits reach the script, and a missing entry reads as 0.
    return h ? uint(p->getAttr(h) & 0xFFFFFFFFu) : 0u;
}

bool _CDbItemScriptable::setEntryAttr(const QString& sQsfPath, uint nAttr)
{
    _CDbItem* p = _writableDb();
    _CDbEntry h = p ? p->getEntry(sQsfPath) : nullptr;
    // nAttr is widened with zeros, so the upper 32 bits passed on are 0.
    return h && p->setAttr(h, quint64(nAttr));
}

uint _CDbItemScriptable::getEntryAppAttr(const QString& sQsfPath) const
{
    const _CDbItem* p = _boundDb();
    _CDbEntry h = p ? p->getEntry(sQsfPath) : nullptr;
    // Here a missing entry gives a value with all bits set, unlike getEntryAttr(), so 0 is left as
    // a real value.
    if (!h)
        return 0xFFFFFFFFu;
    return uint(p->getAppAttr(h) & 0xFFFFFFFFu);
}

bool _CDbItemScriptable::setEntryAppAttr(const QString& sQsfPath, uint nAttr)
{
    _CDbItem* p = _writableDb();
    _CDbEntry h = p ? p->getEntry(sQsfPath) : nullptr;
    return h && p->setAppAttr(h, quint64(nAttr));
}

QString _CDbItemScriptable::getPeerFile(const QString& sQsfFn) const
{
    const _CDbItem* p = _writableDb();
    // Asked of a writable database only; with a read-only one the answer is an empty text.
    return p ? p->m_xExternOpens.peerOf(sQsfFn) : QString();
}
