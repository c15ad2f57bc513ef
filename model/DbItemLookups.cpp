// Entry lookups of the database object: handles, listings, sorting, hints, times, sizes,
// positions, application data and questions about an item's files.
#include "model/DbItem.h"

#include "core/LocalFile.h"
#include "model/DbLayout.h"
#include "model/DbProgress_p.h"
#include "model/QsfCall_p.h"
#include "model/UserAbort.h"
#include "settings/AppSettings.h"

#include <algorithm>
#include <functional>

namespace {
// One entry as the library reports it, before decoding.
struct _CRawEntry
{
    // Name and hint stay in the storage's encoding until appendDecoded turns them into strings, so
    // entries filtered out there cost no decoding.
    QByteArray xName;
    QByteArray xHint;
    quint64 nAttr;
};
struct _CEnumData
{
    // Not owned: points at the caller's vector, which has to outlive the enumeration call.
    std::vector<_CRawEntry>* pvEntries;
};

// Callback handed to the library for each entry; pUser carries the _CEnumData. The bytes are
// copied into the entry, and a null name or hint becomes an empty one.
bool enumEntry(const char* pszName, const char* pszHint, int64_t nAttr, void* pUser)
{
    auto* p = static_cast<_CEnumData*>(pUser);
    p->pvEntries->push_back(
        {QByteArray(pszName ? pszName : ""), QByteArray(pszHint ? pszHint : ""), quint64(nAttr)});
    return true;
}

} // namespace

// Null when the library lacks the function or no storage is open. With bCreate false this is a
// plain lookup, as getEntry and the size getters use it.
_CDbEntry _CDbItem::getFile(const QString& sPath, bool bCreate) const
{
    auto fn = QSF_FN(get_file);
    if (!fn || !m_hStg)
        return nullptr;
    const QByteArray x = encodeQsfPath(sPath);
    return _CDbEntry(fn(m_hStg, x.constData(), bCreate));
}

// Lookup only: the library gets false as its last argument, where the overload with bEnsureId
// passes true.
_CDbEntry _CDbItem::getFolder(const QString& sPath) const
{
    if (sPath.isEmpty() || !m_hStg)
        return nullptr;
    auto fn = QSF_FN(get_folder);
    const QByteArray x = encodeQsfPath(sPath);
    return _CDbEntry(fn ? fn(m_hStg, x.constData(), false) : nullptr);
}

// Passing a second argument selects this overload whatever its value: get_folder receives true
// even for bEnsureId == false, and the flag decides only about the id. On a read-only database the
// result is null even for a folder that exists; use the const overload there.
_CDbEntry _CDbItem::getFolder(const QString& sPath, bool bEnsureId)
{
    if (sPath.isEmpty() || !m_hStg || isReadonly())
        return nullptr;
    auto fn = QSF_FN(get_folder);
    const QByteArray x = encodeQsfPath(sPath);
    qsf5_entry* h = fn ? fn(m_hStg, x.constData(), true) : nullptr;
    if (h && bEnsureId && itemIds().idOfQsfPath(sPath) < 0 && !isReadonly())
        itemIds().ensureIdOfQsfPath(sPath);
    return _CDbEntry(h);
}

// A file wins over a folder of the same name. The methods that take a path and serve both kinds
// rely on this order.
_CDbEntry _CDbItem::getEntry(const QString& sPath) const
{
    const _CDbEntry h = getFile(sPath, false);
    return h ? h : getFolder(sPath);
}

QString _CDbItem::getName(_CDbEntry hEntry) const
{
    auto fn = QSF_FN(get_name);
    return (fn && hEntry) ? decodeQsfName(fn(hEntry.storageHandle())) : QString();
}

// Appends to v and leaves it as it was when the library lacks the enumeration.
static void listRaw(const _CDbItem& xDb, qsf5_storage* hStg, const QByteArray& xFolder, bool bFolders,
                    std::vector<_CRawEntry>& v)
{
    Q_UNUSED(xDb);
    _CEnumData xData{&v};
    if (bFolders) {
        if (auto fn = QSF_FN(enum_folders))
            fn(hStg, xFolder.constData(), enumEntry, &xData);
    } else if (auto fn = QSF_FN(enum_files)) {
        fn(hStg, xFolder.constData(), enumEntry, &xData);
    }
}

// The folder of a handle listed by the handle; false when the library cannot.
static bool listRawIn(qsf5_storage* hStg, qsf5_entry* hFolder, bool bFolders, std::vector<_CRawEntry>& v)
{
    auto fn = bFolders ? QSF_FN(enum_folders_in) : QSF_FN(enum_files_in);
    if (!fn || !hFolder)
        return false;
    _CEnumData xData{&v};
    fn(hStg, hFolder, enumEntry, &xData);
    return true;
}

