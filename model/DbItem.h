// One open database file: the container through the storage library, its file stream and
// lock, the layout inside it, item ids, the link-entry tables, entry operations, lookups,
// text documents, the copy, import and export of entries; the reads after its open and its
// full-text index each in an object of their own. Each section below names its file.
#pragma once

#include "core/FileIdentity.h"
#include "core/PredCollectors.h"
#include "model/AlarmEntry.h"
#include "model/BookmarkItem.h"
#include "model/DbEntry.h"
#include "model/DbIndexing.h"
#include "model/ExternFileOpens.h"
#include "model/ItemIdPairs.h"
#include "model/ItemIdTable.h"
#include "model/LabelInfo.h"
#include "model/LinkEntryTable.h"
#include "model/QsfDb.h"
#include "model/QsfEntryEx.h"
#include "model/ReadsAfterOpen.h"
#include "model/RelaPathVars.h"
#include "model/TrashKeptRefs.h"
#include "widgets/CalendarItem.h"

#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVector>

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class _CDbProgress;
class _CIndexHitKeys;
class _CProgressIndicator;
class _CStgStreamOverQFile;
struct _CIndexHitKey;

// Operations log but never show messages; callers tell the user. Storage error codes come
// out through an int& argument: the library's codes (-20 wrong password ...) and -5 for a
// file locked by another holder in a conflicting mode.
//
// Re-entrancy: operations that step a caller's progress indicator (emptyRecycleBin,
// optimizeForSize, listEntriesRecursively and the removals built on it, branch copies)
// let pending events run; the database must not be closed or deleted meanwhile (the main
// window's busy flag guards this).
class _CDbItem : public _CQsfDb
{
public:
    // The table files of the data root, in load and save order: the twelve link-entry
    // tables (TblCount), then what the recycle bin keeps, a table of this program's own that
    // other readers of a database leave alone (docs/trash-kept-refs.md).
    enum _TLinkTable {
        TblItemIds = 0, // "__identifying.txt"     itemIds() (_CItemIdTable)
        TblItemLinks,   // "__itemlinking.txt"     m_xItemLinks (_CItemLinks)
        TblSymLinks,    // "__symlinking.txt"      m_xSymLinks (_CSymLinks)
        TblLabels,      // "__labelling.txt"       _CLabelRoot
        TblCalendar,    // "__calendar.txt"        _CCalendarItems
        TblQueries,     // "__queries.txt"         _CQueryItems
        TblBookmarks,   // "__bookmarking.txt"     _CBookmarkItems
        TblTextStyles,  // "__itemtextstyles.txt"  _CIndexedTextStyles
        TblItemStyles,  // "__infoitemstyles.txt"  _CInfoItemTextFormatting
        TblDbRefs,      // "__dbrefs.txt"          m_xDbRefs (_CItemIdTable, DbRefs kind)
        TblRelaPaths,   // "__relativepaths.txt"   _CRelaPathVars
        TblThreads,     // "__threads.txt"         _CThreadItems
        TblCount,       // the twelve link-entry tables
        // "__trashkeeping.txt"  trashKept() (_CTrashKeptRefs)
        TblTrashKept = TblCount,
        TblAll
    };
    // When a table is read: by the open (AtOpen), or at its first need (AtFirstNeed: the
    // item ids through itemIds(), what the recycle bin keeps through trashKept()), which the
    // open leaves it to. A table not read yet holds no change and is not written.
    enum class _TRead { AtOpen, AtFirstNeed };
    struct _CLinkTableInfo
    {
        const char* pszCaption;
        const char* pszFileName;
        bool bAnsi; // local 8-bit without mark; else UTF-8 with mark
        _TRead eRead;
    };
    static const _CLinkTableInfo& linkTableInfo(int nTable);

    enum _TSortFolderBy { SortByTitle = 0, SortByTime = 1 };

    _CDbItem();
    // close() (not virtually), never a commit.
    ~_CDbItem() override;

    // ---- lifecycle (model/DbItem.cpp) ----
    // A new empty database at sPath, open read-write. A non-empty file there is renamed
    // aside to "<path>.ToDeleteByHand" (or "..._<n>"). A requested password that cannot
    // be set makes creation fail.
    [[nodiscard]] bool create(const QString& sPath, qint64 nOffset, const QString& sPasswd, bool bUtf8,
                              int& nErr);
    // Opens an existing database (a 0-byte file opened read-write becomes a new one). A
    // symbolic link is opened as its target, whose path the database then has; folders are
    // refused. nErr: -5 locked, -6 the file may not be written (permission denied; a
    // read-only open may still work), -7 the file may not be read, kErrReadonlyFileSystem
    // (-8) the file lies on a read-only file system (a read-only open works),
    // kErrBadLink (-9) a link that leads to no file, -20 wrong password, -30 an empty file
    // opened read-only, kErrNewerFormat (-34) a file of a newer version of the program
    // (nothing of it is read past its format version, nothing written), other library
    // codes. Only the folder tables the first look-ups need are read here; the rest are
    // read after it (readsAfterOpen()).
    [[nodiscard]] bool open(const QString& sPath, bool bReadonly, qint64 nOffset, const QString& sPasswd,
                            int& nErr);
    // Writes the modified tables, commits the container, flushes and syncs the file. False
    // (with "Failed to commit changes:") when any of them fails; a table whose write failed
    // stays modified. First the file is compared with what was last committed (fileState):
    // when it is not the same, nothing at all is written and every change stays in memory.
    [[nodiscard]] bool commitChanges(int& nErr);
    // Tests: how the commits of every database object go: cut right after the last header
    // write, or as a program older than the index's records writes (docs/test-seams.md).
    enum class _TCommitSeam { None, CutAfter, AsOlderWriter };
    static void setCommitSeamForTests(_TCommitSeam e);
    // Whether the path still names the file this object opened and the file still holds
    // what it last committed (Same for a database that is not written to). Once it is not,
    // the answer stays and nothing more is written to the file.
    _CFileIdentity::_TState fileState();
    // What a state other than Same means for the user, in words.
    static QString fileStateText(_CFileIdentity::_TState nState);
    // After the file was replaced (Replaced): the open file's container goes to a new file
    // at sPath (never the database's own path), the database goes on from there under that
    // path and its changes are committed into it. False, with nErr, when the copy, the
    // switch or the commit failed; the database then stays where it was.
    [[nodiscard]] bool saveAsNewFile(const QString& sPath, int& nErr);
    static constexpr int kErrReadonlyFileSystem = -8;
    static constexpr int kErrBadLink = -9;
    // The storage library's status for a container header of a later format version.
    static constexpr int kErrNewerFormat = -34;
    // Commit statuses: nothing was written because the path no longer names the file this
    // object opened (kErrFileReplaced: a sync tool or an editor put another file there, or
    // removed it; the open file still holds the database, see saveAsNewFile), or because
    // the file no longer holds what this object last committed (kErrFileChanged: another
    // program wrote over it).
    static constexpr int kErrFileReplaced = -10;
    static constexpr int kErrFileChanged = -11;
    // What an open status of open() means, in words; empty for codes without a text.
    static QString openErrorText(int nErr);

    // Closes the index binding and the container and releases the file stream; never
    // commits. False when the container could not be closed: the stream then stays, since
    // the still-open container reads from it.
    bool close() override;

    [[nodiscard]] bool setDbPasswd(const QString& sPasswd) const;
    static const char* func_callbackGetPassword(void* pUser);

