// The operations of a database on its model tables (threads, bookmarks, saved searches,
// per-item text styles, the defaults of a new database) and the display decisions built on
// them (preferred document, backup name, display title and time).
#pragma once

#include "core/QueryItem.h"
#include "model/BookmarkItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class _CDbItem;
class _CLinkEntryTable;
class _CBookmarkItems;
class _CCalendarItems;
class _CIndexedTextStyles;
class _CInfoItemTextFormatting;
class _CLabelRoot;
class _CQueryItems;
class _CTextStyle;
class _CThreadItems;

// Every change refuses on a read-only database (the result says so: 0, -1 or false) and
// leaves all tables as they were; every query answers the same in either mode. The tables
// are reached through the database's table slots; a slot that does not hold its model class
// counts as missing and every operation on it fails soft.
class _CDbTableOps
{
public:
    // A new empty model table for a table slot of _CDbItem (labels, calendar with one
    // entry per item, saved searches, bookmarks, text styles, style references, threads);
    // null for the slots this folder does not interpret.
    static std::unique_ptr<_CLinkEntryTable> makeModelTable(int nTable);

    // The database's model tables, or null when a slot does not hold the model class.
    static _CLabelRoot* labels(_CDbItem& xDb);
    static _CCalendarItems* calendar(_CDbItem& xDb);
    static _CQueryItems* queries(_CDbItem& xDb);
    static _CBookmarkItems* bookmarks(_CDbItem& xDb);
    static _CIndexedTextStyles* textStyles(_CDbItem& xDb);
    static _CInfoItemTextFormatting* itemStyles(_CDbItem& xDb);
    static _CThreadItems* threads(_CDbItem& xDb);
    static const _CLabelRoot* labels(const _CDbItem& xDb);
    static const _CCalendarItems* calendar(const _CDbItem& xDb);
    static const _CQueryItems* queries(const _CDbItem& xDb);
    static const _CBookmarkItems* bookmarks(const _CDbItem& xDb);
    static const _CIndexedTextStyles* textStyles(const _CDbItem& xDb);
    static const _CInfoItemTextFormatting* itemStyles(const _CDbItem& xDb);
    static const _CThreadItems* threads(const _CDbItem& xDb);
    // Whether every model table slot holds its model class.
    static bool hasModelTables(const _CDbItem& xDb);

    // ---- threads ----
    // Makes the item a member of exactly the threads its text tags; the number of changes
    // (0 on a read-only database).
    static int updateThreadListWith(_CDbItem& xDb, const QString& sItemPath, const QString& sText);
    static QStringList listThreads(const _CDbItem& xDb, bool bWithAliases);
    static QStringList listThreadsByInfoItem(const _CDbItem& xDb, const QString& sItemPath, bool bInclSingle,
                                             bool bWithAliases);
    // The storage paths of the existing member folders of the ","-separated threads.
    static QStringList listInfoItemsByThread(const _CDbItem& xDb, const QString& sNames);

    // ---- bookmarks ----
    // The new bookmark's id (replacing one of the same name), or -1.
    static qint64 addBookmark(_CDbItem& xDb, const QString& sName, const QString& sItemPath,
                              const QString& sFileName, const QString& sAnchor);
    static bool renameBookmark(_CDbItem& xDb, qint64 nID, const QString& sName);
    static bool removeBookmark(_CDbItem& xDb, qint64 nID);
    static bool moveBookmarkUp(_CDbItem& xDb, qint64 nID);
    static bool moveBookmarkDown(_CDbItem& xDb, qint64 nID);
    static int countOfBookmarks(const _CDbItem& xDb);
    static int indexOfBookmark(const _CDbItem& xDb, qint64 nID);
    static bool bookmarkExists(const _CDbItem& xDb, const QString& sName);
    static bool selectBookmark(const _CDbItem& xDb, qint64 nID, _CBookmarkItem& xItem);
    static int selectBookmarks(const _CDbItem& xDb, const QList<qint64>& vIDs, QList<_CBookmarkItem>& vItems);
    static int bookmarks(const _CDbItem& xDb, QList<_CBookmarkItem>& vItems);

    // ---- saved searches ----
    // The stored copy (id -1 when nothing was stored).
    static _CQueryItem addQuery(_CDbItem& xDb, const _CQueryItem& xQuery, bool bReplaceSameName);
    static bool removeQuery(_CDbItem& xDb, qint64 nID);

    // ---- defaults of a new database ----
    // The saved search "List all entries" (translated), id 300 in a new database.
    static void importDefSearches(_CDbItem& xDb);
    // The first info item: the folder "0" under the data root titled "Add your info items
    // here" (translated).
    static void importDefInfoItems(_CDbItem& xDb);

    // ---- per-item text styles ----
    // Gives the item the style (an empty style removes it); true when its assignment
    // changed. False, with the old assignment kept, when no style id is left.
    static bool setInfoItemStyle(_CDbItem& xDb, const QString& sItemPath, const _CTextStyle& xStyle);
    // True, with the style copied out, when the item has a style the table holds.
    static bool styleOfInfoItem(const _CDbItem& xDb, const QString& sItemPath, _CTextStyle& xStyle);
    // The same for the item of that id (-1: none).
    static bool styleOfItemId(const _CDbItem& xDb, qint64 nItemId, _CTextStyle& xStyle);
    // Whether any item has a style (without one no item's id needs looking up).
    static bool hasItemStyles(const _CDbItem& xDb);

    // ---- display decisions ----
    // The file name shown as the item's document: its default note, a start page, else the
    // first file matching sPrefList (groups by ">", extensions by ";"); empty for none.
    static QString detectPreferredFile(const _CDbItem& xDb, const QString& sItemPath,
                                       const QString& sPrefList);
    // The backup file path for today's date (from the program clock).
    static QString makeBackupFn(const _CDbItem& xDb, const QString& sFolder, bool bDateStamp, bool bKeepExt);
    // The item's title ("...." when empty) with its calendar date at nPos (0 none, 1 before,
    // 2 after).
    static QString getDisplayTitle(const _CDbItem& xDb, const QString& sItemPath, int nPos);
    // A file's modify time; a folder's preferred document's, else the folder's; else 0.
    static qint64 getDisplayModifyTime(const _CDbItem& xDb, const QString& sPath);
};