// Shared last step of the listings: drops trashed entries unless asked for, decodes the rest and
// tags them with nType, 0 for files and 1 for folders. It appends to vOut, so results of several
// calls can be gathered in one vector.
static void appendDecoded(const _CDbItem& xDb, const std::vector<_CRawEntry>& vRaw, quint8 nType,
                          std::vector<_CQsfEntryEx>& vOut, bool bInclTrashed)
{
    for (const _CRawEntry& x : vRaw) {
        if ((x.nAttr & _CDbLayout::nTrashedBit) && !bInclTrashed)
            continue;
        vOut.push_back(
            {nType, xDb.decodeQsfName(x.xName.constData()), xDb.decodeQsfName(x.xHint.constData()), x.nAttr});
    }
}

void _CDbItem::listFiles(const QString& sFolder, std::vector<_CQsfEntryEx>& vEntries, bool bInclTrashed) const
{
    if (!m_hStg)
        return;
    std::vector<_CRawEntry> v;
    listRaw(*this, m_hStg, encodeQsfPath(sFolder), false, v);
    appendDecoded(*this, v, 0, vEntries, bInclTrashed);
}

void _CDbItem::listFolders(const QString& sFolder, std::vector<_CQsfEntryEx>& vEntries,
                           bool bInclTrashed) const
{
    if (!m_hStg)
        return;
    std::vector<_CRawEntry> v;
    listRaw(*this, m_hStg, encodeQsfPath(sFolder), true, v);
    appendDecoded(*this, v, 1, vEntries, bInclTrashed);
}

// The handle saves the library the walk down the path. sFolder must name the same folder, as it is
// used when listing by handle is not possible.
void _CDbItem::listFolders(_CDbEntry hFolder, const QString& sFolder, std::vector<_CQsfEntryEx>& vEntries,
                           bool bInclTrashed) const
{
    if (!m_hStg)
        return;
    std::vector<_CRawEntry> v;
    // listRawIn returns false only before it has enumerated anything, so the second listing cannot
    // add entries twice.
    if (!listRawIn(m_hStg, hFolder.storageHandle(), true, v))
        listRaw(*this, m_hStg, encodeQsfPath(sFolder), true, v);
    appendDecoded(*this, v, 1, vEntries, bInclTrashed);
}

// hParent with sName and sPath must lead to the same folder, since it depends on the name and the
// library which of them is used.
_CDbEntry _CDbItem::getSubFolder(_CDbEntry hParent, const QString& sName, const QString& sPath) const
{
    // A name the path walk would read otherwise ("", ".", "..", "a/b") goes by the path.
    const bool bPlain = !sName.isEmpty() && sName != QLatin1String(".") && sName != QLatin1String("..") &&
                        !sName.contains(QLatin1Char('/')) && !sName.contains(QLatin1Char('\\'));
    auto fn = QSF_FN(get_subfolder);
    if (!bPlain || !fn || !hParent || !m_hStg)
        return getFolder(sPath);
    return _CDbEntry(fn(m_hStg, hParent.storageHandle(), encodeQsfPath(sName).constData()));
}

void _CDbItem::holdTableCopy(bool bHold) const
{
    if (auto fn = QSF_FN(hold_table_copy); fn && m_hStg)
        fn(m_hStg, bHold);
}

// Rebuilds the path from the names the storage reports, level by level. If "/a/b" is a folder
// whose levels are reported as "A" and "B", the result is "/A/B/". When a level cannot be
// resolved, sPath comes back unchanged, never a half-converted path.
QString _CDbItem::storedPathOf(const QString& sPath) const
{
    if (sPath.contains(QLatin1Char('\\')))
        return sPath;
    // Asked once for the whole path: it decides whether the last name is looked up as a file or a
    // folder, and whether the result ends with a slash.
    const bool bFolder = isFolder(sPath);
    const QStringList vNames = sPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString sOut = QStringLiteral("/");
    _CDbEntry hFolder = getFolder(sOut);
    for (int i = 0; i < vNames.size(); ++i) {
        const QString& sName = vNames.at(i);
        if (sName == QLatin1String(".") || sName == QLatin1String(".."))
            return sPath;
        const QString sNext = sOut + sName;
        // Only the last name can be a file; the levels above are folders, each found from the
        // handle of the one before. sNext joins the names already converted with the one still as
        // given.
        const _CDbEntry h =
            i + 1 == vNames.size() && !bFolder ? getFile(sNext, false) : getSubFolder(hFolder, sName, sNext);
        const QString sStored = getName(h);
        if (sStored.isEmpty())
            return sPath;
        sOut += sStored;
        if (i + 1 < vNames.size() || bFolder)
            sOut += QLatin1Char('/');
        hFolder = h;
    }
    return sOut;
}

