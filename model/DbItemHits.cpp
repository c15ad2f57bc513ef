// The entry of a search hit read for its row in one look-up: existence, trashed bit, time
// and size from the one handle, and the item's title.
#include "model/DbItem.h"

#include "core/LocalFile.h"
#include "model/DbLayout.h"
#include "model/QsfCall_p.h"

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

} // namespace

_CDbItem::_THitEntry _CDbItem::readHitEntry(const QString& sItemPath, const QString& sName, _CHitEntry& xOut,
                                            bool bTitle) const
{
    xOut = _CHitEntry();
    const QString sPath = _CLocalFile::concatenate(sItemPath, sName);
    qsf5_entry* hFile = getFile(sPath, false);
    qsf5_entry* hEntry = hFile ? hFile : getFolder(sPath);
    if (!hEntry)
        return _THitEntry::Gone;
    auto fnAttr = QSF_FN(get_attr);
    if (fnAttr && (quint64(fnAttr(hEntry)) & _CDbLayout::nTrashedBit))
        return _THitEntry::Gone;
    // The item's folder. For a title hit it is the folder just found (the same path but for
    // its trailing "/"). A file of a plain name was found inside the folder of the item
    // path, so that folder is there; a listing (bTitle false) needs no handle of it and the
    // second look-up is left out.
    if (sItemPath.isEmpty())
        return _THitEntry::NoItem;
    const bool bInItem = hFile && isPlainName(sName);
    qsf5_entry* hFolder = nullptr;
    if (!hFile && sName.isEmpty())
        hFolder = hEntry;
    else if (bTitle || !bInItem)
        hFolder = getFolder(sItemPath);
    if (!hFolder && (bTitle || !bInItem))
        return _THitEntry::NoItem;
    // The item's entry as getEntry finds it: for a title hit the one looked up above.
    if (bTitle) {
        qsf5_entry* hItem = sName.isEmpty() ? hEntry : getFile(sItemPath, false);
        xOut.sTitle = getHint(hItem ? hItem : hFolder);
    }
    xOut.bFile = !sName.isEmpty() && hFile;
    xOut.hFolder = hFolder;
    if (xOut.bFile) {
        auto fnAppAttr = QSF_FN(get_appattr);
        xOut.bShortcut = fnAppAttr && (quint64(fnAppAttr(hFile)) & _CDbLayout::nShortcutBit);
    }
    auto fnTime = QSF_FN(get_modify_time);
    if (xOut.bFile) {
        auto fnSize = QSF_FN(get_file_size);
        xOut.tModify = fnTime ? qMax<qint64>(0, fnTime(hFile)) : 0;
        xOut.nSize = fnSize ? fnSize(hFile) : -1;
    } else if (sName.isEmpty()) {
        xOut.tModify = fnTime ? qMax<qint64>(0, fnTime(hEntry)) : 0;
    } else {
        xOut.tModify = getModifyTime(sItemPath);
    }
    return _THitEntry::Found;
}
