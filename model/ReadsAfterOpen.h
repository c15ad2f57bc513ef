// What a database reads after it is opened, kept out of the open itself so that the first
// item shows as soon as its own tables are read: the item-id table and the index paths of
// the first search, read while the program is idle; and what the reads of the folder tables
// find on the way, which decides whether anything more may be written to the file.
#pragma once

#include "core/FileIdentity.h"
#include "model/ItemIdTable.h"

#include <QByteArray>
#include <QString>

#include <functional>

class _CDbItem;

// The sequence runs in phases, in this order, each while the program is idle (step) or at
// once when something needs it (finish, itemIds):
//   ItemIds       "__identifying.txt" read and parsed a few hundred lines at a time (only
//                 a table of an ordinary size; a larger one waits for its first need);
//   IndexPaths    the index file opened read-only and its stored paths read into its
//                 cache;
//   FreeSpace     only once a commit made it due: the storage library's walk that proves
//                 the free space its stored table lists (it reads the folder tables no one
//                 has read, a few a step, and keeps none), so that later stores may use that
//                 space instead of growing the file. The library wants it only when that space
//                 is worth reading the tables for; until then stores grow the file (see
//                 afterCommit);
//   Done.
// The folder tables are not walked after the open: each is read when something first needs
// it (a listing, a look-up, a change), and a table that cannot be read is found there, by
// the storage library, which tells this object at once. From then on the database is only
// read: the items the table lists would be lost to whatever the database then wrote over
// it. A table that is never needed is never read, and then its bytes stay as they are.
// Every road that writes to the database file (a commit, a stored content, an optimisation
// for size) passes beforeWrite first.
class _CReadsAfterOpen
{
public:
    enum class _TPhase { ItemIds, IndexPaths, FreeSpace, Done };

    explicit _CReadsAfterOpen(_CDbItem& xDb);
    ~_CReadsAfterOpen();
    _CReadsAfterOpen(const _CReadsAfterOpen&) = delete;
    _CReadsAfterOpen& operator=(const _CReadsAfterOpen&) = delete;

    // ---- the sequence ----
    // The database was opened from a file: every phase is ahead, and the library tells of a
    // folder table it cannot read from now on (also of one it met during the open).
    void begin();
    // The database was closed, or made new (a new container has nothing to read): nothing
    // is ahead, nothing of a read stays.
    void reset();
    _TPhase phase() const;
    // One slice of the idle reads of about nSliceNs: a step of a few hundred lines of the
    // item ids (the text's own read a slice alone), of the index paths one leaf page holds,
    // or of a few folder tables of the free-space proof. True once nothing is left.
    bool step(qint64 nSliceNs);
    // The rest of the phases at once.
    void finish();
    // A commit went through: the library is asked whether it now wants the free space its
    // table lists proven (a store had to go to the end of the file while it was not, and that
    // space is worth the tables the proof reads); the FreeSpace phase is then ahead, and the
    // work-ahead observer is called.
    void afterCommit();
    // Called when work is ahead again after the sequence had ended (the view resumes its
    // idle steps).
    void setWorkAheadObserver(std::function<void()> fn) { m_fnWorkAhead = std::move(fn); }
    // The one gate before anything reaches the file: what must be read first is read now
    // (the item-id table when sPath names its file, so that a store over it keeps what the
    // open found), then whether the file may take a write (mayWrite). sPath empty: a commit.
    bool beforeWrite(const QString& sPath);
    // The file may take a write now: it is not opened read-only, the library does not
    // report it read-only, and no folder table was found unreadable.
    bool mayWrite();