    const QString& dbFilePath() const { return m_sDbFilePath; }
    bool isUtf8Paths() const { return m_bUtf8Paths; }
    bool isOpenedReadonly() const { return m_bOpenedReadonly; }
    // The container or one of the link-entry tables holds changes not committed yet.
    bool hasUncommittedChanges() const;
    // Opened read-only, read-only lock set, or the library reports it read-only.
    bool isReadonly() const;
    // The file itself cannot be written: opened read-only (a damaged database is), or the
    // library reports the container read-only. The read-only lock of a view is not counted.
    bool isStorageReadonly() const;
    _CStgStreamOverQFile* fileStream() const { return m_pFileStream; }
    // Whether the container asked for a password when it was opened, and whether sPasswd
    // is the one it was opened with.
    bool isPasswordProtected() const { return !m_xPasswdDigest.isEmpty(); }
    bool matchesPassword(const QString& sPasswd) const;

    // ---- reads after the open (model/ReadsAfterOpen.h) ----
    _CReadsAfterOpen& readsAfterOpen() { return m_xAfterOpen; }
    const _CReadsAfterOpen& readsAfterOpen() const { return m_xAfterOpen; }
    const QString& damagedFolder() const { return m_xAfterOpen.damagedFolder(); }

    // ---- layout and child names (model/DbItem.cpp) ----
    QByteArray encodeQsfPath(const QString& sPath) const;
    QString decodeQsfName(const char* psz) const;
    _CDbEntry createUtf8Marker();
    bool hasUtf8Marker() const;
    // Seeds the program-wide generator behind getUniqueChildName (tests).
    static void seedChildNameGenerator(quint32 nSeed);
    // The names of new child items are the numbers below childNameSpace() (32,768) in base
    // 36: a folder holds at most that many. Tests shrink the space for the life of a scope
    // so that they can fill a folder.
    static quint32 childNameSpace();
    class _CChildNameSpace
    {
    public:
        explicit _CChildNameSpace(quint32 nNames);
        ~_CChildNameSpace();
        _CChildNameSpace(const _CChildNameSpace&) = delete;
        _CChildNameSpace& operator=(const _CChildNameSpace&) = delete;

    private:
        quint32 m_nOld;
    };
    // A free name for a new child folder: a few random draws, then one listing of the
    // folder's names. Empty when the folder is missing or every name is taken.
    QString getUniqueChildName(const QString& sFolder, qint64 nUnused = 0) const;
    // Why no new item can be made in a folder whose names are all taken, in words.
    static QString fullFolderText();

    // ---- link-entry tables (model/DbItem.cpp) ----
    // Reads the tables the open reads and clears their flags; a table read at its first
    // need (_TRead) is left to it. No events are pumped.
    void loadLinkEntries();
    // Writes the modified writable tables in list order, of those read at their first need
    // only the ones read; a table whose write fails keeps its flag and the result is false.
    // No events are pumped.
    [[nodiscard]] bool saveLinkEntries();
    // A table of the list (TblAll rows), read first when this is its first need.
    _CLinkEntryTable* linkEntryTable(int nTable);
    const _CLinkEntryTable* linkEntryTable(int nTable) const;
    // The storage path of a table file.
    static QString linkTablePath(int nTable);

    // ---- ids (model/DbItem.cpp) ----
    // The item-id table. A database opened from a file reads it from "__identifying.txt"
    // when it is first asked for, not at the open: it holds every item's full path, which
    // for a deep tree is far more text than the items themselves. Every road to the ids
    // (look-ups, numbering, moves, removals, the index, links, labels, calendar, scripts)
    // goes through here. A table never read is never written: its file keeps its bytes.
    _CItemIdTable& itemIds();
    const _CItemIdTable& itemIds() const;
    // The idle steps read at most this many lines of the table in one step, and in one
    // slice (besides the slice's time); the text's own read is a slice of no lines.
    static constexpr int kItemIdLinesPerStep = 256;
    static constexpr int kItemIdLinesPerSlice = 8 * kItemIdLinesPerStep;
    qint64 idOfQsfPathReadonly(const QString& sPath) const { return itemIds().idOfQsfPath(sPath); }
    // An id argument that the callee is to look up itself, only when it needs it.
    static constexpr qint64 kIdNotLookedUp = -2;
    // The id of the item folder sPath, made when it has none; a path spelled in another case
    // than the database stores it names the stored item (its id, or a new one under the
    // stored path).
    qint64 idOfQsfPathEnsure(const QString& sPath);
    qint64 idOfDbPathReadonly(const QString& sDbFile) const { return m_xDbRefs.idOf(sDbFile); }
    qint64 idOfDbPathEnsure(const QString& sDbFile);

    // ---- item links and symbolic links (model/DbItemLinks.cpp) ----
    // Paths are storage paths of info-item folders. Changes refuse on a read-only database
    // (false or 0) and give both items ids; reads never create ids.
    bool makeItemLink(const QString& sPath1, const QString& sPath2);
    // The number of pairs removed, in either order.
    int removeItemLink(const QString& sPath1, const QString& sPath2);
    // The ids (ascending) of the items linked with the item, with bRecursive every item
    // reachable through links, never the item itself; the number of ids.
    int selectItemLinks(const QString& sPath, QList<qint64>& vIds, bool bRecursive) const;
    // The same as paths (ids without a path skipped); the number appended.
    int selectItemLinks(const QString& sPath, QStringList& vPaths, bool bRecursive) const;
    // Makes sLink stand for sTarget (replacing its former target); refused when it would
    // close a loop.
    bool makeSymLink(const QString& sLink, const QString& sTarget);
    int removeSymLink(const QString& sLink, const QString& sTarget);
    // Whether the link may be made without closing a loop (true when either has no id).
    bool testSymLinkPath(const QString& sLink, const QString& sTarget) const;
    // The path of the item's target (the chain's end with bFollowChain), or sPath itself
    // when it is no link item; empty when the target id has no path.
    QString seekDstPath(const QString& sPath, bool bFollowChain) const;
    // Appends the paths of the items linking directly to the item; the number appended.
    int selectCloneItems(const QString& sPath, QStringList& vPaths) const;

    // ---- relative-path variables (model/DbItemRelaPaths.cpp) ----
    // _CRelaPathVars::setVar and remove on m_xRelaPaths, refused (false, 0) on a read-only
    // database; what callers that change a database's variables go through.
    bool setRelaPathVar(const QString& sKey, const QString& sVal, const QString& sRemark);
    int removeRelaPathVar(const QString& sKey);
    // Appends the variables of the groups in nBits: 1 the system's (TEMP, HOME, DB), 2 the
    // database's own (m_xRelaPaths), 4 the program's folders; an empty value stays in the
    // list as an invalid variable.
    void _listRelativePaths(_CPredVector<_CRelaPathVar>& vOut, int nBits) const;
    void _listRelativePaths(_CPredQList<_CRelaPathVar>& vOut, int nBits) const;
    // One serialized line per valid variable, joined by CR LF: n 0 group 1, 1 the
    // database's own, -1 both; empty for any other n.
    QString listRelativePaths(int n) const;
    // The path starting with the reference of the variable whose value is its longest
    // prefix ending on a path boundary (the system's and the database's variables).
    QString applyRelativePath(const QString& sPath) const;
    // A "file://" link of the applied path ("${}:/" kept unescaped); empty for an empty path.
    QString makeFileLinkWithRelativePath(const QString& sLocalFile) const;
    // Resolves a leading "./" (the database's folder) or one leading reference (any case,
    // also after one "/"). Nothing is percent-decoded: the path is a path, not a URL.
    QString evalRelativePath(const QString& sPath) const;

