// The entry of a search hit read for its row in one look-up: existence, trashed bit, time
// and size from the one handle, and the item's title; and the entries of a listing's hits,
// many in one call.
#include "model/DbItem.h"

#include "core/LocalFile.h"
#include "model/DbLayout.h"
#include "model/QsfCall_p.h"

#include <algorithm>
#include <memory>

namespace {

// A name the storage finds inside the folder it is joined to: not empty, no separator,
// not "." or "..", and not blanks alone.
bool isPlainName(const QString& s)
{
    if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String(".."))
        return false;
    bool bBlank = true;
    for (const QChar c : s) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return false;
        if (c.unicode() > 32)
            bBlank = false;
    }
    return !bBlank;
}

// What a hit row reads of its entry's own values.
struct _CEntryValues
{
    quint64 nAttr = 0;
    quint64 nAppAttr = 0;
    qint64 tModify = 0;
    qint64 nSize = -1;
};

// The values as the library's one call gives them.
_CEntryValues valuesOf(const qsf5_entry_info& xInfo)
{
    _CEntryValues x;
    x.nAttr = quint64(xInfo.attr);
    x.nAppAttr = quint64(xInfo.appattr);
    x.tModify = xInfo.modify_time;
    x.nSize = xInfo.file_size;
    return x;
}

// The info of an entry the library read nothing of: valuesOf gives the defaults for it.
constexpr qsf5_entry_info kUnreadInfo{0, 0, 0, -1};

// One call to the library for all four where it has it, else the entry's own getters, one
// call each (a value whose call is missing keeps its default: not trashed, no shortcut, no
// time, no size).
_CEntryValues readEntryValues(const _CDbItem& xDb, _CDbEntry h)
{
    if (auto fn = QSF_FN(get_entry_info)) {
        qsf5_entry_info xInfo{};
        return valuesOf(fn(h.storageHandle(), &xInfo) ? xInfo : kUnreadInfo);
    }
    _CEntryValues x;
    x.nAttr = xDb.getAttr(h);
    x.nAppAttr = xDb.getAppAttr(h);
    x.tModify = xDb.getModifyTime(h);
    x.nSize = xDb.getFileSize(h);
    return x;
}

// Whether a hit's entry of these values is gone for its row: it lies in the recycle bin.
bool hasTrashedBit(const _CEntryValues& x)
{
    return (x.nAttr & _CDbLayout::nTrashedBit) != 0;
}

// A file found for a hit, its own values in the hit's entry: the shortcut bit, its time
// (none before 0) and size.
void setFileValues(const _CEntryValues& x, _CDbItem::_CHitEntry& xOut)
{
    xOut.bFile = true;
    xOut.bShortcut = (x.nAppAttr & _CDbLayout::nShortcutBit) != 0;
    xOut.tModify = qMax<qint64>(0, x.tModify);
    xOut.nSize = x.nSize;
}

} // namespace

_CDbItem::_THitEntry _CDbItem::readHitEntry(const QString& sItemPath, const QString& sName, _CHitEntry& xOut,
                                            bool bTitle) const
{
    xOut = _CHitEntry();
    const QString sPath = _CLocalFile::concatenate(sItemPath, sName);
    const _CDbEntry hFile = getFile(sPath, false);
    const _CDbEntry hEntry = hFile ? hFile : getFolder(sPath);
    if (!hEntry)
        return _THitEntry::Gone;
    // Its trashed bit, shortcut bit, time and size are read at once, whichever it needs.
    const _CEntryValues xValues = readEntryValues(*this, hEntry);
    if (hasTrashedBit(xValues))
        return _THitEntry::Gone;
    // The item's folder. For a title hit it is the folder just found (the same path but for
    // its trailing "/"). A file of a plain name was found inside the folder of the item
    // path, so that folder is there; a listing (bTitle false) needs no handle of it and the
    // second look-up is left out.
    if (sItemPath.isEmpty())
        return _THitEntry::NoItem;
    const bool bInItem = hFile && isPlainName(sName);
    _CDbEntry hFolder;
    if (!hFile && sName.isEmpty())
        hFolder = hEntry;
    else if (bTitle || !bInItem)
        hFolder = getFolder(sItemPath);
    if (!hFolder && (bTitle || !bInItem))
        return _THitEntry::NoItem;
    // The item's entry as getEntry finds it: for a title hit the one looked up above.
    if (bTitle) {
        const _CDbEntry hItem = sName.isEmpty() ? hEntry : getFile(sItemPath, false);
        xOut.sTitle = getHint(hItem ? hItem : hFolder);
    }
    xOut.hFolder = hFolder;
    if (!sName.isEmpty() && hFile) {
        setFileValues(xValues, xOut);
    } else if (sName.isEmpty()) {
        xOut.tModify = qMax<qint64>(0, xValues.tModify);
    } else {
        xOut.tModify = getModifyTime(sItemPath);
    }
    return _THitEntry::Found;
}