    // ---- damage met by the reads ----
    // Called, from the event loop's point of view at once (in the middle of the read that
    // met it: the observer must not show a box from within the call), when a read finds a
    // folder table that cannot be read or damage of the container, or finds that another
    // program wrote over the file.
    void setFoundObserver(std::function<void()> fn) { m_fnFound = std::move(fn); }
    // The storage path of the first folder found whose table cannot be read ("/" for the
    // root); empty for a database where none was met.
    const QString& damagedFolder() const { return m_sDamagedFolder; }
    // Damage of the container itself, as the library tells it: its table of free space lists
    // space that data holds (or space outside the data, or twice), or an entry claims space
    // outside the data. Either way nothing more may be stored into the file.
    enum : int { kFreeSpaceDamage = 1, kOutsideDataDamage = 2 };
    int containerDamage() const { return m_nContainerDamage; }
    // A folder table or the container was found damaged.
    bool isDamageFound() const { return !m_sDamagedFolder.isEmpty() || m_nContainerDamage != 0; }
    // The changes may go on in a copy of the file: what the copy would carry of the damage
    // does not stop its commits (an entry claiming space outside the data would: the next
    // stores at the data end could land in that space).
    bool canGoOnInACopy() const { return (m_nContainerDamage & kOutsideDataDamage) == 0; }
    // The database was writable when the damage was found: what was changed since the open
    // is still in memory, and may go into a copy of the file (saveAsNewFile).
    bool isReadonlyForDamage() const { return m_bReadonlyForDamage; }
    // sPath lies at or below that folder: the file cannot tell whether it is there.
    bool hides(const QString& sPath) const;
    // A read failed while the file no longer held what this process opened (another
    // program wrote over it): that is no damage of the database, and is told as a change.
    bool metChangedFile() const { return m_bChangedFileMet; }
    // A read of the file failed: true (and the change noted) when the file is no longer
    // what this process opened, so that the failure must not be called damage.
    bool noteChangedFileIfSo();
    // The database goes on in a copy of its file (saveAsNewFile): the copy may be written;
    // the damage it carries stays known. The library lets go of a damaged free list first (no
    // space it lists is used in the copy): false, with nothing changed, when it cannot.
    bool leaveDamagedFile();
    // Every folder table the tree reaches is read now (an optimisation for size moves any
    // entry of the tree). False when one cannot be read (damagedFolder() names it).
    bool checkAllFolderTables();

    // ---- item ids ----
    // The table has been read (or has nothing to read: a new or closed database).
    bool isItemIdsRead() const { return m_bItemIdsRead; }
    // The lines of the table's text parsed so far (all of them once it is read).
    int itemIdLinesRead() const { return m_xItemIdsAt.nLines; }
    // The open's load of the link-entry tables leaves the item ids to their first need, or
    // to the idle steps when the table is of an ordinary size.
    void deferItemIds();
    // Reads the table from its file the first time it is needed, or the rest of it when
    // the idle steps have begun it.
    void readItemIdsIfNeeded();
    // A damaged file met while the table is read is recorded and logged as at the open,
    // without the observer the view has set since.
    bool isReadingQuietly() const { return m_bQuietFailedReads; }

    // ---- index paths ----
    // One step of reading the index ahead: the index opened read-only when its file is
    // there (a step of its own), then its stored paths read into its cache, at most nPaths
    // per step and a bounded size in all, so that the first search does not wait for them.
    // Nothing is created or written, and nothing is logged when the index cannot be opened
    // (the search that needs it tells). True once done: at once without an index file, on a
    // closed database, while the index is being updated, or when the index was closed since
    // it was opened here.
    bool stepIndexPaths(int nPaths);
    bool isIndexReadAheadDone() const { return m_bIndexReadAheadDone; }
    int indexReadAheadId() const { return m_nIndexReadAheadId; }
    // The first use of the index: a handle these steps opened is kept only while its path
    // still names that file, unchanged; else it is closed, to be opened again.
    void takeIndexOpenedWhileIdle();

private:
    // The library met a table it cannot read (the folder by its stored names), or damage of
    // the container (an empty name; the hint "free space" or "outside data").
    static bool onUnreadableTable(const char* pszName, const char* pszHint, int64_t nAttr, void* pUser);
    void noteUnreadableFolder(const QByteArray& xFolder);
    void noteContainerDamage(int nKind);
    // The database is only read from now on, because of damage met (see noteUnreadableFolder).
    void holdForDamage();
    // Once per open of a writable database, at the open (and, should that have found no
    // handle, before the first write): the library reads its stored free space and checks it
    // against the entries read so far, and from then on against every table read, so that
    // damage it shows is found at the open or where a table is read, never in the middle of a
    // store.
    void checkFreeSpaceOnce();
    // Without the library's telling (an older library): what it found so far, asked.
    void askForUnreadableTable();
    QString folderPathOf(const QByteArray& xFolder) const;
    // Lists every folder once, for a library that cannot walk the tables itself.
    void listEveryFolder();
    void loadItemIdsText();
    // One idle step of the table: its text read, or at most nLines of it parsed. True once
    // the table is read.
    bool stepItemIds(int nLines);
    // The stepped read is over: the text goes, the table stands as read.
    void endItemIdsRead();
    // No table in memory, nothing of a read under way.
    void forgetUnreadItemIds();