    // ---- shortcut attachments (model/DbItemShortcuts.cpp) ----
    // Where a shortcut entry points. At most one of m_bLocalFile and m_bUrl is set.
    struct _CShortcutInfo
    {
        bool m_bShortcut = false;  // the entry exists and carries the shortcut marker
        bool m_bLocalFile = false; // the target is a local file
        bool m_bUrl = false;       // the target is any other URL
        QString m_sLink;           // the target as stored after "URL=", trimmed
        QString m_sUnescapedLink;  // m_sLink percent-decoded (for display)
        QString m_sLocalFile;      // the local path (decoded once), maybe starting "${VAR}"
        QString m_sEvalPath;       // m_sLocalFile with its variable resolved
        QString m_sExt;            // of the evaluated target when local, else of the entry
    };
    // The entry exists and has the shortcut marker (application attribute bit 1).
    bool isShortcut(const QString& sPath) const;
    // Marks the existing entry; whether it carries the marker afterwards.
    bool setShortcut(const QString& sPath);
    // Writes "[InternetShortcut]\r\nURL=<target>\r\n" (UTF-8 with mark, the old file to
    // the recycle bin) and marks it; the bytes written, below 1 on failure.
    int createShortcut(const QString& sPath, const QString& sUrl);
    // The same for a local file, stored as a file link (with bRelative through the
    // relative-path variables); -1 for an empty path.
    int createFileShortcut(const QString& sPath, const QString& sLocalFile, bool bRelative);
    // The target of the last "URL=" line (key in any case), optionally percent-decoded;
    // empty for an entry that is no shortcut or names no target.
    QString getShortcutLink(const QString& sPath, bool bUnescape) const;
    // Fills xInfo (always overwritten); whether the entry is a shortcut.
    bool retrieveShortcutInfo(const QString& sPath, _CShortcutInfo& xInfo) const;

    // ---- the full-text index (model/DbItemIndex.cpp: forwards to model/DbIndexing.h) ----
    // Each does what the index binding's function of the same name does.
    using _TIndexUse = _CDbIndexing::_TIndexUse;
    using _TIndexHitVisitor = _CDbIndexing::_TIndexHitVisitor;
    QString makeIndexFileName() const;
    bool openIndex(bool bReadOnly);
    _TIndexUse openIndexForSearch();
    bool clearIndex();
    bool isIndexOutdated() const;
    bool indexSaveFailed() const;
    const QString& indexSaveError() const;
    bool takeIndexSaveNotice();
    bool isIndexMarkedUnsaved() const;
    _TIndexCatchUp indexCatchUpNeeded() const;
    bool indexMissesNothing() const;
    void leaveIndexBehind();
    const _CIndexCommitRecord& indexCommitRecord() const;
    _CIndexMark indexMark() const;
    QString _shortenQsfPathForIndex(const QString& sItemPath, const QString& sName, bool bIdentify,
                                    bool bNoNewId, bool bLog);
    QString _restoreQsfPathFromIndex(const QString& sIdxPath, bool bLog) const;
    bool _restoreQsfEntryFromIndex(const char* pszIdxPath, QString& sItemPath, QString& sName) const;
    bool _restoreQsfEntriesFromIndex(const std::vector<int>& vIds, const _TIndexHitVisitor& fnHit) const;
    bool _restoreQsfKeysFromIndex(const std::vector<int>& vIds, _CIndexHitKeys& xKeys,
                                  std::vector<_CIndexHitKey>& vKeys) const;
    // The id table the keys of _restoreQsfKeysFromIndex are made over.
    const _CItemIdTable& itemIdTable() const { return itemIds(); }
    bool isQsfEntryIndexOutdated(const QString& sItemPath, const QString& sName);
    bool unindexQsfEntry(const QString& sItemPath, const QString& sName);
    QString parseQsfEntry(const QString& sItemPath, const QString& sName, bool bWithTitles) const;
    int indexQsfEntry(const QString& sItemPath, const QString& sName, _CProgressIndicator* pProgress,
                      bool& bContinue);
    bool indexQsfFiles(const QString& sItemPath, _CProgressIndicator* pProgress);
    bool indexQsfBranch(const QString& sItemPath, _CProgressIndicator* pProgress);
    bool indexQsfChildren(const QString& sFolder, _CProgressIndicator* pProgress);
    void indexDb();
    bool pushToAutoIndex(const QString& sPath);
    void pushToAutoIndex(const QStringList& vPaths);
    const QSet<QString>& autoIndexQueue() const;
    void prepareForAutoIndex();
    void updateIndexes();
    const QSet<QString>& pendingUnindex() const;

    // ---- entry operations (model/DbItemEntries.cpp) ----
    // The removals, trashes, moves and renames work on the paths as stored, in whatever
    // case the caller spelled them (the library finds names in any case).
    // Removing an entry of the recycle bin (emptying it included) also forgets what it
    // kept (see trashFolder) and the ids of its items.
    bool removeFile(const QString& sPath, bool bCleanRefs);
    // With bCleanRefs the sub-folders are listed first; when the user cancels that listing
    // the removal is abandoned (false, nothing removed).
    bool removeFolder(const QString& sPath, bool bCleanRefs);
    // psTrashedPath: the entry's path in the recycle bin.
    bool trashEntry(const QString& sPath, QString* psTrashedPath = nullptr);
    // With bCleanRefs what the tables hold of the trashed items (their labels, item and
    // symbolic links in both directions, calendar entries, bookmarks, text styles and
    // threads; of a file the bookmarks into it) leaves the tables and is kept with the
    // trashed entry (trashKept), and the items' ids go into the bin with their folders,
    // where no new item takes them. A trashed item so shows in no label, calendar, link
    // list, thread or search. (An item folder that goes into the bin another way, moved
    // or renamed there, is kept so too: see rerootItemFolder.)
    bool trashFile(const QString& sPath, bool bCleanRefs);
    bool trashFolder(const QString& sPath, bool bCleanRefs);
    // Puts the entry back, and with it what trashing kept: its items keep their ids, and
    // their entries go back into the tables as they were (an entry that names an item
    // still in the bin waits for that item; one whose label or item went for good meanwhile
    // is dropped with a warning). The rename does it, as any rename or move of an item out
    // of the bin does (see rerootItemFolder); a file renamed out of the bin gets back what
    // was kept with it.
    bool undeleteEntry(const QString& sPath, QString* psNewName = nullptr);
    bool setName(const QString& sPath, const QString& sNewName, int& nErr);
    _CDbEntry moveEntry(const QString& sPath, const QString& sDstFolder, int nPos);
    _CDbEntry moveFolder(const QString& sPath, const QString& sDstParent, int nPos);
    // The item folder sOldFolder (and everything below it) is now sNewFolder: its item ids,
    // the files of it open in outside programs and the index (m_xIndexing) follow, and
    // what the recycle bin keeps follows the branch across the bin's edge, whatever moved
    // it: items that go into the bin (trashed, moved or renamed into a trashed folder) leave
    // the tables and are kept with their ids; items that come out (undeleted, moved or
    // renamed out, with a folder above them or by themselves) get back what was kept for
    // them, once. moveEntry and setName call it for every folder that changes where it
    // lives (an undelete's rename included), except the trash's own rename into the bin:
    // trashFolder calls it for a trash with the clean-up, after it has let go of the
    // branch's outside copies (a trash without leaves the ids where they were and keeps
    // nothing). Nobody else needs to.
    void rerootItemFolder(const QString& sOldFolder, const QString& sNewFolder);
    QString getUniqueQsfFileName(const QString& sFolder, const QString& sName) const;
    // Removes trashed entries below the data root; stops when the user cancels at a step.
    // The number of folders and files removed.
    int emptyRecycleBin(_CProgressIndicator* pProgress);
    // Saves the modified tables, then compacts the container; the library's final commit
    // status, or a negative value when the tables could not be saved (-1) or the export
    // is missing (-1).
    int optimizeForSize(_CProgressIndicator* pProgress);
    void cleanOnFileRemoval(const QString& sPath);
    void cleanOnFolderRemoval(const QString& sPath, const QStringList& vSubFolders);