// Files come first, then folders; both calls append, so entries already in vEntries stay.
void _CDbItem::listEntries(const QString& sFolder, std::vector<_CQsfEntryEx>& vEntries,
                           bool bInclTrashed) const
{
    listFiles(sFolder, vEntries, bInclTrashed);
    listFolders(sFolder, vEntries, bInclTrashed);
}

// Returns false when the user aborts; vOut then still receives what was collected up to that
// point. Each folder is followed by its own files and then by its sub-folders. Folder paths end
// with a slash and file paths do not, which tells them apart in the flat list. sFolder itself is
// not listed.
bool _CDbItem::listEntriesRecursively(const QString& sFolder, bool bWithFiles, bool bInclTrashed,
                                      QStringList& vOut) const
{
    _CDbProgress xProgress(QStringLiteral("List qsf entries"), 0);
    QStringList v;
    bool bDone = true;
    // Files of one folder, then each sub-folder depth first.
    std::function<void(const QString&)> fnFiles = [&](const QString& sDir) {
        if (!bWithFiles)
            return;
        std::vector<_CQsfEntryEx> vFiles;
        listFiles(sDir, vFiles, bInclTrashed);
        for (const _CQsfEntryEx& x : vFiles) {
            // The exception leaves all levels of the recursion at once; it is caught below, in
            // this same method.
            if (!xProgress.step(x.sName, true))
                throw _CUserAbort();
            v << _CLocalFile::concatenate(sDir, x.sName);
        }
    };
    std::function<void(const QString&)> fnFolders = [&](const QString& sDir) {
        std::vector<_CQsfEntryEx> vSubs;
        listFolders(sDir, vSubs, bInclTrashed);
        for (const _CQsfEntryEx& x : vSubs) {
            const QString sSub = _CLocalFile::concatenate(sDir, x.sName) + QLatin1Char('/');
            if (!xProgress.step(sSub, true))
                throw _CUserAbort();
            v << sSub;
            fnFiles(sSub);
            fnFolders(sSub);
        }
    };
    try {
        fnFiles(sFolder);
        fnFolders(sFolder);
    } catch (const _CUserAbort& x) {
        qWarning() << x.what();
        bDone = false;
    }
    // Assigned after both outcomes, so earlier contents of vOut are replaced even on an abort.
    vOut = v;
    return bDone;
}

namespace {
// The newest time among the folder itself and the files directly in it, trashed ones left out. A
// folder of time 100 with files of 90 and 250 sorts as 250. Sub-folders do not count, and what
// cannot be read counts as 0.
quint64 itemTimeForSorting(const _CDbItem& xDb, const QString& sFolder)
{
    auto fnTime = QSF_FN(get_modify_time);
    quint64 t = 0;
    if (qsf5_entry* h = xDb.getFolder(sFolder).storageHandle())
        t = fnTime ? quint64(fnTime(h)) : 0;
    std::vector<_CQsfEntryEx> v;
    xDb.listFiles(sFolder, v, false);
    for (const _CQsfEntryEx& x : v) {
        qsf5_entry* h = xDb.getFile(_CLocalFile::concatenate(sFolder, x.sName), false).storageHandle();
        if (!h)
            continue;
        const quint64 tf = fnTime ? quint64(fnTime(h)) : 0;
        t = qMax(t, tf);
    }
    return t;
}
} // namespace