size_t _CDbItem::readListedHits(const std::vector<std::pair<QString, QString>>& vHits,
                                std::vector<_CListedHit>& vOut) const
{
    vOut.assign(vHits.size(), _CListedHit());
    // The hits the one call answers as readHitEntry would: a file of one plain name inside a
    // named item, found where that file lies. A file it does not find may still be a folder
    // of that path, which readHitEntry looks for. A name that repeats (the default note of
    // each item) is looked at once.
    std::vector<size_t> vInCall, vOneByOne;
    auto fn = m_hStg ? QSF_FN(read_files_info) : nullptr;
    QString sLastName;
    bool bLastPlain = false;
    for (size_t i = 0; i < vHits.size(); ++i) {
        const QString& sName = vHits[i].second;
        if (fn && sName != sLastName) {
            sLastName = sName;
            bLastPlain = isPlainName(sName);
        }
        (fn && !vHits[i].first.isEmpty() && bLastPlain ? vInCall : vOneByOne).push_back(i);
    }
    if (!vInCall.empty()) {
        // The paths one after the other in one buffer, each ending in a 0. With UTF-8 paths a
        // path's bytes are those of its item path and its name joined as concatenate joins
        // them (a separator is one byte there and never part of another character; a plain
        // name has none), and a repeated name is encoded once.
        QByteArray xPaths;
        std::vector<int> vStarts;
        vStarts.reserve(vInCall.size());
        sLastName.clear();
        QByteArray xLastName;
        for (const size_t i : vInCall) {
            vStarts.push_back(xPaths.size());
            const QString& sItem = vHits[i].first;
            const QString& sName = vHits[i].second;
            if (!isUtf8Paths()) {
                xPaths.append(encodeQsfPath(_CLocalFile::concatenate(sItem, sName))).append('\0');
                continue;
            }
            const QByteArray xItem = sItem.toUtf8();
            int n = xItem.size();
            while (n > 0 && (xItem.at(n - 1) == '/' || xItem.at(n - 1) == '\\'))
                --n;
            if (sName != sLastName) {
                sLastName = sName;
                xLastName = sName.toUtf8();
            }
            xPaths.append(xItem.constData(), n).append('/').append(xLastName).append('\0');
        }
        std::vector<const char*> vNames;
        vNames.reserve(vInCall.size());
        for (const int k : vStarts)
            vNames.push_back(xPaths.constData() + k);
        // The library reads the tables of the hits' folders for the call and keeps none it
        // did not hold: what the rows show is read again when they show.
        std::unique_ptr<bool[]> pFound(new bool[vInCall.size()]());
        std::vector<qsf5_entry_info> vInfos(vInCall.size(), kUnreadInfo);
        if (fn(m_hStg, vNames.data(), (long long)vInCall.size(), pFound.get(), vInfos.data()) < 0)
            std::fill(pFound.get(), pFound.get() + vInCall.size(), false);
        for (size_t k = 0; k < vInCall.size(); ++k) {
            const size_t i = vInCall[k];
            if (!pFound[k]) {
                vOneByOne.push_back(i);
                continue;
            }
            const _CEntryValues xValues = valuesOf(vInfos[k]);
            _CListedHit& y = vOut[i];
            if (hasTrashedBit(xValues)) {
                y.nResult = _THitEntry::Gone;
                continue;
            }
            y.nResult = _THitEntry::Found;
            setFileValues(xValues, y.xEntry);
        }
    }
    for (const size_t i : vOneByOne)
        vOut[i].nResult = readHitEntry(vHits[i].first, vHits[i].second, vOut[i].xEntry, false);
    return vOneByOne.size();
}