    // ---- what the recycle bin keeps (model/DbItemTrash.cpp) ----
    // The entries trashing took out of the tables, held until their entry comes back or
    // goes for good: the last row of the table list (TblTrashKept), read from
    // "__trashkeeping.txt" at its first need (entries whose item is no longer in the bin are
    // left out then) and written at a commit when changed, after the tables it was taken
    // from (docs/trash-kept-refs.md). A table never read is never written.
    _CTrashKeptRefs& trashKept();
    static QString trashKeptPath(); // linkTablePath(TblTrashKept)
    // The ids of the bookmarks kept with trashed entries: no new bookmark is given one.
    QSet<qint64> keptBookmarkIds();

    // ---- lookups (model/DbItemLookups.cpp) ----
    _CDbEntry getEntry(const QString& sPath) const;
    _CDbEntry getFile(const QString& sPath, bool bCreate) const;
    _CDbEntry getFolder(const QString& sPath) const;
    _CDbEntry getFolder(const QString& sPath, bool bEnsureId);
    bool isFile(const QString& sPath) const { return getFile(sPath, false) != nullptr; }
    bool isFolder(const QString& sPath) const { return getFolder(sPath) != nullptr; }
    bool exists(const QString& sPath) const { return getEntry(sPath) != nullptr; }
    QString getName(_CDbEntry hEntry) const;
    QString getName(const QString& sPath) const { return getName(getEntry(sPath)); }

    void listFiles(const QString& sFolder, std::vector<_CQsfEntryEx>& vEntries, bool bInclTrashed) const;
    void listFolders(const QString& sFolder, std::vector<_CQsfEntryEx>& vEntries, bool bInclTrashed) const;
    void listEntries(const QString& sFolder, std::vector<_CQsfEntryEx>& vEntries, bool bInclTrashed) const;
    // Depth first, sub-folders with a trailing "/", files after their folder. False when
    // the user cancelled (the list then holds what was found so far).
    bool listEntriesRecursively(const QString& sFolder, bool bWithFiles, bool bInclTrashed,
                                QStringList& vOut) const;
    void sortChildren(const QString& sFolder, _TSortFolderBy nBy, Qt::SortOrder nOrder,
                      Qt::CaseSensitivity nCase, bool bRecursive);
    QString getLocationText(const QString& sPath, const QString& sSep) const;

    QString getHint(_CDbEntry hEntry) const;
    QString getHint(const QString& sPath) const;
    QString getHint(const QString& sPath, const QString& sDefault) const;
    bool setHint(const QString& sPath, const QString& sHint);
    bool setHint(_CDbEntry hEntry, const QString& sHint);
    qint64 getModifyTime(const QString& sPath) const;
    qint64 getCreateTime(const QString& sPath) const;
    qint64 getFileSize(const QString& sPath) const;
    qint64 getPackSize(const QString& sPath) const;
    qint64 getExtentSize(const QString& sPath) const;
    qint64 getFileCount(const QString& sFolder) const;
    qint64 getFolderCount(const QString& sFolder) const;
    qint64 getEntryCount(const QString& sFolder) const;
    int getPosition(const QString& sPath) const;
    qint64 getStatInfo(const QString& sKey, qint64 nDefault) const;
    // The entry exists and carries the trashed bit; false when that cannot be told.
    bool isTrashed(const QString& sPath) const;

    // The same read from and written to an entry handle (null: the failure value). A
    // missing export gives the failure value: 0 for the attribute words and the time, -1
    // for positions, counts and sizes, false for the setters.
    quint64 getAttr(_CDbEntry hEntry) const;
    quint64 getAppAttr(_CDbEntry hEntry) const;
    bool setAttr(_CDbEntry hEntry, quint64 nAttr);
    bool setAppAttr(_CDbEntry hEntry, quint64 nAttr);
    // Index among the parent's sub-folders (files: among its files); the new index, or -1
    // when refused.
    long getPosition(_CDbEntry hEntry) const;
    long setPosition(_CDbEntry hEntry, long nPos);
    qint64 getFileCount(_CDbEntry hFolder) const;
    qint64 getFolderCount(_CDbEntry hFolder) const;
    qint64 getFileSize(_CDbEntry hFile) const;
    qint64 getPackSize(_CDbEntry hFile) const;
    // Seconds since 1970 as stored (not clamped at 0); -1 for a null handle.
    qint64 getModifyTime(_CDbEntry hEntry) const;
    bool setCreateTime(_CDbEntry hEntry, qint64 nSecs);
    bool setModifyTime(_CDbEntry hEntry, qint64 nSecs);

    int getAppData(_CDbEntry hEntry, std::vector<qint64>& vData) const;
    int getAppData(const QString& sPath, std::vector<qint64>& vData) const
    {
        return getAppData(getEntry(sPath), vData);
    }
    qint64 getAppDataAt(_CDbEntry hEntry, qint64 nIndex, qint64 nDefault) const;
    qint64 getAppDataAt(const QString& sPath, qint64 nIndex, qint64 nDefault) const
    {
        return getAppDataAt(getEntry(sPath), nIndex, nDefault);
    }
    bool setAppDataAt(_CDbEntry hEntry, qint64 nIndex, qint64 nValue);
    bool setAppDataAt(const QString& sPath, qint64 nIndex, qint64 nValue)
    {
        return setAppDataAt(getEntry(sPath), nIndex, nValue);
    }
    bool clearAppData(_CDbEntry hEntry);

    bool hasAttachment(const QString& sFolder, bool bInclTrashed) const;
    bool hasDefNote(const QString& sFolder, bool bInclTrashed) const;
    QString getDefNoteFn(const QString& sFolder, bool bAllowRtf) const;
    bool hasImagesOnly(const QString& sFolder, bool bInclTrashed) const;
    bool hasChildFiles(const QString& sFolder, bool bInclTrashed) const;
    bool hasChildFolders(const QString& sFolder, bool bInclTrashed) const;
    // The same questions and listing of the folder sFolder asked through its handle
    // hFolder (the folder of that path): a walk down a deep branch then gives no path to
    // the storage library. By the path when there is no handle or the library cannot.
    void listFolders(_CDbEntry hFolder, const QString& sFolder, std::vector<_CQsfEntryEx>& vEntries,
                     bool bInclTrashed) const;
    bool hasAttachment(_CDbEntry hFolder, const QString& sFolder, bool bInclTrashed) const;
    bool hasChildFiles(_CDbEntry hFolder, const QString& sFolder, bool bInclTrashed) const;
    bool hasChildFolders(_CDbEntry hFolder, const QString& sFolder, bool bInclTrashed) const;
    // The folder sPath, the sub-folder sName of the folder hParent: found from the parent's
    // handle when there is one and sName is one plain name, else by sPath (as getFolder).
    _CDbEntry getSubFolder(_CDbEntry hParent, const QString& sName, const QString& sPath) const;
    // Holds (bHold) or lets go the storage's table copy for a walk that reads many folder
    // tables one call after another, down a deep branch (hold_table_copy); holds nest.
    void holdTableCopy(bool bHold) const;
    // The path of the existing entry as the database stores its names (the library finds a
    // name whatever its case; the tables keep paths as stored): a folder's with a trailing
    // "/". The path as given when an entry on it is missing or it holds a "." or ".."
    // segment or a backslash.
    QString storedPathOf(const QString& sPath) const;