// Sorts the sub-folders of sFolder, trashed ones included, and stores the new order by moving the
// entries. With bRecursive the levels below are sorted first. Files are not touched.
void _CDbItem::sortChildren(const QString& sFolder, _TSortFolderBy nBy, Qt::SortOrder nOrder,
                            Qt::CaseSensitivity nCase, bool bRecursive)
{
    std::vector<_CQsfEntryEx> vSubs;
    listFolders(sFolder, vSubs, true);
    QStringList vPaths;
    for (const _CQsfEntryEx& x : vSubs)
        vPaths << _CLocalFile::concatenate(sFolder, x.sName);
    if (bRecursive)
        for (const QString& s : vPaths)
            sortChildren(s, nBy, nOrder, nCase, true);

    // Keys once per child; a child that names no folder never sorts before another.
    struct _CKey
    {
        QString sPath;
        bool bValid;
        // Filled only for SortByTime; otherwise it stays 0 and xTitle is the key.
        quint64 t;
        QByteArray xTitle;
    };
    std::vector<_CKey> vKeys;
    for (const QString& s : vPaths) {
        _CKey k{s, getFolder(s) != nullptr, 0, QByteArray()};
        if (k.bValid) {
            if (nBy == SortByTime) {
                k.t = itemTimeForSorting(*this, s);
            } else {
                QString sHint = getHint(s);
                // Upper case on both sides makes the comparison ignore case; the stored hint is
                // not changed.
                if (nCase == Qt::CaseInsensitive)
                    sHint = sHint.toUpper();
                // Titles are compared as bytes of the local encoding, so the order follows byte
                // values and not the sorting rules of a language.
                k.xTitle = sHint.toLocal8Bit();
            }
        }
        vKeys.push_back(k);
    }
    // The comparisons are strict in both directions, as std::sort needs: equal keys yield false
    // either way round. Descending order swaps the comparison instead of negating it, since a
    // negation would be true for equal keys. Children with equal keys may change places, because
    // std::sort is not stable.
    auto fnLess = [&](const _CKey& a, const _CKey& b) {
        if (!a.bValid || !b.bValid)
            return false;
        if (nBy == SortByTime)
            return nOrder == Qt::AscendingOrder ? a.t < b.t : a.t > b.t;
        if (nBy == SortByTitle) {
            const int n = qstrcmp(a.xTitle, b.xTitle);
            return nOrder == Qt::AscendingOrder ? n < 0 : n > 0;
        }
        return false;
    };
    std::sort(vKeys.begin(), vKeys.end(), fnLess);
    if (!getFolder(sFolder))
        return;
    // Each child is moved to the front, so the last one moved ends up first. For the sorted keys
    // A, B, C the moves are C, B, A, which leaves A, B, C. A forward loop would store the reverse
    // order.
    for (auto it = vKeys.rbegin(); it != vKeys.rend(); ++it)
        (void)moveEntry(it->sPath + QLatin1Char('/'), sFolder, 0);
}

namespace {
// A name the path walk takes as it is (one name, not blanks alone), which also ends no C
// string early: a zero would cut every longer path there.
bool isWholeName(const QChar* p, int n)
{
    bool bBlank = true;
    for (int i = 0; i < n; ++i) {
        const ushort c = p[i].unicode();
        if (c == '\\' || c == 0)
            return false;
        // Everything up to the space character counts as blank, tabs and other control characters
        // too; one character above it makes the name usable.
        if (c > 32)
            bBlank = false;
    }
    // Only "." and ".." are refused; a name such as "..." or ".a" is an ordinary one.
    const bool bDots = (n == 1 && p[0] == QLatin1Char('.')) ||
                       (n == 2 && p[0] == QLatin1Char('.') && p[1] == QLatin1Char('.'));
    return !bBlank && !bDots;
}

// The names of a path between its slashes (empty ones left out), each as a start and a length.
template <class F> void forEachName(const QChar* p, int n, F&& fn)
{
    // For "/a//bc/" fn gets "a" with length 1 and "bc" with length 2; the doubled slash and the
    // outer ones yield nothing. The pointers lead into the caller's string, and the names are not
    // zero-terminated.
    for (int i = 0; i < n;) {
        int j = i;
        while (j < n && p[j] != QLatin1Char('/'))
            ++j;
        if (j > i)
            fn(p + i, j - i);
        i = j + 1;
    }
}

// Decides whether a hint can be appended byte for byte or has to go through decodeQsfName.
bool isAscii(const char* psz)
{
    for (; *psz; ++psz) {
        if (static_cast<unsigned char>(*psz) >= 0x80)
            return false;
    }
    return true;
}
} // namespace

