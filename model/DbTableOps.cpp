// A database's operations on its model tables, with the read-only refusal in one place.
#include "model/DbTableOps.h"

#include "core/Clock.h"
#include "core/LocalFile.h"
#include "model/BackupName.h"
#include "model/BookmarkItems.h"
#include "model/CalendarItems.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "model/IndexedTextStyles.h"
#include "model/InfoItemTextFormatting.h"
#include "model/LabelRoot.h"
#include "model/PreferredFile.h"
#include "model/QueryItems.h"
#include "model/ThreadItems.h"
#include "settings/AppSettings.h"

namespace {

// Wraps a database's model tables in static calls that keep no state of their own. A table
// operation fetches its table from the slot through a checked cast, gives a neutral result when
// the table is absent, and, if it changes something, refuses a read-only database before any item
// id is created. The tables refer to items by id, so a call given a storage path first turns it
// into one: queries only look the id up, while changes may have it created. The display calls at
// the end draw on entries, hints and the calendar instead.
template <typename T> T* tableOf(_CDbItem& xDb, int nTable)
{
    // For a table of another class dynamic_cast yields null, just as it does for an empty slot, so
    // callers need only one null test.
    return dynamic_cast<T*>(xDb.linkEntryTable(nTable));
}

template <typename T> const T* tableOf(const _CDbItem& xDb, int nTable)
{
    return dynamic_cast<const T*>(xDb.linkEntryTable(nTable));
}

} // namespace

// The class made for a slot must be the one its accessor below casts to. With a mismatch the
// accessor would return null, and the operations on that table would quietly do nothing.
std::unique_ptr<_CLinkEntryTable> _CDbTableOps::makeModelTable(int nTable)
{
    switch (nTable) {
    case _CDbItem::TblLabels:
        return std::make_unique<_CLabelRoot>();
    case _CDbItem::TblCalendar: {
        auto p = std::make_unique<_CCalendarItems>();
        // With one entry per item, getDisplayTitle can stop at the first calendar entry that
        // carries the item's id.
        p->m_bOneEntryPerItem = true;
        return p;
    }
    case _CDbItem::TblQueries:
        return std::make_unique<_CQueryItems>();
    case _CDbItem::TblBookmarks:
        return std::make_unique<_CBookmarkItems>();
    case _CDbItem::TblTextStyles:
        return std::make_unique<_CIndexedTextStyles>();
    case _CDbItem::TblItemStyles:
        return std::make_unique<_CInfoItemTextFormatting>();
    case _CDbItem::TblThreads:
        return std::make_unique<_CThreadItems>();
    default:
        return nullptr;
    }
}

// These accessors cache nothing: the slot is looked up again on every call, so a table replaced in
// its slot is picked up by the next one.
_CLabelRoot* _CDbTableOps::labels(_CDbItem& xDb)
{
    return tableOf<_CLabelRoot>(xDb, _CDbItem::TblLabels);
}
_CCalendarItems* _CDbTableOps::calendar(_CDbItem& xDb)
{
    return tableOf<_CCalendarItems>(xDb, _CDbItem::TblCalendar);
}
_CQueryItems* _CDbTableOps::queries(_CDbItem& xDb)
{
    return tableOf<_CQueryItems>(xDb, _CDbItem::TblQueries);
}
_CBookmarkItems* _CDbTableOps::bookmarks(_CDbItem& xDb)
{
    return tableOf<_CBookmarkItems>(xDb, _CDbItem::TblBookmarks);
}
_CIndexedTextStyles* _CDbTableOps::textStyles(_CDbItem& xDb)
{
    return tableOf<_CIndexedTextStyles>(xDb, _CDbItem::TblTextStyles);
}
_CInfoItemTextFormatting* _CDbTableOps::itemStyles(_CDbItem& xDb)
{
    return tableOf<_CInfoItemTextFormatting>(xDb, _CDbItem::TblItemStyles);
}
_CThreadItems* _CDbTableOps::threads(_CDbItem& xDb)
{
    return tableOf<_CThreadItems>(xDb, _CDbItem::TblThreads);
}
// The const accessors hand out const tables, so a query operation that gets a const database
// cannot change a table through them.
const _CLabelRoot* _CDbTableOps::labels(const _CDbItem& xDb)
{
    return tableOf<_CLabelRoot>(xDb, _CDbItem::TblLabels);
}
const _CCalendarItems* _CDbTableOps::calendar(const _CDbItem& xDb)
{
    return tableOf<_CCalendarItems>(xDb, _CDbItem::TblCalendar);
}
const _CQueryItems* _CDbTableOps::queries(const _CDbItem& xDb)
{
    return tableOf<_CQueryItems>(xDb, _CDbItem::TblQueries);
}
const _CBookmarkItems* _CDbTableOps::bookmarks(const _CDbItem& xDb)
{
    return tableOf<_CBookmarkItems>(xDb, _CDbItem::TblBookmarks);
}
const _CIndexedTextStyles* _CDbTableOps::textStyles(const _CDbItem& xDb)
{
    return tableOf<_CIndexedTextStyles>(xDb, _CDbItem::TblTextStyles);
}
const _CInfoItemTextFormatting* _CDbTableOps::itemStyles(const _CDbItem& xDb)
{
    return tableOf<_CInfoItemTextFormatting>(xDb, _CDbItem::TblItemStyles);
}
const _CThreadItems* _CDbTableOps::threads(const _CDbItem& xDb)
{
    return tableOf<_CThreadItems>(xDb, _CDbItem::TblThreads);
}