    // ---- search hit rows (model/DbItemHits.cpp) ----
    // What a search hit row reads of its entry (the item's file named by sName, or with an
    // empty name the item itself), the entry looked up once, a file else a folder, as
    // getEntry does.
    struct _CHitEntry
    {
        bool bFile = false; // sName is not empty and names a file
        qint64 tModify = 0; // of that file, else of the item's own entry; 0 when unknown
        qint64 nSize = -1;  // of that file, else -1
        QString sTitle;     // the item's hint, as getHint(sItemPath) gives it

        bool bShortcut = false;      // the file is a shortcut, as isShortcut tells
        _CDbEntry hFolder = nullptr; // the item's folder entry (see model/DbEntry.h)
    };
    enum class _THitEntry {
        Found,
        Gone,   // no such entry, or it is trashed
        NoItem, // the item path names no folder
    };
    // bTitle false leaves sTitle empty and saves the look-ups of the item's own entry, and
    // of its folder where the file was found inside it (hFolder then stays null).
    _THitEntry readHitEntry(const QString& sItemPath, const QString& sName, _CHitEntry& xOut,
                            bool bTitle = true) const;
    // readHitEntry(item path, name, entry, false) of many hits (item path and entry name
    // each), one row per hit in their order. Files of one plain name inside their item are
    // read in one call to the storage library where it has that call, which keeps none of
    // the folder tables it reads for them (a table the rows need is read again when they
    // show); other hits, files it does not find and every hit with a library without that
    // call are read one by one. Returns how many were read one by one, which tells a test
    // whether the one call answered.
    struct _CListedHit
    {
        _THitEntry nResult = _THitEntry::Gone;
        _CHitEntry xEntry;
    };
    size_t readListedHits(const std::vector<std::pair<QString, QString>>& vHits,
                          std::vector<_CListedHit>& vOut) const;

    // ---- contents: text documents, copy, import, export (model/DbItemContents.cpp) ----
    // A chain of the container is readable only within its first 2,147,483,647 stored
    // bytes, 28 of which the content prefix takes: a file or note larger than
    // kMaxFileSize is refused before anything is written, with kErrTooLarge.
    static constexpr qint64 kMaxStoredBytes = 2147483647;
    static constexpr qint64 kMaxFileSize = kMaxStoredBytes - 28;
    static constexpr qint64 kErrTooLarge = -12;
    // The refusal in words, naming the limit.
    static QString tooLargeText();
    // Files whose stored data could not be read back since the database was opened (it
    // fails the container's checks, a zeroed range for one): the reads gave nothing, and
    // "Damaged entry:" was logged once for each.
    const QStringList& damagedEntries() const { return m_vDamagedEntries; }
    bool isDamagedEntry(const QString& sPath) const;
    // Called with the path at every read that finds the stored data of a file damaged (the
    // view that shows the database tells the user; empty: nobody is told). The observer
    // must not show a box from within the call: reads happen in the middle of other work.
    void setDamagedEntryObserver(std::function<void(const QString&)> fn) { m_fnDamagedEntry = std::move(fn); }
    // True once per opened database after a damaged file was read: the user is to be told.
    bool takeDamagedEntryNotice();
    // Stores of contents (notes, attachments, shortcuts) tried since the last successful
    // commit that failed and changed nothing: a commit then does not hold all that was asked.
    int failedWritesSinceCommit() const { return m_nFailedWrites; }
    qint64 saveAnsi(const QString& sPath, const QString& sText, bool bTrashOld);
    qint64 saveUtf8(const QString& sPath, const QString& sText, bool bTrashOld, bool bBom);
    QString loadText(const QString& sPath, const QString& sCodec) const;

    static void copyQsfEntryAttr(_CDbItem& xSrc, _CDbItem& xDst, const QString& sSrcPath,
                                 const QString& sDstPath);
    static void copyQsfFile(_CDbItem& xSrc, _CDbItem& xDst, const QString& sSrcFile, const QString& sDstFile);
    // The three below throw _CUserAbort ("User abort by Esc.") when the user cancels at a
    // step of the (required) indicator, and std::runtime_error (with the reason) when an
    // item cannot be made in the destination (no free name, fullFolderText, or a refused
    // folder); what was copied so far stays.
    static void copyQsfFiles(_CDbItem& xSrc, _CDbItem& xDst, const QString& sSrcFolder,
                             const QString& sDstFolder, bool bInclTrashed, _CProgressIndicator& xProgress);
    static void copyQsfBranch(_CDbItem& xSrc, _CDbItem& xDst, const QString& sSrcItem,
                              const QString& sDstParent, bool bInclTrashed, _CProgressIndicator& xProgress);
    static void copyQsfChildren(_CDbItem& xSrc, _CDbItem& xDst, const QString& sSrcItem,
                                const QString& sDstItem, bool bInclTrashed, _CProgressIndicator& xProgress);

    qint64 importFile(const QString& sPath, const QString& sLocalFile, bool bTrashOld);
    // With bTrashOld an existing file is replaced so that a failure changes nothing: the
    // new contents are stored under a free name, then the old file goes into the recycle
    // bin and the new one takes its name. Without it an existing file is overwritten (a
    // failed store keeps its contents); a failed store of a new file leaves no entry.
    // Refused (-1) on a read-only database.
    qint64 importFileFromStrm(const QString& sPath, qsf5_stream* pStream, qint64 nSize, bool bTrashOld);
    qint64 importFileFromMem(const QString& sPath, const void* pData, qint64 nSize, bool bTrashOld);
    // A document's new contents, stored as importFileFromMem does with bTrashOld (a
    // failure changes nothing); the replaced file's comment goes over to the new one.
    // False on failure, also on a read-only database.
    [[nodiscard]] bool storeNewVersion(const QString& sPath, const QByteArray& xBytes);
    // Writes a temporary file in the target folder and renames it over the target only
    // when the export succeeded; the local file gets the stored modify time.
    qint64 exportFile(const QString& sPath, const QString& sLocalFile) const;
    qint64 exportFileToStrm(const QString& sPath, qsf5_stream* pStream) const;
    qint64 exportFileToMem(const QString& sPath, void* pBuf, qint64 nSize) const;
    qint64 catchFile(const QString& sPath, const QString& sLocalFile, bool bUnused = false) const;
    qint64 catchFileToMem(const QString& sPath, QByteArray& xData, bool bUnused = false) const;
    // A backup copy of the container, written like exportFile, with the permission bits of
    // the database file; refused (-1) when the target is the database file itself.
    qint64 dumpStorage(const QString& sLocalFile) const;

    // ---- files opened in outside applications (model/DbItemExternOpens.cpp) ----
    // Imports a local copy that changed since it was written out or last stored back (its
    // size or its full-precision modification time differ) over its stored file (the old
    // version to the recycle bin); the bytes stored, or -1 ("File not found:", "Unchanged:",
    // "Busy:"), or -2 when the copy is empty but was not when it was opened and bForceEmpty
    // is off ("Emptied:"): the caller asks the user first.
    qint64 saveExternalChanges(const _CExternFileOpen& xEntry, bool bForceEmpty = false);
    // Every record of m_xExternOpens in order; the number written back (an emptied copy is
    // left as it is).
    int saveExternalChanges();
    // The first record whose local or storage path is sPath; -1 when none.
    qint64 saveExternalChanges(const QString& sPath, bool bForceEmpty = false);