namespace {
// getLocationText of sPath's names from iFrom on, appended to sOut, each found from its
// parent's handle; false (nothing appended) where a name needs the path walk (".", "..", a
// backslash, blanks alone) or the library cannot.
bool locationTextDown(const _CDbItem& xDb, const QString& sPath, int iFrom, const QString& sSep,
                      QString& sOut)
{
    auto fnSub = QSF_FN(get_subfolder);
    auto fnFile = QSF_FN(get_file_in);
    auto fnHint = QSF_FN(get_hint);
    if (!fnSub || !fnFile || !fnHint || !xDb.storageHandle())
        return false;
    const QChar* p = sPath.constData() + iFrom;
    const int n = sPath.size() - iFrom;
    // All names are checked before the first is looked up, so that a refusal leaves sOut untouched
    // and the caller can start over with the path walk.
    bool bWhole = true;
    forEachName(p, n, [&](const QChar* pName, int nName) { bWhole = bWhole && isWholeName(pName, nName); });
    if (!bWhole)
        return false;
    // What the path of each ancestor names (a file of that name first, as getEntry looks),
    // found from its parent's handle, one level after another. Names and titles of plain
    // letters are copied as they are, without a string of their own for each level.
    qsf5_entry* hFolder = xDb.getFolder(_CDbLayout::sDataRoot).storageHandle();
    QByteArray xName;
    bool bFirst = true;
    forEachName(p, n, [&](const QChar* pName, int nName) {
        // The separator is written before it is known whether the level has a title. A missing
        // level thus keeps its place as an empty text, as in the joined list of the path walk.
        if (!bFirst)
            sOut += sSep;
        bFirst = false;
        // Once a folder is missing, nothing below it can be found, so the remaining names add only
        // their separators.
        if (!hFolder)
            return;
        // Plain names are narrowed into the one reused buffer. The copy stops at the first
        // character from 0x80 up, and the whole name is then encoded anew, so the partly filled
        // buffer is never passed on.
        bool bAscii = true;
        xName.resize(nName);
        char* pOut = xName.data();
        for (int i = 0; i < nName && bAscii; ++i) {
            bAscii = pName[i].unicode() < 0x80;
            pOut[i] = char(pName[i].unicode());
        }
        if (!bAscii)
            xName = xDb.encodeQsfPath(QString(pName, nName));
        // Both kinds are looked up: the file, if there is one, gives the title, while the way down
        // needs the folder.
        qsf5_entry* hSub = fnSub(xDb.storageHandle(), hFolder, xName.constData());
        qsf5_entry* hEntry = fnFile(xDb.storageHandle(), hFolder, xName.constData());
        if (!hEntry)
            hEntry = hSub;
        // The descent goes on through the folder even where a file of the same name supplied the
        // title.
        hFolder = hSub;
        if (!hEntry)
            return; // no entry: no title
        // An entry without a title shows as dots, while a missing entry shows as nothing. The path
        // walk gets the same from getHint with a default.
        const char* pszHint = fnHint(hEntry);
        if (!pszHint || !*pszHint)
            sOut += QLatin1String("....");
        else if (isAscii(pszHint))
            sOut += QLatin1String(pszHint);
        else
            sOut += xDb.decodeQsfName(pszHint);
    });
    return true;
}
} // namespace

QString _CDbItem::getLocationText(const QString& sPath, const QString& sSep) const
{
    // Down from the top through the handles, from a path below the data root whose names
    // are taken as they are: each ancestor's path looked up from the top would cost the
    // square of the depth, on every refresh of the window's title.
    const QString& sRoot = _CDbLayout::sDataRoot;
    QString sOut;
    if (sPath.startsWith(sRoot) && locationTextDown(*this, sPath, sRoot.size(), sSep, sOut))
        return sOut;
    // The path walk: takes the ancestors from the longest path to the shortest. For "a/b/c" it
    // asks for a/b/c, a/b and a, and prepending the titles puts them back in order from the top
    // down.
    QStringList vParts =
        _CLocalFile::relativePath(_CLocalFile::qualifyFilePath(sPath, QLatin1Char('/')), sRoot)
            .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList vTitles;
    while (!vParts.isEmpty()) {
        const QString sFolder =
            _CLocalFile::concatenate(_CDbLayout::sDataRoot, vParts.join(QLatin1Char('/')));
        vTitles.prepend(getHint(sFolder, QStringLiteral("....")));
        vParts.removeLast();
    }
    return vTitles.join(sSep);
}

QString _CDbItem::getHint(_CDbEntry hEntry) const
{
    auto fn = QSF_FN(get_hint);
    return (fn && hEntry) ? decodeQsfName(fn(hEntry.storageHandle())) : QString();
}

QString _CDbItem::getHint(const QString& sPath) const
{
    return getHint(getEntry(sPath));
}

// sDefault stands in only for an existing entry with an empty hint; without an entry the result is
// empty. getLocationText depends on this difference.
QString _CDbItem::getHint(const QString& sPath, const QString& sDefault) const
{
    const _CDbEntry h = getEntry(sPath);
    if (!h)
        return QString();
    const QString s = getHint(h);
    return s.isEmpty() ? sDefault : s;
}

// Writes the hint only. The overload taking a path also queues the entry for the index, so callers
// working with handles have to do that themselves where it matters.
bool _CDbItem::setHint(_CDbEntry hEntry, const QString& sHint)
{
    auto fn = QSF_FN(set_hint);
    if (!fn || !hEntry)
        return false;
    const QByteArray x = encodeQsfPath(sHint);
    return fn(hEntry.storageHandle(), x.constData());
}

bool _CDbItem::setHint(const QString& sPath, const QString& sHint)
{
    const _CDbEntry h = getEntry(sPath);
    if (!h || !setHint(h, sHint))
        return false;
    // A folder is queued with a trailing slash and a file without one, the same convention as in
    // listEntriesRecursively.
    pushToAutoIndex(isFile(sPath) ? sPath : _CLocalFile::ensureTrailingSlash(sPath));
    return true;
}