// One missing table is enough for false, although operations that use only the other tables still
// work.
bool _CDbTableOps::hasModelTables(const _CDbItem& xDb)
{
    return tableOf<_CLabelRoot>(xDb, _CDbItem::TblLabels) && calendar(xDb) && queries(xDb) &&
           bookmarks(xDb) && textStyles(xDb) && itemStyles(xDb) && threads(xDb);
}

// ---- threads ----

int _CDbTableOps::updateThreadListWith(_CDbItem& xDb, const QString& sItemPath, const QString& sText)
{
    _CThreadItems* pThreads = threads(xDb);
    if (!pThreads || xDb.isReadonly())
        return 0;
    const QStringList vNames = _CThreadItems::collectTagNames(sText);
    // Looks the id up without creating one. An item that has neither an id nor a tag has no
    // membership to add or drop, so it is left without an id.
    qint64 nId = xDb.idOfQsfPathReadonly(sItemPath);
    if (nId < 0) {
        if (vNames.isEmpty())
            return 0;
        nId = xDb.idOfQsfPathEnsure(sItemPath);
        if (nId < 0)
            return 0;
    }
    // An empty name list still gets here when the item has an id: that is how taking the last tag
    // out of the text ends its memberships.
    return pThreads->updateMemberships(nId, vNames);
}

QStringList _CDbTableOps::listThreads(const _CDbItem& xDb, bool bWithAliases)
{
    const _CThreadItems* pThreads = threads(xDb);
    return pThreads ? pThreads->listThreads(bWithAliases) : QStringList();
}

QStringList _CDbTableOps::listThreadsByInfoItem(const _CDbItem& xDb, const QString& sItemPath,
                                                bool bInclSingle, bool bWithAliases)
{
    // Without threads no id is needed (the first item shown asks).
    const _CThreadItems* pThreads = threads(xDb);
    if (!pThreads || pThreads->m_mThreads.isEmpty())
        return QStringList();
    // A path without an id cannot be a member of any thread, so the answer is an empty list and no
    // id is created for asking.
    const qint64 nId = xDb.idOfQsfPathReadonly(sItemPath);
    if (nId < 0)
        return QStringList();
    return pThreads->listThreadsOf(nId, bInclSingle, bWithAliases);
}

QStringList _CDbTableOps::listInfoItemsByThread(const _CDbItem& xDb, const QString& sNames)
{
    QStringList vPaths;
    const _CThreadItems* pThreads = threads(xDb);
    if (!pThreads)
        return vPaths;
    for (qint64 nId : pThreads->membersOf(sNames)) {
        // Members are stored as ids. One whose path comes back empty, or is not a folder, is left
        // out of the result.
        const QString sPath = xDb.itemIds().pathOf(nId);
        if (!sPath.isEmpty() && xDb.isFolder(sPath))
            vPaths << sPath;
    }
    // Keeps the first of equal paths, so the order still follows membersOf.
    vPaths.removeDuplicates();
    return vPaths;
}