    // ---- labels on info items (model/DbItemLabels.cpp) ----
    // Label paths are "/"-separated names from the top level; item paths are storage paths
    // of info-item folders. Changes refuse on a read-only database and log one line with
    // the outcome ("[OK]", "[Unchanged]", "[Failed]", "[Invalid Label]", "[Invalid Qsf
    // Path]", "[Done: n]"); queries answer the same in either mode.
    // Fixed underlying type: a key out of range (a script passes plain numbers) is refused, not undefined.
    enum _TSortLabelBy : int { SortLabelByName = 0, SortLabelByMembers = 1 };
    bool labelInfoItem(const QString& sLabelPath, const QString& sItemPath);
    bool unlabelInfoItem(const QString& sLabelPath, const QString& sItemPath);
    bool labelContains(const QString& sLabelPath, const QString& sItemPath) const;
    bool hasLabelAttr(const QString& sItemPath) const;
    // The label's own member count, or with bInclSub its distinct items with sub-labels.
    int countOfLabelled(const QString& sLabelPath, bool bInclSub) const;
    void listChildLabels(const QString& sLabelPath, std::vector<_CLabelInfo>& vOut) const;
    // Appends every label path in pre-order, at most nMax of them (negative: no limit).
    void listLabels(QStringList& vOut, int nMax) const;
    // The paths of the labelled items in ascending id order, each once (ids without a path
    // skipped), with bInclSub also those of the sub-labels.
    void listLabelledPaths(const QString& sLabelPath, QStringList& vPaths, bool bInclSub) const;
    void listLabelledPaths(const QString& sLabelPath, const std::function<void(const QString&)>& fnOut,
                           bool bInclSub) const;
    template <typename TCollector>
    void listLabelledPaths(const QString& sLabelPath, TCollector& xOut, bool bInclSub) const
    {
        listLabelledPaths(sLabelPath,
                          std::function<void(const QString&)>([&xOut](const QString& s) { xOut(s); }),
                          bInclSub);
    }
    // Mode 0: the labels all the items carry; 1: those any of them carries. Appended in no
    // defined order; the length of vOut.
    int listAppliedLabels(const QStringList& vItemPaths, QStringList& vOut, int nMode) const;
    // Reorders the children (with bRecursive every level below too); not a stable sort.
    void sortChildLabels(const QString& sLabelPath, _TSortLabelBy nBy, Qt::SortOrder nOrder,
                         Qt::CaseSensitivity nCase, bool bRecursive);
    // Label tree editing: _CLabelRoot's operations, refused on a read-only database with
    // their failure value.
    QString createLabel(const QString& sParent, const QString& sName, int nPos);
    int renameLabel(const QString& sPath, const QString& sNewName);
    QString moveLabel(const QString& sPath, const QString& sDstParent, int nPos);
    bool deleteLabel(const QString& sPath);
    int posOfLabel(const QString& sPath) const;

    // ---- calendar links and reminders (model/DbItemCalendar.cpp) ----
    // Changes refuse on a read-only database, on an empty path or one that is no folder.
    // The entry made by _CCalendarItem's construction rule.
    bool linkWithCalendar(const QString& sItemPath, const QDate& dStart, const QDate& dEnd, int nRepeat,
                          int nReminder);
    // Replaces the item's entry with xItem as given (its item id set here).
    bool linkWithCalendar(const QString& sItemPath, const _CCalendarItem& xItem);
    bool unlinkWithCalendar(const QString& sItemPath);
    bool selectCalendarByInfoItem(const QString& sItemPath, _CCalendarItem& xItem) const;
    // The same for the item of that id (-1: none), for a caller that has looked it up.
    bool selectCalendarByItemId(qint64 nItemId, _CCalendarItem& xItem) const;
    // Whether the calendar has any entry (without one no item's id needs looking up).
    bool hasCalendarItems() const;
    bool hasCalendarAttr(const QString& sItemPath) const;
    // False on a read-only database, else whether the item's entry has its reminder on.
    bool isReminder(const QString& sItemPath) const;
    // Copies of the entries with the reminder on (table order); the number appended.
    int listAllReminderItems(std::vector<_CCalendarItem>& vOut) const;
    // ... of those whose reminder was dismissed for the current occurrence.
    int selectRemindedEntries(std::vector<_CCalendarItem>& vOut) const;
    bool setReminder(const QString& sItemPath);
    // Records today (program clock) as the day the item's reminder was dismissed.
    void setReminded(const QString& sItemPath);
    // The paths of the items whose entries occur in the period, ascending by id; the
    // number handed on (an id without a path gives an empty text).
    int selectInfoItemsInPeriod(const QDate& dFirst, const QDate& dLast,
                                const std::function<void(const QString&)>& fnOut) const;
    int selectInfoItemsInPeriod(const QDate& dFirst, const QDate& dLast, QStringList& vOut) const;
    template <typename TCollector>
    int selectInfoItemsInPeriod(const QDate& dFirst, const QDate& dLast, TCollector& xOut) const
    {
        return selectInfoItemsInPeriod(
            dFirst, dLast, std::function<void(const QString&)>([&xOut](const QString& s) { xOut(s); }));
    }
    // The due reminders from nDaysBack days before today to nDaysAhead days after it,
    // each with its latest occurrence in that window; the number appended.
    int selectAlarmEntries(int nDaysAhead, int nDaysBack, std::vector<_CAlarmEntry>& vOut) const;

    // ---- bookmarks (model/DbItemBookmarks.cpp, through _CDbTableOps) ----
    // The new bookmark's id (a bookmark of the same name is replaced), or -1.
    qint64 addBookmark(const QString& sName, const QString& sItemPath, const QString& sFileName,
                       const QString& sAnchor);
    bool renameBookmark(qint64 nID, const QString& sName);
    bool removeBookmark(qint64 nID);
    bool moveBookmarkUp(qint64 nID);
    bool moveBookmarkDown(qint64 nID);
    int countOfBookmarks() const;
    int indexOfBookmark(qint64 nID) const;
    bool bookmarkExists(const QString& sName) const;
    bool selectBookmark(qint64 nID, _CBookmarkItem& xItem) const;
    int selectBookmarks(const QList<qint64>& vIDs, QList<_CBookmarkItem>& vItems) const;
    int bookmarks(QList<_CBookmarkItem>& vItems) const;