// Missing entries and negative times both come out as 0. The handle overload does not clamp, and
// it gives -1 for a null handle.
qint64 _CDbItem::getModifyTime(const QString& sPath) const
{
    auto fn = QSF_FN(get_modify_time);
    qsf5_entry* h = getEntry(sPath).storageHandle();
    return (fn && h) ? qMax<qint64>(0, fn(h)) : 0;
}

qint64 _CDbItem::getCreateTime(const QString& sPath) const
{
    auto fn = QSF_FN(get_create_time);
    qsf5_entry* h = getEntry(sPath).storageHandle();
    return (fn && h) ? qMax<qint64>(0, fn(h)) : 0;
}

// -1 means that no such file was found or the library cannot tell, which keeps it apart from an
// empty file of size 0.
qint64 _CDbItem::getFileSize(const QString& sPath) const
{
    auto fn = QSF_FN(get_file_size);
    qsf5_entry* h = getFile(sPath, false).storageHandle();
    return (fn && h) ? fn(h) : -1;
}

qint64 _CDbItem::getPackSize(const QString& sPath) const
{
    auto fn = QSF_FN(get_pack_size);
    qsf5_entry* h = getFile(sPath, false).storageHandle();
    return (fn && h) ? fn(h) : -1;
}

qint64 _CDbItem::getExtentSize(const QString& sPath) const
{
    auto fn = QSF_FN(get_extent_size);
    qsf5_entry* h = getFile(sPath, false).storageHandle();
    return (fn && h) ? fn(h) : -1;
}

qint64 _CDbItem::getFileCount(const QString& sFolder) const
{
    auto fn = QSF_FN(get_file_count);
    qsf5_entry* h = getFolder(sFolder).storageHandle();
    return (fn && h) ? fn(h) : -1;
}

qint64 _CDbItem::getFolderCount(const QString& sFolder) const
{
    auto fn = QSF_FN(get_folder_count);
    qsf5_entry* h = getFolder(sFolder).storageHandle();
    return (fn && h) ? fn(h) : -1;
}

// One failed count spoils the sum: 5 files and a folder count of -1 must give -1, not 4.
qint64 _CDbItem::getEntryCount(const QString& sFolder) const
{
    const qint64 a = getFileCount(sFolder);
    const qint64 b = getFolderCount(sFolder);
    return (a < 0 || b < 0) ? -1 : a + b;
}

int _CDbItem::getPosition(const QString& sPath) const
{
    auto fn = QSF_FN(get_position);
    qsf5_entry* h = getEntry(sPath).storageHandle();
    return (fn && h) ? int(fn(h)) : -1;
}

// nDefault is handed to the library; when the function itself is absent the result is -1, not
// nDefault.
qint64 _CDbItem::getStatInfo(const QString& sKey, qint64 nDefault) const
{
    auto fn = QSF_FN(get_storage_stat);
    if (!fn)
        return -1;
    const QByteArray x = sKey.toLatin1();
    return fn(m_hStg, x.constData(), nDefault);
}

// Looks at the entry's own bit only, so an entry below a trashed folder is not reported by this
// alone. An empty path or a missing entry gives false.
bool _CDbItem::isTrashed(const QString& sPath) const
{
    const _CDbEntry h = sPath.isEmpty() ? nullptr : getEntry(sPath);
    return (getAttr(h) & _CDbLayout::nTrashedBit) != 0;
}

// 0 stands both for no attributes and for no entry; check the handle first where that matters.
quint64 _CDbItem::getAttr(_CDbEntry hEntry) const
{
    auto fn = QSF_FN(get_attr);
    return (fn && hEntry) ? quint64(fn(hEntry.storageHandle())) : 0;
}

quint64 _CDbItem::getAppAttr(_CDbEntry hEntry) const
{
    auto fn = QSF_FN(get_appattr);
    return (fn && hEntry) ? quint64(fn(hEntry.storageHandle())) : 0;
}

// nAttr goes to the library as given, and nothing is merged here. To change a single bit, start
// from the value of getAttr.
bool _CDbItem::setAttr(_CDbEntry hEntry, quint64 nAttr)
{
    auto fn = QSF_FN(set_attr);
    return fn && hEntry && fn(hEntry.storageHandle(), nAttr);
}

bool _CDbItem::setAppAttr(_CDbEntry hEntry, quint64 nAttr)
{
    auto fn = QSF_FN(set_appattr);
    return fn && hEntry && fn(hEntry.storageHandle(), nAttr);
}

long _CDbItem::getPosition(_CDbEntry hEntry) const
{
    auto fn = QSF_FN(get_position);
    return (fn && hEntry) ? fn(hEntry.storageHandle()) : -1;
}

long _CDbItem::setPosition(_CDbEntry hEntry, long nPos)
{
    auto fn = QSF_FN(set_position);
    return (fn && hEntry) ? fn(hEntry.storageHandle(), nPos) : -1;
}