// ---- bookmarks ----

qint64 _CDbTableOps::addBookmark(_CDbItem& xDb, const QString& sName, const QString& sItemPath,
                                 const QString& sFileName, const QString& sAnchor)
{
    _CBookmarkItems* pTable = bookmarks(xDb);
    if (!pTable || xDb.isReadonly())
        return -1;
    // Comes after the refusals above, so a rejected call leaves no new item id behind.
    const qint64 nItemId = xDb.idOfQsfPathEnsure(sItemPath);
    if (nItemId < 0)
        return -1;
    // The id is not filled in here; the caller gets the one in the bookmark that add returns.
    _CBookmarkItem x;
    x.m_sName = sName;
    x.m_nItemId = nItemId;
    x.m_sFileName = sFileName;
    x.m_sAnchor = sAnchor;
    // Bookmarks kept with trashed entries come back under their ids (links name them).
    return pTable->add(x, true, xDb.keptBookmarkIds()).m_nID;
}

// This and the next three edits share one shape: the null test must come first, and a read-only
// database never reaches the table. False can therefore mean a missing table, a read-only database
// or a refusal by the table itself, and the caller cannot tell which.
bool _CDbTableOps::renameBookmark(_CDbItem& xDb, qint64 nID, const QString& sName)
{
    _CBookmarkItems* pTable = bookmarks(xDb);
    return pTable && !xDb.isReadonly() && pTable->rename(nID, sName);
}

bool _CDbTableOps::removeBookmark(_CDbItem& xDb, qint64 nID)
{
    _CBookmarkItems* pTable = bookmarks(xDb);
    return pTable && !xDb.isReadonly() && pTable->remove(nID);
}

bool _CDbTableOps::moveBookmarkUp(_CDbItem& xDb, qint64 nID)
{
    _CBookmarkItems* pTable = bookmarks(xDb);
    return pTable && !xDb.isReadonly() && pTable->moveUp(nID);
}

bool _CDbTableOps::moveBookmarkDown(_CDbItem& xDb, qint64 nID)
{
    _CBookmarkItems* pTable = bookmarks(xDb);
    return pTable && !xDb.isReadonly() && pTable->moveDown(nID);
}

int _CDbTableOps::countOfBookmarks(const _CDbItem& xDb)
{
    const _CBookmarkItems* pTable = bookmarks(xDb);
    return pTable ? pTable->count() : 0;
}

int _CDbTableOps::indexOfBookmark(const _CDbItem& xDb, qint64 nID)
{
    const _CBookmarkItems* pTable = bookmarks(xDb);
    // A missing table gives -1, since 0 could be taken for the first position.
    return pTable ? pTable->indexOf(nID) : -1;
}

bool _CDbTableOps::bookmarkExists(const _CDbItem& xDb, const QString& sName)
{
    const _CBookmarkItems* pTable = bookmarks(xDb);
    return pTable && pTable->exists(sName);
}

bool _CDbTableOps::selectBookmark(const _CDbItem& xDb, qint64 nID, _CBookmarkItem& xItem)
{
    const _CBookmarkItems* pTable = bookmarks(xDb);
    // Without a table xItem is left as the caller passed it, so it should be read only after true.
    return pTable && pTable->select(nID, xItem);
}

int _CDbTableOps::selectBookmarks(const _CDbItem& xDb, const QList<qint64>& vIDs,
                                  QList<_CBookmarkItem>& vItems)
{
    const _CBookmarkItems* pTable = bookmarks(xDb);
    return pTable ? pTable->select(vIDs, vItems) : 0;
}

// Shares its name with the table accessors; the list argument selects this overload. Without a
// table vItems keeps whatever it held, so go by the returned 0 and not by the list.
int _CDbTableOps::bookmarks(const _CDbItem& xDb, QList<_CBookmarkItem>& vItems)
{
    const _CBookmarkItems* pTable = bookmarks(xDb);
    return pTable ? pTable->list(vItems) : 0;
}