    // ---- custom icons (model/DbItemIcons.cpp) ----
    // Icon files lie in the data root named by the id in lower-case hex plus ".bmp"; an
    // item's icon id is value 0 of its folder's application data (-1: none).
    static QString getCustomIconPath(qint64 nID, bool bFull);
    QString getCustomIconHint(qint64 nID, const QString& sDefault) const;
    // The smallest id 0 ... 2147483646 without an icon file, or -1.
    qint64 seekUniqueCustomIconID() const;
    // Stores the image (scaled to 96 x 96 when larger) as a BMP under the id (-1: a new id,
    // captioned with the image's base name); the id, or -1.
    qint64 replaceCustomIcon(qint64 nID, const QString& sImageFile);
    // Appends the ids of the icon files (not trashed) in listing order; the number appended.
    int selectCustomIcons(std::vector<qint64>& vIDs) const;
    // The icon scaled to the item icon size (cached), or xDefault.
    QIcon loadCustomIcon(qint64 nID, const QIcon& xDefault) const;
    // The icons scaled so far go (the item icon size may have changed); the refusals stay,
    // as they depend on the icon files alone.
    void forgetLoadedIcons() { m_mIconCache.clear(); }
    // Deletes the icon files; labels, item folders (trashed ones too) and saved searches
    // that show a removed id go back to the default icon (-1).
    void removeCustomIcons(const std::vector<qint64>& vIDs);
    // The images of the default icons folder, in file-name order; the number stored.
    int importDefCustomIcons();
    // Every item folder (trashed ones too) showing the id goes back to the default icon;
    // the number changed.
    int onItemIconDeletion(qint64 nID);
    // The item icon side and the badge side in pixels (settings, zoom applied).
    static int itemIconSize();
    static int badgeIconSize();
    // The icon the outline shows for an item: its custom icon, else the root, branch or
    // leaf icon, with the symbolic-link (bSymLinkBadge), new-item (bNewItemBadge, only for
    // an empty leaf) and, in trash mode, trashed badges.
    QIcon getItemIconSmart(const QString& sItemPath, bool bSymLinkBadge, bool bNewItemBadge,
                           bool bTrashMode) const;
    // The same icon for a row of a list that has looked the item up already: hFolder its
    // folder entry (null: none), nItemId its id (-1: none; kIdNotLookedUp: looked up here
    // when the icon depends on it); pRootChild, when given, keeps per parent folder whether
    // it is the data root, for the rows of one listing.
    QIcon getItemIconSmart(_CDbEntry hFolder, qint64 nItemId, const QString& sItemPath, bool bSymLinkBadge,
                           bool bNewItemBadge, bool bTrashMode, QHash<QString, bool>* pRootChild) const;

    // ---- tooltips (model/DbItemTooltips.cpp) ----
    // HTML tooltips; empty when the entry does not exist. sWords: the words to mark.
    QString getTooltipForInfoItem(const QString& sPath, const QString& sWords) const;
    // Plain text (the display name) when no preview comes out.
    QString getTooltipForAttachment(const QString& sPath, const QString& sWords) const;

    // ---- tooltip lists (model/DbItemTooltipLists.cpp) ----
    // HTML tooltips; empty when there is nothing to list.
    // The file-type icon, with the shortcut badge for a shortcut; null for no file.
    QIcon getAttachmentFileIcon(const QString& sPath) const;
    QString getTooltipForItemLinks(const QString& sPath) const;
    QString getTooltipForAttachments(const QString& sPath) const;
    // At most 33 titles of the labelled items.
    QString getTooltipForLabelItem(const QString& sLabelPath, bool bInclSub) const;
    // The item's attachments (the default note only with "App.Tweak.RevealDefNoteFn").
    void _listAttachmentIcons(const QString& sItemPath, QList<QPair<QString, QIcon>>& vIcons) const;

    // ---- database hyperlinks (model/DbItemHyperlinks.cpp) ----
    // A parsed "kvx://" link. The accessors resolve it against a current database (may be
    // null) each time they are called.
    class _CKvxHyperlinkInfo
    {
    public:
        QString dbPath(const _CDbItem* pDb) const;
        // The first candidate path that is an existing file, also a database of the same
        // file name beside the current one (".kvx" added to a name without extension).
        QString dbPathSmart(const _CDbItem* pDb) const;
        QString dbName(const _CDbItem* pDb) const;
        // An empty database path means the current database.
        bool isSameDb(const _CDbItem* pDb, bool bSmart) const;
        QString qsfPath(const _CDbItem* pDb) const;
        QString itemText(const _CDbItem* pDb) const;
        QString bkmkName(const _CDbItem* pDb) const;
        QString labelPath() const { return m_sLabelPath; }
        // The bookmark's name; "file @ title" in the same database; "title @ db name" else.
        QString dispInfo(const _CDbItem* pDb) const;

        QString m_sScheme;
        QString m_sHost;
        QString m_sDbFile;
        QString m_sDbName;
        QString m_sQsfPath;
        QString m_sFileName;
        QString m_sItemText;
        QString m_sBkmkName;
        QString m_sLabelPath;
        qint64 m_nDbId = -1;
        qint64 m_nItemId = -1;
        qint64 m_nBkmkId = -1;
    };
    // True (xInfo overwritten) for a "kvx" link naming an item, attachment, bookmark or
    // label; false (xInfo untouched) otherwise. HTML character references are decoded first.
    bool parseKvxHyperlink(const QString& sLink, _CKvxHyperlinkInfo& xInfo) const;
    // "dbfile", "dbfn", "dbname", "dbpath", "kvx", "kvxdb", "kvxfn", "kvxfile".
    static QStringList aliasesOfDbPathForUri();
    // A link to an item (and one of its files) of this database (sDbFile empty or this
    // one's) or of another; may give the item an id (not with bReadonly or in a read-only
    // database) and record the other database in "__dbrefs.txt". Empty for an empty path.
    QString makeHyperlinkOfQsfEntry(const QString& sDbFile, const QString& sQsfPath, const QString& sFileName,
                                    const QString& sItemText, bool bReadonly);
    QString makeHyperlinkOfLabelItem(const QString& sDbFile, const QString& sLabelPath, bool bReadonly);
    // "kvx://<token>.dbptr/<path>" for a storage file of this open database (the token is
    // a random number of this open database, never reused in the process); for a shortcut
    // its target's URL.
    QUrl makeUrlForQsfFileToOpenInplace(const QString& sQsfPath) const;
    // (token in hex, storage path) of an in-place entry URL.
    static bool parseQsfFileUrl(const QUrl& xUrl, QPair<QString, QString>& xOut);
    // (open database, storage path); false with the warning "Invalid DB reference:" when
    // the token names no open database.
    static bool parseQsfFileUrl(const QUrl& xUrl, QPair<_CDbItem*, QString>& xOut);
    // The storage path of an in-place entry URL of this database, else empty.
    QString extractQsfPathFromFileLink(const QUrl& xUrl) const;
    // This open database's token (issued on first use, renewed after close()).
    quint64 inplaceToken() const;

    // ---- document style sheets (model/DbItemStyleSheets.cpp) ----
    // The style-sheet URLs (program scheme, cascade order) of the document at sPath (item
    // folder + "/" + file name; empty: the document-format picker); empty for a document
    // shown otherwise.
    QStringList cssLinksForDoc(const QString& sPath) const;
    // The same stack read into one CSS text under a generated header, comments removed
    // and UI macros expanded.
    QString cssTextForDoc(const QString& sPath) const;