qint64 _CDbItem::getFileCount(_CDbEntry hFolder) const
{
    auto fn = QSF_FN(get_file_count);
    return (fn && hFolder) ? fn(hFolder.storageHandle()) : -1;
}

qint64 _CDbItem::getFolderCount(_CDbEntry hFolder) const
{
    auto fn = QSF_FN(get_folder_count);
    return (fn && hFolder) ? fn(hFolder.storageHandle()) : -1;
}

qint64 _CDbItem::getFileSize(_CDbEntry hFile) const
{
    auto fn = QSF_FN(get_file_size);
    return (fn && hFile) ? fn(hFile.storageHandle()) : -1;
}

qint64 _CDbItem::getPackSize(_CDbEntry hFile) const
{
    auto fn = QSF_FN(get_pack_size);
    return (fn && hFile) ? fn(hFile.storageHandle()) : -1;
}

// Two different failures: 0 when the library lacks the function, -1 for a null handle. The time
// itself is returned unclamped.
qint64 _CDbItem::getModifyTime(_CDbEntry hEntry) const
{
    auto fn = QSF_FN(get_modify_time);
    if (!fn)
        return 0;
    return hEntry ? fn(hEntry.storageHandle()) : -1;
}

bool _CDbItem::setCreateTime(_CDbEntry hEntry, qint64 nSecs)
{
    auto fn = QSF_FN(set_create_time);
    return fn && hEntry && fn(hEntry.storageHandle(), nSecs);
}

bool _CDbItem::setModifyTime(_CDbEntry hEntry, qint64 nSecs)
{
    auto fn = QSF_FN(set_modify_time);
    return fn && hEntry && fn(hEntry.storageHandle(), nSecs);
}

// Returns the number of values, or a negative number on failure, in which case vData keeps its old
// contents. An entry without data gives 0 and an empty vData.
int _CDbItem::getAppData(_CDbEntry hEntry, std::vector<qint64>& vData) const
{
    auto fnCount = QSF_FN(get_appdata_count);
    auto fnGet = QSF_FN(get_appdata);
    if (!hEntry || !fnCount || !fnGet)
        return -1;
    const long long n = fnCount(hEntry.storageHandle());
    if (n < 0)
        return int(n);
    std::vector<long long> v(size_t(n), 0);
    if (n > 0)
        fnGet(hEntry.storageHandle(), v.data(), n);
    vData.assign(v.begin(), v.end());
    return int(n);
}

qint64 _CDbItem::getAppDataAt(_CDbEntry hEntry, qint64 nIndex, qint64 nDefault) const
{
    std::vector<qint64> v;
    const int n = getAppData(hEntry, v);
    // A failed read returns a negative n, so every index is then out of range and the default is
    // returned.
    if (nIndex < 0 || nIndex >= n)
        return nDefault;
    return v[size_t(nIndex)];
}

// Reads the whole list, changes one value and writes the whole list back. An index outside the
// list appends at the end and not at nIndex: for {10, 20}, index 5 and value 7 the result is {10,
// 20, 7}, with 7 at index 2.
bool _CDbItem::setAppDataAt(_CDbEntry hEntry, qint64 nIndex, qint64 nValue)
{
    auto fnSet = QSF_FN(set_appdata);
    if (!hEntry || !fnSet)
        return false;
    std::vector<qint64> v;
    (void)getAppData(hEntry, v);
    if (nIndex >= 0 && nIndex < qint64(v.size()))
        v[size_t(nIndex)] = nValue;
    else
        v.push_back(nValue);
    std::vector<long long> x(v.begin(), v.end());
    return fnSet(hEntry.storageHandle(), x.data(), (long long)x.size());
}

// Writes a list of length zero, which is why no data pointer is needed.
bool _CDbItem::clearAppData(_CDbEntry hEntry)
{
    auto fnSet = QSF_FN(set_appdata);
    return hEntry && fnSet && fnSet(hEntry.storageHandle(), nullptr, 0);
}

// Every file that is not a default note counts as an attachment.
bool _CDbItem::hasAttachment(const QString& sFolder, bool bInclTrashed) const
{
    std::vector<_CQsfEntryEx> v;
    listFiles(sFolder, v, bInclTrashed);
    return std::any_of(v.begin(), v.end(), [](const _CQsfEntryEx& x) { return !isDefNoteFn(x.sName, true); });
}