// ---- saved searches ----

_CQueryItem _CDbTableOps::addQuery(_CDbItem& xDb, const _CQueryItem& xQuery, bool bReplaceSameName)
{
    _CQueryItems* pTable = queries(xDb);
    if (!pTable || xDb.isReadonly()) {
        // A refusal hands back the caller's query with only the id changed, so name and settings
        // survive and the id alone tells whether it was stored.
        _CQueryItem xNone = xQuery;
        xNone.m_nID = -1;
        return xNone;
    }
    return pTable->add(xQuery, bReplaceSameName);
}

bool _CDbTableOps::removeQuery(_CDbItem& xDb, qint64 nID)
{
    _CQueryItems* pTable = queries(xDb);
    return pTable && !xDb.isReadonly() && pTable->remove(nID);
}

// ---- defaults of a new database ----

void _CDbTableOps::importDefSearches(_CDbItem& xDb)
{
    // No read-only or table test is needed here, because addQuery makes both.
    _CQueryItem xQuery(QString(), g_xOpt.m_nQueryDeepScanPolicy);
    xQuery.m_sName = g_xOpt.msgOf(QStringLiteral("Info.Query.ListAll"), QStringLiteral("List all entries"));
    (void)addQuery(xDb, xQuery, false);
}

void _CDbTableOps::importDefInfoItems(_CDbItem& xDb)
{
    // Tested here because the folder is created directly on the database and not through one of
    // the operations that refuse.
    if (xDb.isReadonly())
        return;
    const QString sPath = _CLocalFile::concatenate(_CDbLayout::sDataRoot, QStringLiteral("0"));
    _CDbEntry hFolder = xDb.getFolder(sPath, true);
    // The hint is what getDisplayTitle shows, so the folder gets a readable title while its path
    // stays "0". Without a folder handle there is nothing to title.
    if (hFolder)
        (void)xDb.setHint(hFolder, g_xOpt.msgOf(QStringLiteral("Info.Hint.AddItemsHere"),
                                                QStringLiteral("Add your info items here")));
}

// ---- per-item text styles ----

bool _CDbTableOps::setInfoItemStyle(_CDbItem& xDb, const QString& sItemPath, const _CTextStyle& xStyle)
{
    // An assignment spans two tables: one holds the styles under their ids, the other maps an item
    // id to a style id. Both are needed before anything is changed.
    _CIndexedTextStyles* pStyles = textStyles(xDb);
    _CInfoItemTextFormatting* pRefs = itemStyles(xDb);
    if (!pStyles || !pRefs || xDb.isReadonly())
        return false;
    const qint64 nItemId = xDb.idOfQsfPathEnsure(sItemPath);
    if (nItemId < 0)
        return false;
    // A negative id has two meanings. For an empty style it is passed on to setStyleId and clears
    // the item's assignment; for any other style it is a failure and must not get that far, or the
    // old assignment would be lost.
    const qint64 nStyleId = pStyles->idOf(xStyle, true);
    if (nStyleId < 0 && !xStyle.isEmpty())
        return false; // no style id left: keep what the item has
    return pRefs->setStyleId(nItemId, nStyleId);
}

// An unknown path yields a negative id, which styleOfItemId answers with false, so it needs no
// test here.
bool _CDbTableOps::styleOfInfoItem(const _CDbItem& xDb, const QString& sItemPath, _CTextStyle& xStyle)
{
    // Without a styled item no id is needed (every row of the outline asks).
    return hasItemStyles(xDb) && styleOfItemId(xDb, xDb.idOfQsfPathReadonly(sItemPath), xStyle);
}

// Looks only at whether assignments exist, not at whether their styles can be found, so a style
// lookup may still fail after true.
bool _CDbTableOps::hasItemStyles(const _CDbItem& xDb)
{
    const _CInfoItemTextFormatting* pRefs = itemStyles(xDb);
    return textStyles(xDb) && pRefs && !pRefs->m_mStyleIds.isEmpty();
}