    // Members read by the view and the main window.
    qint64 m_nInfoItems = 0;
    // Whether a search asks about an outdated index of this database (cleared by a No).
    bool m_bAskOnOutdatedIndex = true;
    bool m_bMounted = false;
    // Loaded custom icons; loadCustomIcon fills it also through a const database object.
    // Cache: docs/caches.md, custom icons.
    mutable QMap<qint64, QIcon> m_mIconCache;
    // Ids of custom icons refused without decoding (no size declared, or too large), so
    // repaints do not read them again; replacing or removing an icon forgets its id.
    // Cache: docs/caches.md, custom icons.
    mutable QSet<qint64> m_vRefusedIcons;
    _CExternFileOpens m_xExternOpens;

private:
    // ---- entry operations' steps (model/DbItemEntries.cpp) ----
    // trashEntry without the view's read-only lock (the storage's own state still counts).
    bool _moveToRecycleBin(const QString& sPath, QString* psTrashedPath = nullptr);
    // setName; bTrashStep for the trash's own rename into the bin, after which the trash
    // decides what follows the entry.
    bool _rename(const QString& sPath, const QString& sNewName, int& nErr, bool bTrashStep);
    // ---- the recycle bin's keeping (model/DbItemTrash.cpp) ----
    // The ids of the branch: of the sub-folders in their order, then of the folder.
    QVector<qint64> _idsOfBranch(const QString& sFolder, const QStringList& vSubFolders) const;
    // Takes the items' entries out of the tables (not the item ids and other databases);
    // with bKeep what went is kept with each item.
    void _takeItemRefs(const QVector<qint64>& vIds, bool bKeep);
    // Takes the entries into one file out of the tables; kept with the file under its name
    // in the bin unless that is empty. Outside copies of the file are deleted.
    void _takeFileRefs(const QString& sPath, const QString& sTrashedName);
    // After a folder came back at sFolder: what its items (those now out of the bin) kept
    // goes back.
    void _restoreKeptBelow(const QString& sFolder);
    // The item folder sOld is now sNew and its ids follow it (rerootItemFolder): into the
    // bin, the entries of its items that were out of it are taken and kept; out of it, what
    // its items now out of it kept goes back.
    void _followBinCrossing(const QString& sOld, const QString& sNew);
    // After the file sTrashedName of the item folder sFolder came back as sNewName.
    void _restoreKeptOfFile(const QString& sFolder, const QString& sTrashedName, const QString& sNewName);
    // Puts kept entries back, the last taken first (so that places in ordered tables come
    // out as they were), each table's lines of one taking in their order.
    void _restoreKeptRefs(const QVector<_CTrashKeptRefs::_CRef>& vRefs);
    // After the folder went for good: what its items kept, and kept lines of other items
    // naming them, are forgotten.
    void _forgetKeptBelow(const QString& sFolder);
    // After a trashed file went for good.
    void _forgetKeptOfFile(const QString& sPath);
    // After the label sOld (with its subtree) became sNew, or was deleted (sNew empty):
    // items in the bin come back into it under its new path, or not at all.
    void _followLabelInKept(const QString& sOld, const QString& sNew);
    // The table of a kept entry (its file name), or null for one this build keeps nothing of.
    _CLinkEntryTable* _keptTable(const QString& sTable);
    // The row's read at its first need: trashKept(), the table list's look-up, and first in
    // each change of the tree that may change the bin (removal, rename, a trash's too, move):
    // what it leaves out is judged against the bin as it was, and a damaged table it meets
    // leaves the file read-only before the change asks whether it may go on.
    void _readTrashKeptIfNeeded() const;
    // ---- contents' steps (model/DbItemContents.cpp) ----
    // The replacing store behind the imports: fnStore stores the contents at the encoded
    // path it is given and returns the bytes stored or a negative value. nSize is the
    // number of bytes to store (-1 unknown): past kMaxFileSize nothing is tried.
    qint64 _storeNewVersion(const QString& sPath, qint64 nSize, bool bTrashOld,
                            const std::function<qint64(const QByteArray&)>& fnStore);
    // Counts a store that was tried and failed (see failedWritesSinceCommit).
    void _noteFailedWrite(const QString& sPath);
    // A read of the file failed: when the file exists and holds stored data, that data is
    // damaged (recorded, logged once, the observer called).
    void _noteFailedRead(const QString& sPath) const;
    // ---- the model tables (model/DbItemModelTables.cpp) ----
    static std::unique_ptr<_CLinkEntryTable> _makeModelTable(int nTable);
    // ---- lifecycle's steps (model/DbItem.cpp) ----
    void _releaseOpenState();
    // The steps of commitChanges, each false (logged) with its nErr: the path names the file
    // opened, which holds what was last committed; the write gate lets the commit through;
    // the container's commit and the file's flush (bCut: the tests cut the commit there).
    bool _isFileAsCommitted(int& nErr);
    bool _mayCommit(int& nErr);
    bool _commitContainer(_CDbProgress& xProgress, bool bTablesOk, int& nErr, bool& bCut);
    // The one road of create and open into the container on pStream: the file locked
    // (-5 when another holder has it), watched for being replaced when it may be written,
    // and opened (pPasswdUser goes to func_callbackGetPassword). On success the object
    // holds the handle, the stream and the path; else nErr tells why (-1: no open export)
    // and the stream stays the caller's.
    bool _openStorageOn(_CStgStreamOverQFile* pStream, const QString& sPath, bool bReadonly, qint64 nOffset,
                        void* pPasswdUser, int& nErr);
    // The rows of the table list read at their first need: whether one has been read (every
    // row the open reads has), and the open leaving one to its need.
    bool _isTableRead(int nTable) const;
    void _leaveToFirstNeed(int nTable);

    // Members in the order the database object keeps them.
    QString m_sDbFilePath;
    _CStgStreamOverQFile* m_pFileStream = nullptr; // owned; outlives the container handle
    friend class _CDbIndexing;
    _CDbIndexing m_xIndexing{*this}; // the index binding: its state, its walks, a commit's hooks
    bool m_bUtf8Paths = false;
    bool m_bOpenedReadonly = false;
    mutable QStringList m_vDamagedEntries;
    bool m_bDamagedEntryTold = false;
    std::function<void(const QString&)> m_fnDamagedEntry;
    QByteArray m_xPasswdSalt;
    QByteArray m_xPasswdDigest; // salted digest of the password that opened a protected db
    // Reached through itemIds() only, which has it read first (hence mutable: a const
    // look-up may be the first need).
    mutable _CItemIdTable m_xItemIds{_CItemIdTable::ItemIds};
    // What is read after the open (a const look-up may be the first need of the item ids).
    friend class _CReadsAfterOpen;
    // Cache: docs/caches.md, reads after an open.
    mutable _CReadsAfterOpen m_xAfterOpen{*this};
    // Reached through trashKept() only, which has it read first (hence mutable: a const
    // look-up of the table list may be the first need).
    // Cache: docs/caches.md, trash kept entries.
    mutable _CTrashKeptRefs m_xTrashKept;

public:
    // The tables this object interprets itself (the item ids: itemIds()).
    _CItemLinks m_xItemLinks;
    _CSymLinks m_xSymLinks;
    _CItemIdTable m_xDbRefs{_CItemIdTable::DbRefs};
    _CRelaPathVars m_xRelaPaths;
    // The handle of the database's full-text index file, the binding's (opened by openIndex).
    _CIndexDb& m_xIndexDb = m_xIndexing.handle();

private:
    // Tables 4-9 and 12, made by _makeModelTable through _CDbTableOps::makeModelTable (the
    // _CLinkEntryTable kinds _CLabelRoot, _CCalendarItems, _CQueryItems, _CBookmarkItems,
    // _CIndexedTextStyles, _CInfoItemTextFormatting, _CThreadItems; a _CRawLinkEntryTable
    // for a slot no class interprets): reach them with linkEntryTable(n) or _CDbTableOps.
    std::unique_ptr<_CLinkEntryTable> m_vModelTables[TblCount];

    mutable quint64 m_nInplaceToken = 0; // 0: none issued yet
    // Where the container starts in the file (its header).
    qint64 m_nStgOffset = 0;
    // Stores of contents that failed since the last successful commit.
    int m_nFailedWrites = 0;
    static _TCommitSeam s_eCommitSeam;
};