// sFolder serves only as the fallback when the files cannot be listed through the handle; it must
// name the same folder.
bool _CDbItem::hasAttachment(_CDbEntry hFolder, const QString& sFolder, bool bInclTrashed) const
{
    std::vector<_CRawEntry> vRaw;
    if (!m_hStg || !listRawIn(m_hStg, hFolder.storageHandle(), false, vRaw))
        return hasAttachment(sFolder, bInclTrashed);
    std::vector<_CQsfEntryEx> v;
    appendDecoded(*this, vRaw, 0, v, bInclTrashed);
    return std::any_of(v.begin(), v.end(), [](const _CQsfEntryEx& x) { return !isDefNoteFn(x.sName, true); });
}

bool _CDbItem::hasDefNote(const QString& sFolder, bool bInclTrashed) const
{
    std::vector<_CQsfEntryEx> v;
    listFiles(sFolder, v, bInclTrashed);
    return std::any_of(v.begin(), v.end(), [](const _CQsfEntryEx& x) { return isDefNoteFn(x.sName, true); });
}

// Returns the bare name, not a path, of the first match in the order in which the library lists
// the files. Trashed notes are skipped.
QString _CDbItem::getDefNoteFn(const QString& sFolder, bool bAllowRtf) const
{
    std::vector<_CQsfEntryEx> v;
    listFiles(sFolder, v, false);
    for (const _CQsfEntryEx& x : v)
        if (isDefNoteFn(x.sName, bAllowRtf))
            return x.sName;
    return QString();
}

// Runs one enumeration (files or folders) until it meets an entry that counts.
static bool detectChild(decltype(&::enum_files) fn, qsf5_storage* hStg, const QByteArray& xPath,
                        bool bInclTrashed)
{
    if (!fn || !hStg)
        return false;
    // The flag goes in and bFound comes out through the same struct; it starts false, so an empty
    // folder gives false.
    _CQsfDb::_CDetectChild x{bInclTrashed, false};
    fn(hStg, xPath.constData(), _CQsfDb::func_callbackDetectChild, &x);
    return x.bFound;
}

// The same through the folder's handle; false when the library cannot.
static bool detectChildIn(decltype(&::enum_files_in) fn, qsf5_storage* hStg, qsf5_entry* hFolder,
                          bool bInclTrashed, bool& bFound)
{
    // The return value tells whether the enumeration ran, and bFound holds the answer. Keeping
    // them apart lets callers fall back to the path only when the handle could not be used, not
    // when the folder is empty.
    if (!fn || !hFolder || !hStg)
        return false;
    _CQsfDb::_CDetectChild x{bInclTrashed, false};
    fn(hStg, hFolder, _CQsfDb::func_callbackDetectChild, &x);
    bFound = x.bFound;
    return true;
}

bool _CDbItem::hasChildFiles(const QString& sFolder, bool bInclTrashed) const
{
    return detectChild(QSF_FN(enum_files), m_hStg, encodeQsfPath(sFolder), bInclTrashed);
}

bool _CDbItem::hasChildFolders(const QString& sFolder, bool bInclTrashed) const
{
    return detectChild(QSF_FN(enum_folders), m_hStg, encodeQsfPath(sFolder), bInclTrashed);
}

bool _CDbItem::hasChildFiles(_CDbEntry hFolder, const QString& sFolder, bool bInclTrashed) const
{
    bool bFound = false;
    if (!detectChildIn(QSF_FN(enum_files_in), m_hStg, hFolder.storageHandle(), bInclTrashed, bFound))
        return hasChildFiles(sFolder, bInclTrashed);
    return bFound;
}

bool _CDbItem::hasChildFolders(_CDbEntry hFolder, const QString& sFolder, bool bInclTrashed) const
{
    bool bFound = false;
    if (!detectChildIn(QSF_FN(enum_folders_in), m_hStg, hFolder.storageHandle(), bInclTrashed, bFound))
        return hasChildFolders(sFolder, bInclTrashed);
    return bFound;
}

bool _CDbItem::hasImagesOnly(const QString& sFolder, bool bInclTrashed) const
{
    // Without this check a folder with no files that count would pass the loop unchallenged and be
    // reported as holding images only.
    if (!hasChildFiles(sFolder, bInclTrashed))
        return false;
    std::vector<_CQsfEntryEx> v;
    // Trashed files are listed as well and then sorted out by the flag, under the same
    // bInclTrashed as the check above.
    listFiles(sFolder, v, true);
    for (const _CQsfEntryEx& x : v) {
        if (x.isTrashed() && !bInclTrashed)
            continue;
        const int nDot = x.sName.lastIndexOf(QLatin1Char('.'));
        QString sExt;
        // The dot must have text on both sides: "photo.JPG" gives "jpg", while ".png" and "photo."
        // give no extension and make the answer false.
        if (nDot > 0 && nDot < x.sName.size() - 1)
            sExt = x.sName.mid(nDot + 1).toLower();
        if (sExt.isEmpty() || !g_xOpt.m_vExtsImages.contains(sExt))
            return false;
    }
    return true;
}