    // One step of the free-space proof: at most nTables folder tables read. True once it
    // has ended (proven, nothing due, or given up: a table that cannot be read is told as
    // any is; a container found damaged answers every commit from then on).
    bool stepFreeSpace(int nTables);

    _CDbItem& m_xDb;
    std::function<void()> m_fnFound;
    std::function<void()> m_fnWorkAhead;

    // The state below: each member says what it remembers and what drops it.
    // Cache: docs/caches.md, reads after an open.
    // -- what the reads met --
    // The first folder whose table could not be read. Cleared by begin() and reset().
    QString m_sDamagedFolder;
    // The kinds of container damage told (see containerDamage). Cleared by begin() and
    // reset(); the free space's by leaveDamagedFile() (the copy has none of it).
    int m_nContainerDamage = 0;
    // The library's free space was checked before the first write. Cleared by begin().
    bool m_bFreeSpaceChecked = false;
    // The database was writable when that was found (see isReadonlyForDamage). Cleared by
    // begin(), reset() and leaveDamagedFile().
    bool m_bReadonlyForDamage = false;
    // A read failed because another program wrote over the file. Cleared by begin(),
    // reset() and leaveDamagedFile().
    bool m_bChangedFileMet = false;
    // The library in use tells of unreadable tables itself; without that, the gate asks it.
    // Set by begin(); cleared by reset().
    bool m_bLibraryTells = false;
    // -- item ids --
    // The item-id table has been read into the database's table (a table never read is
    // never written). Cleared by deferItemIds() at the open, set by its read; a table the
    // close found unread stays so, empty.
    bool m_bItemIdsRead = true;
    // The table's text while the idle steps parse it a part at a time, and how far they
    // are; a need that comes meanwhile parses the rest first, so nothing sees a half table.
    // Dropped when the read ends, and by deferItemIds() and reset().
    bool m_bItemIdsTextLoaded = false;
    QString m_sItemIdsText;
    _CItemIdTable::_CReadPos m_xItemIdsAt;
    // The table is of an ordinary size: the idle steps read it, and finish() reads it at
    // once. Set by deferItemIds(); cleared by reset().
    bool m_bItemIdsAhead = false;
    // Set only while the table's text is read (see isReadingQuietly).
    bool m_bQuietFailedReads = false;
    // -- index paths --
    // Nothing (more) to read ahead of the index. Cleared by begin(); set once done, by
    // reset().
    bool m_bIndexReadAheadDone = true;
    // These steps opened the index (a later close by anyone ends them). Cleared by begin().
    bool m_bIndexReadAheadOpened = false;
    // The last index path id read ahead (0: none yet). Cleared by begin().
    int m_nIndexReadAheadId = 0;
    // The index file as these steps opened it, until its first use checks it
    // (takeIndexOpenedWhileIdle); dropped then and by reset().
    _CFileIdentity m_xIdleIndexIdentity;
    // -- free space --
    // The library wants the free space of its stored table proven. Set by afterCommit();
    // cleared when the walk ends, by begin() and reset().
    bool m_bFreeSpaceDue = false;
};
