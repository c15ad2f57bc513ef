// The script database object "CDbItem" (also "CKvxDb"): binds to a database file by path or
// by position and works on it through the open database object, looking the path up in
// the list of open databases on every call.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QJSValue>
#include <QObject>
#include <QString>
#include <QStringList>

class _CDbItem;

// Failure results (the object is unbound, its path names no open database, a write is
// asked of a read-only database, an export is missing, or the entry does not exist):
// false, -1, "" , an empty list, an invalid date-time, undefined; getEntryAttr 0,
// getEntryAppAttr 4294967295 (0 when its export is missing), renameLabel -1000. No method
// throws into the script; the password prompt of open is the only dialog besides
// browseOutline. Methods marked (W) need a writable database.
class _CDbItemScriptable : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE _CDbItemScriptable();
    // Binds by position as open(iDbPos) does; stays unbound when that fails.
    Q_INVOKABLE explicit _CDbItemScriptable(int iDbPos);
    // Never closes, saves or touches the database.
    ~_CDbItemScriptable() override;

    // ---- binding and database state ----
    // close(), then: a string binds by path (opening the file as a hidden database of this
    // run when it is not open; a missing file opened writable becomes a new database; a
    // protected one asks for its password once); a number binds by position (negative:
    // the current tab's database); a CLocalFile binds by its path.
    Q_INVOKABLE bool open(const QJSValue& xDb, bool bRO = false);
    // Closes the database only when this run opened it and no view shows it, then unbinds.
    Q_INVOKABLE bool close();
    Q_INVOKABLE bool save(); // (W)
    Q_INVOKABLE bool isOpen() const;
    // Uncommitted changes in the storage or in any link-entry table.
    Q_INVOKABLE bool isDirty() const;
    Q_INVOKABLE bool isModified() const;
    // The file is not written: opened read-only, or a folder table of it cannot be read.
    Q_INVOKABLE bool isReadonly() const;
    Q_INVOKABLE bool isUtf8() const;
    Q_INVOKABLE bool isVisible() const;
    Q_INVOKABLE QString getDbFile() const;
    Q_INVOKABLE QString toStr() const;
    Q_INVOKABLE QString getDbTitle() const;
    Q_INVOKABLE bool setDbPassword(const QString& sPasswd); // (W)
    Q_INVOKABLE int getCompressLevel() const;
    // The low 8 bits below 10 select deflate at that level; anything else no compression.
    Q_INVOKABLE bool setCompressLevel(int iLevel); // (W)

    // ---- entry tests, counts and listings ----
    Q_INVOKABLE bool entryExists(const QString& sQsfPath) const;
    Q_INVOKABLE bool fileExists(const QString& sQsfPath) const;
    Q_INVOKABLE bool folderExists(const QString& sQsfPath) const;
    // Trashed entries are counted.
    Q_INVOKABLE int getFileCount(const QString& sQsfPath) const;
    Q_INVOKABLE int getFolderCount(const QString& sQsfPath) const;
    Q_INVOKABLE bool hasChild(const QString& sQsfPath, bool bTrash = false) const;
    Q_INVOKABLE bool hasFile(const QString& sQsfPath, bool bTrash = false) const;
    // nInit has no effect.
    Q_INVOKABLE QString getUniqueChildName(const QString& sQsfDir, int nInit = 0) const;
    Q_INVOKABLE QString getChildEntry(const QString& sQsfDir, int nInit = 0) const;
    Q_INVOKABLE QString getUniqueQsfFileName(const QString& sQsfDir, const QString& sName) const;
    // Leaf names in the storage library's order.
    Q_INVOKABLE QStringList listFiles(const QString& sQsfPath, bool bTrash = false) const;
    Q_INVOKABLE QStringList listFolders(const QString& sQsfPath, bool bTrash = false) const;
    Q_INVOKABLE QStringList listEntries(const QString& sQsfPath, bool bTrash = false) const;

    // ---- hints, location, times and sizes ----
    Q_INVOKABLE QString getFileHint(const QString& sQsfFn) const;
    Q_INVOKABLE QString getFolderHint(const QString& sQsfPath) const;
    Q_INVOKABLE QString getEntryHint(const QString& sQsfPath) const;
    // The three are one operation on the file, else the folder; true when the hint changed.
    Q_INVOKABLE bool setFileHint(const QString& sQsfFn, const QString& sHint);     // (W)
    Q_INVOKABLE bool setFolderHint(const QString& sQsfPath, const QString& sHint); // (W)
    Q_INVOKABLE bool setEntryHint(const QString& sQsfPath, const QString& sHint);  // (W)
    Q_INVOKABLE QString getLocationText(const QString& sQsfPath,
                                        const QString& sSeparator = QStringLiteral("/")) const;
    // Local date-times; invalid for a stored 0.
    Q_INVOKABLE QDateTime getCreateTime(const QString& sQsfPath) const;
    Q_INVOKABLE QDateTime getModifyTime(const QString& sQsfPath) const;
    // Whole seconds; true when the stored time changed.
    Q_INVOKABLE bool setCreateTime(const QString& sQsfPath, const QDateTime& t); // (W)
    Q_INVOKABLE bool setModifyTime(const QString& sQsfPath, const QDateTime& t); // (W)
    // iType 0 unpacked, 1 packed, 2 extents; any other -1.
    Q_INVOKABLE double getFileSize(const QString& sQsfFn, int iType = 0) const;

    // ---- creating, exporting, renaming, removing and moving ----
    Q_INVOKABLE bool createFolder(const QString& sQsfPath, bool bIdentify = true); // (W)
    // sDskFn: a path or a CLocalFile. Bytes stored, negative on failure.
    Q_INVOKABLE double createFile(const QString& sQsfFn, const QJSValue& sDskFn, bool bRecycle = true); // (W)
    // UTF-8 with a byte-order mark.
    Q_INVOKABLE double createTextFile(const QString& sQsfFn, const QString& sTxtContent,
                                      bool bRecycle = true); // (W)
    Q_INVOKABLE double exportFile(const QString& sQsfFn, const QJSValue& sDskFn) const;
    Q_INVOKABLE bool renameFile(const QString& sQsfFn, const QString& sNewName); // (W)
    Q_INVOKABLE bool trashEntry(const QString& sQsfPath, bool bCleanUp = true);  // (W)
    Q_INVOKABLE bool deleteEntry(const QString& sQsfPath, bool bCleanUp = true); // (W)
    // The name the restored entry has now.
    Q_INVOKABLE QString undeleteEntry(const QString& sQsfPath, const QString& sQsfName);            // (W)
    Q_INVOKABLE bool moveEntry(const QString& sSrcPath, const QString& sDstPath, int iPosToInsert); // (W)

    // ---- positions, application data, attributes and the peer file ----
    Q_INVOKABLE int getEntryPos(const QString& sQsfPath) const;
    Q_INVOKABLE bool setEntryPos(const QString& sQsfPath, int iPosNew); // (W)
    Q_INVOKABLE int getEntryAppDataCount(const QString& sQsfPath) const;
    // The low 32 bits of the value, nDefVal outside the list.
    Q_INVOKABLE int getEntryAppDataAt(const QString& sQsfPath, int iPos, int nDefVal = -1) const;
    Q_INVOKABLE int getAppDataOfEntryByPos(const QString& sQsfPath, int iPos, int nDefVal = -1) const;
    // Replaces value iPos, or appends nVal when iPos is outside the list.
    Q_INVOKABLE bool setEntryAppDataAt(const QString& sQsfPath, int iPos, double nVal); // (W)
    Q_INVOKABLE bool setAppDataOfEntry(const QString& sQsfPath, int iPos, double nVal); // (W)
    Q_INVOKABLE bool clearEntryAppData(const QString& sQsfPath);                        // (W)
    Q_INVOKABLE uint getEntryAttr(const QString& sQsfPath) const;
    Q_INVOKABLE bool setEntryAttr(const QString& sQsfPath, uint nAttr); // (W)
    Q_INVOKABLE uint getEntryAppAttr(const QString& sQsfPath) const;
    Q_INVOKABLE bool setEntryAppAttr(const QString& sQsfPath, uint nAttr); // (W)
    Q_INVOKABLE QString getPeerFile(const QString& sQsfFn) const;          // (W)

    // ---- traversal, outline browser and content (DbItemScriptableContent.cpp) ----
    // Calls xActOnItem(sPath, iLevel) for every item folder below sQsfPath, depth first,
    // each before its children (with bStartFromItem first for sQsfPath itself at level 0);
    // a returned false or a thrown Error stops the walk (false). Iterative; ends with
    // false once the database is no longer open.
    Q_INVOKABLE bool traverseOutline(const QString& sQsfPath, bool bStartFromItem, const QJSValue& xActOnItem,
                                     bool bTrash = false);
    // The storage path the user confirms in the outline browser; undefined when cancelled.
    Q_INVOKABLE QJSValue browseOutline(const QString& sDescr, const QString& sQsfPath);
    Q_INVOKABLE QString loadText(const QString& sQsfFn, const QString& sDefEncoding = QString()) const;
    Q_INVOKABLE double saveAnsi(const QString& sQsfFn, const QString& sTxt, bool bRecycle = true);
    Q_INVOKABLE double saveUtf8(const QString& sQsfFn, const QString& sTxt, bool bRecycle = true,
                                bool bBOM = true);
    // A new CByteArray of the whole file; undefined for an empty or unreadable file.
    Q_INVOKABLE QJSValue loadBytes(const QString& sQsfFn) const;
    Q_INVOKABLE double saveBytes(const QString& sQsfFn, const QJSValue& xBA, bool bRecycle = true);

    // ---- item ids, links and calendar (DbItemScriptableLinks.cpp) ----
    Q_INVOKABLE int getItemIDByPath(const QString& sQsfPath, bool bAdd = false);
    Q_INVOKABLE QString getPathByItemID(double nItemID) const;
    // "id TAB path" lines in id order joined by CR LF.
    Q_INVOKABLE QString listItemIDs() const;
    Q_INVOKABLE bool makeItemLink(const QString& sQsfPath1, const QString& sQsfPath2);
    Q_INVOKABLE int removeItemLink(const QString& sQsfPath1, const QString& sQsfPath2);
    Q_INVOKABLE QStringList listRelated(const QString& sQsfPath, bool bItemIDs = false,
                                        bool bRecursive = false) const;
    Q_INVOKABLE QStringList listItemLinks(const QString& sQsfPath, bool bItemIDs = false,
                                          bool bRecursive = false) const;
    Q_INVOKABLE bool makeSymLink(const QString& sQsfPath1, const QString& sQsfPath2);
    Q_INVOKABLE int removeSymLink(const QString& sQsfPath1, const QString& sQsfPath2);
    Q_INVOKABLE QString getSymLinkDestination(const QString& sQsfPath, bool bRecursive = false) const;
    Q_INVOKABLE QString getSymLinkTarget(const QString& sQsfPath, bool bRecursive = false) const;
    Q_INVOKABLE QString getCalendarAttr(const QString& sQsfPath) const;
    // Dates are script Dates (any other value is an invalid date).
    Q_INVOKABLE bool linkCalendar(const QString& sQsfPath, const QJSValue& tStart, const QJSValue& tEnd,
                                  int iRepeat = 0, int iReminder = 0);

    // ---- item icons, text style and shortcuts (DbItemScriptableIcons.cpp) ----
    Q_INVOKABLE int getInfoItemIcon(const QString& sQsfPath) const;
    // -1 empties the folder's whole application data.
    Q_INVOKABLE bool setInfoItemIcon(const QString& sQsfPath, int iIcon);
    // {sFontFamily, nFontSize, bBold, bItalic, bUnderline, bStrikeOut, nForeColor,
    // nBackColor}, the parts the item's style leaves unset from the outline's look;
    // undefined when the item has no style.
    Q_INVOKABLE QJSValue getInfoItemTextStyle(const QString& sQsfPath) const;
    Q_INVOKABLE bool isShortcut(const QString& sQsfFn) const;
    Q_INVOKABLE bool setShortcut(const QString& sQsfFn);
    Q_INVOKABLE QString getShortcutLink(const QString& sQsfFn, bool bPercentDecoding = false) const;
    Q_INVOKABLE QString getShortcutFile(const QString& sQsfFn, bool bResolve = false) const;
    // Refuses an empty link and one holding CR, LF or another control character.
    Q_INVOKABLE bool createShortcut(const QString& sQsfFn, const QString& sUri);

    // ---- labels (DbItemScriptableLabels.cpp) ----
    Q_INVOKABLE QStringList listSubLabels(const QString& sLabelPath) const;
    Q_INVOKABLE QStringList listAppliedLabels(const QString& sQsfPath) const;
    Q_INVOKABLE QStringList listLabelledInfoItems(const QString& sLabelPath, bool bInclSubLabels = false,
                                                  bool bItemIDs = false) const;
    Q_INVOKABLE int getLabelItemIcon(const QString& sLabelPath) const;
    Q_INVOKABLE bool setLabelItemIcon(const QString& sLabelPath, int iIcon);
    Q_INVOKABLE bool labelInfoItem(const QString& sLabelPath, const QString& sQsfPath);
    Q_INVOKABLE bool unlabelInfoItem(const QString& sLabelPath, const QString& sQsfPath);
    Q_INVOKABLE bool labelExists(const QString& sLabelPath) const;
    Q_INVOKABLE int posOfLabel(const QString& sLabelPath) const;
    // The label's name; "" for a missing parent or a name the label-name rule would change.
    Q_INVOKABLE QString createLabel(const QString& sPath, const QString& sName, int iPos);
    Q_INVOKABLE QString newLabel(const QString& sPath, const QString& sName, int iPos);
    Q_INVOKABLE bool deleteLabel(const QString& sLabelPath);
    Q_INVOKABLE QString moveLabel(const QString& sLabelToMove, const QString& sDst, int iPos);
    // 1 renamed, 2 same name, -997 invalid name, -998 no such label, -999 taken.
    Q_INVOKABLE int renameLabel(const QString& sLabelPath, const QString& sNewName);

    // ---- relative paths, bookmarks and hyperlinks (DbItemScriptableRelaPaths.cpp) ----
    Q_INVOKABLE QString listRelativePaths(const QString& sTag = QString()) const;
    Q_INVOKABLE QString getRelativePathByName(const QString& sKey) const;
    Q_INVOKABLE bool setRelativePath(const QString& sKey, const QString& sVal,
                                     const QString& sRem = QString());
    Q_INVOKABLE QString applyRelativePath(const QString& sPath) const;
    Q_INVOKABLE QString evalRelativePath(const QString& sPath) const;
    Q_INVOKABLE QString makeFileLinkWithRelativePath(const QString& sPath) const;
    Q_INVOKABLE QString listBookmarks() const;
    Q_INVOKABLE QString getBookmarkByID(double nBmID) const;
    Q_INVOKABLE QJSValue parseKvxHyperlink(const QString& sUri) const;
    Q_INVOKABLE QString makeHyperlinkOfQsfEntry(const QString& sDbPath, const QString& sQsfPath,
                                                const QString& sQsfName, const QString& sItemText, bool bRO);
    Q_INVOKABLE QString makeHyperlinkOfLabelItem(const QString& sDbPath, const QString& sLabelPath, bool bRO);

    // ---- documents and threads (DbItemScriptableDocs.cpp) ----
    Q_INVOKABLE QString getDefNoteFn(const QString& sQsfPath, bool bRTF = true) const;
    Q_INVOKABLE QString detectPreferredFile(const QString& sQsfPath, const QString& sExts = QString()) const;
    Q_INVOKABLE QString parseFile(const QString& sQsfPath, const QString& sQsfName,
                                  bool bEntryInfo = false) const;
    Q_INVOKABLE QStringList cssLinksForDoc(const QString& sQsfFn) const;
    Q_INVOKABLE QString cssTextForDoc(const QString& sQsfFn) const;
    Q_INVOKABLE QStringList listThreads(bool bInclAliases = true) const;
    Q_INVOKABLE QStringList listThreadsByInfoItem(const QString& sQsfPath, bool bOrphan,
                                                  bool bInclAliases = true) const;
    Q_INVOKABLE QStringList listInfoItemsByThread(const QString& sNames) const;

    // The open database of the bound path, or null (looked up on every call).
    _CDbItem* _boundDb() const;
    // The same when its storage is writable (read-only lock or library read-only: null).
    _CDbItem* _writableDb() const;
    // Binds by path, opening the file when needed; isOpen() afterwards.
    bool _open(const QString& sPath, bool bRO);
    // Binds by position (negative: the current tab's database); true when bound.
    bool _open(int iDbPos);

private:
    QString m_sDbFile; // the bound path; empty = unbound
};