bool _CDbTableOps::styleOfItemId(const _CDbItem& xDb, qint64 nItemId, _CTextStyle& xStyle)
{
    const _CIndexedTextStyles* pStyles = textStyles(xDb);
    const _CInfoItemTextFormatting* pRefs = itemStyles(xDb);
    if (!pStyles || !pRefs || nItemId < 0)
        return false;
    // Two lookups in a row: if item 12 is assigned style 3, styleIdOf(12) gives 3 and styleOf(3,
    // xStyle) fills the result. An item without a style, or a style id the table does not hold,
    // ends in false.
    const qint64 nStyleId = pRefs->styleIdOf(nItemId);
    return nStyleId >= 0 && pStyles->styleOf(nStyleId, xStyle);
}

// ---- display decisions ----

QString _CDbTableOps::detectPreferredFile(const _CDbItem& xDb, const QString& sItemPath,
                                          const QString& sPrefList)
{
    if (!xDb.exists(sItemPath))
        return QString();
    // Reduced to the bare name, because callers such as getDisplayModifyTime join the result to
    // the item's path again.
    const QString sNote = _CLocalFile::leafOf(xDb.getDefNoteFn(sItemPath, true));
    if (!sNote.isEmpty())
        return sNote;
    // The order of startPages decides when several exist, and any of them wins over the caller's
    // preference list.
    for (const QString& sPage : _CPreferredFile::startPages()) {
        if (xDb.exists(_CLocalFile::concatenate(sItemPath, sPage)))
            return sPage;
    }
    // The folder is listed only when the single-name checks above found nothing.
    std::vector<_CQsfEntryEx> vEntries;
    xDb.listFiles(sItemPath, vEntries, false);
    QStringList vFiles;
    for (const _CQsfEntryEx& x : vEntries)
        vFiles << x.sName;
    return _CPreferredFile::chooseByPreference(vFiles, sPrefList);
}

QString _CDbTableOps::makeBackupFn(const _CDbItem& xDb, const QString& sFolder, bool bDateStamp,
                                   bool bKeepExt)
{
    return _CBackupName::make(xDb.dbFilePath(), sFolder, _CClock::currentDate(), bDateStamp, bKeepExt);
}

QString _CDbTableOps::getDisplayTitle(const _CDbItem& xDb, const QString& sItemPath, int nPos)
{
    const QString sTitle = xDb.getHint(sItemPath, QStringLiteral("...."));
    // Position 0 wants no date, so the calendar is not consulted at all.
    if (nPos == 0)
        return sTitle;
    // An empty calendar needs no id.
    const _CCalendarItems* pCal = calendar(xDb);
    if (!pCal || pCal->m_vItems.isEmpty())
        return sTitle;
    const qint64 nId = xDb.idOfQsfPathReadonly(sItemPath);
    if (nId < 0)
        return sTitle;
    // A linear scan in table order; an item without a calendar entry falls through to the plain
    // title.
    for (const _CCalendarItem& x : pCal->m_vItems) {
        if (x.m_nItemId == nId)
            return _CCalendarItem::titleWithDate(sTitle, &x, nPos);
    }
    return sTitle;
}

qint64 _CDbTableOps::getDisplayModifyTime(const _CDbItem& xDb, const QString& sPath)
{
    if (xDb.isFile(sPath))
        return xDb.getModifyTime(sPath);
    if (!xDb.isFolder(sPath))
        return 0;
    // The preference list comes from the settings, so changing it can change which file's time
    // stands for the folder.
    const QString sPref = detectPreferredFile(xDb, sPath, g_xOpt.m_sFileTypesContentAutoLoad);
    if (sPref.isEmpty())
        return xDb.getModifyTime(sPath);
    const QString sFile = _CLocalFile::concatenate(sPath, sPref);
    // The document's time stands for the folder's: a folder modified at 100 whose note was
    // modified at 250 shows 250. If the chosen name does not exist in the folder, the result is 0
    // and not 100.
    return xDb.exists(sFile) ? xDb.getModifyTime(sFile) : 0;
}
