// Custom icons of a database: stored as BMP files in the data root, numbered, loaded with a
// cache, removed together with their uses, and the default set of a new database.
#include "model/DbItem.h"

#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "core/ColorUtils.h"
#include "core/ImageBounds.h"
#include "model/DbLabelDispAttr.h"
#include "model/DbLayout.h"
#include "model/DbProgress_p.h"
#include "model/DbTableOps.h"
#include "model/LabelRoot.h"
#include "model/QueryItems.h"
#include "model/QsfCall_p.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "widgets/FileIconUtils.h"
#include "widgets/Pixmap.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>

#include <algorithm>
#include <set>

namespace {
// Custom icons live in the data root under hexadecimal names, and other records refer to them by
// id alone. Value 0 of a folder's application data, the icon field of a label and that of a query
// hold such an id, with -1 for none. Importing an image writes a file and drops what was
// remembered for its id; loading goes through the icon cache and the set of refused ids before it
// reads the file. Removal deletes files first and then clears the references to those deleted. The
// smart icon of an item starts from its custom icon, falls back to an outline icon, and gets its
// badges last.
const qint64 kMaxIconId = 2147483646;
const int kMaxIconSide = 96;
// What a stored icon may declare before it is decoded: a few times the largest the program
// writes; a shared database can hold any file under an icon's name.
const int kMaxDeclaredIconSide = 4 * kMaxIconSide;

// The id of a data-root file that is an icon file, else -1.
qint64 iconIdOfName(const QString& sName)
{
    // The extension is lowered before the comparison, so names differing only in the case of their
    // extension are treated alike.
    if (!g_xOpt.m_vExtsImages.contains(_CLocalFile::extOf(sName).toLower()))
        return -1;
    bool bOk = false;
    const int n = _CLocalFile::titleOf(sName).toInt(&bOk, 16);
    // The title is read as hexadecimal, so "1f.bmp" gives 31. A title such as "-5" also parses and
    // gives a negative number, which is why the caller tests for nId >= 0 and not just for -1.
    return (bOk && n != -1) ? n : -1;
}

// Every folder below the data root, parents before children, depth first; trashed ones
// only with bInclTrashed. fn gets the path (with a trailing "/") and the entry.
void walkItemFolders(const _CDbItem& xDb, bool bInclTrashed,
                     const std::function<void(const QString&, const _CQsfEntryEx&)>& fn)
{
    // An explicit stack replaces recursion, so deep trees do not use up the call stack. The root
    // itself is never handed to fn, only the folders below it.
    std::vector<QString> vStack{_CDbLayout::sDataRoot};
    while (!vStack.empty()) {
        const QString sFolder = vStack.back();
        vStack.pop_back();
        std::vector<_CQsfEntryEx> v;
        // The listing is complete before fn runs on its entries, so fn may change a folder's data
        // without disturbing the loop.
        xDb.listFolders(sFolder, v, bInclTrashed);
        std::vector<QString> vChildren;
        for (const _CQsfEntryEx& x : v) {
            const QString sPath = _CLocalFile::concatenate(sFolder, x.sName) + QLatin1Char('/');
            fn(sPath, x);
            vChildren.push_back(sPath);
        }
        // Children are pushed in reverse so that the first one listed is on top and gets visited
        // next. With children a, b, c the stack ends in c, b, a.
        vStack.insert(vStack.end(), vChildren.rbegin(), vChildren.rend());
    }
}

// Sets value 0 of the folder's application data to -1 when it is one of the ids; the other
// values stay, so a reused id never shows an unrelated picture.
bool dropIconOfFolder(_CDbItem& xDb, const QString& sPath, const std::set<qint64>& vIDs)
{
    _CDbEntry h = xDb.getFolder(sPath);
    // The default of -1 covers folders without application data. Since the ids passed in belong to
    // icon files and are not negative, such folders are left alone and cause no write.
    if (!h || !vIDs.count(xDb.getAppDataAt(h, 0, -1)))
        return false;
    return xDb.setAppDataAt(h, 0, -1);
}
} // namespace

// The zoom level is a percentage and the result is cut, not rounded: size 15 at zoom 125 gives
// 18.75 and so 18.
int _CDbItem::itemIconSize()
{
    return int(g_xOpt.m_nAppUIIconSizeListItem * g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0);
}

int _CDbItem::badgeIconSize()
{
    return int(g_xOpt.m_nAppUIIconSizeBadge * g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0);
}

// The id is written in lower-case hexadecimal without leading zeros, so 255 becomes "ff.bmp". The
// search for a free id relies on exactly this spelling.
QString _CDbItem::getCustomIconPath(qint64 nID, bool bFull)
{
    const QString sName = QString::number(nID, 16) + QStringLiteral(".bmp");
    return bFull ? _CLocalFile::concatenate(_CDbLayout::sDataRoot, sName, QStringLiteral("/")) : sName;
}

// The hint of the icon file serves as its caption. replaceCustomIcon sets it to the base name of
// the imported image when the icon is new.
QString _CDbItem::getCustomIconHint(qint64 nID, const QString& sDefault) const
{
    const QString s = getHint(getCustomIconPath(nID, true));
    return s.isEmpty() ? sDefault : s;
}

// Finds the smallest id not in use, or -1 when it would exceed kMaxIconId. Ids of removed icons
// are therefore handed out again, which is why references to a removed icon must be cleared.
qint64 _CDbItem::seekUniqueCustomIconID() const
{
    // One listing instead of an existence test per candidate id.
    std::vector<_CQsfEntryEx> v;
    listEntries(_CDbLayout::sDataRoot, v, true);
    std::set<qint64> vUsed;
    for (const _CQsfEntryEx& x : v) {
        if (!x.sName.endsWith(QLatin1String(".bmp")))
            continue;
        bool bOk = false;
        const QString sTitle = _CLocalFile::titleOf(x.sName);
        const qint64 n = sTitle.toLongLong(&bOk, 16);
        // Only names that getCustomIconPath would produce count as used. "0a.bmp" parses as 10 but
        // is skipped, because icon 10 is stored as "a.bmp".
        if (bOk && n >= 0 && QString::number(n, 16) == sTitle)
            vUsed.insert(n);
    }
    qint64 nId = 0;
    // The set is sorted, so the first mismatch with the counter is the first gap: used ids 0, 1, 3
    // stop the loop at 2. An empty set gives 0, and a set without gaps gives the number after the
    // last.
    for (qint64 n : vUsed) {
        if (n != nId)
            break;
        ++nId;
    }
    return nId <= kMaxIconId ? nId : -1;
}

// Stores an image under the given id, or under a fresh one when nID is -1, and returns the id used
// or -1 on failure. The image is decoded, limited in size and encoded again, so the stored bytes
// are never those of the source file.
qint64 _CDbItem::replaceCustomIcon(qint64 nID, const QString& sImageFile)
{
    // Kept in a variable because nID is overwritten below, while the hint step still has to know
    // whether the icon is new.
    const bool bNew = nID == -1;
    const char* pszLabel = bNew ? "appendIcon:" : "replaceIcon";
    auto fail = [&]() {
        qWarning() << pszLabel << sImageFile << _CNamedVar<qint64>("nID", -1) << "[Failed]";
        return qint64(-1);
    };
    if (bNew)
        nID = seekUniqueCustomIconID();
    // The range test also catches the -1 that seekUniqueCustomIconID returns when no id is left.
    if (nID < 0 || nID > kMaxIconId || !QFileInfo(sImageFile).isFile())
        return fail();
    QPixmap xPixmap = QPixmap::fromImage(_CImageBounds::decodeFile(sImageFile));
    if (xPixmap.isNull())
        return fail();
    // If either side exceeds 96 the image becomes exactly 96 by 96, whatever its proportions: 200
    // by 50 is squeezed to a square. Smaller images keep their size.
    if (xPixmap.width() > kMaxIconSide || xPixmap.height() > kMaxIconSide)
        xPixmap = xPixmap.scaled(kMaxIconSide, kMaxIconSide, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (xPixmap.isNull())
        return fail();
    QByteArray xBytes;
    QBuffer xBuf(&xBytes);
    // The format is fixed to BMP whatever the source was, to match the extension that
    // getCustomIconPath gives.
    if (!xBuf.open(QIODevice::WriteOnly) || !xPixmap.save(&xBuf, "BMP"))
        return fail();
    const QString sPath = getCustomIconPath(nID, true);
    if (importFileFromMem(sPath, xBytes.constData(), xBytes.size(), false) < 1)
        return fail();
    // Only a new icon gets its hint from the file name; replacing the picture leaves the existing
    // hint alone.
    if (bNew && !setHint(sPath, QFileInfo(sImageFile).completeBaseName()))
        return fail();
    // Both memories must forget the id. Otherwise the cache would go on showing the old picture,
    // and an id refused earlier would stay refused although its file is now a good one.
    m_mIconCache.remove(nID);
    m_vRefusedIcons.remove(nID);
    qDebug() << pszLabel << sImageFile << _CNamedVar<qint64>("nID", nID) << "[OK]";
    return nID;
}

// Appends to vIDs without clearing it and returns how many were added, which differs from the size
// of vIDs if it was not empty.
int _CDbItem::selectCustomIcons(std::vector<qint64>& vIDs) const
{
    std::vector<_CQsfEntryEx> v;
    listFiles(_CDbLayout::sDataRoot, v, false);
    int n = 0;
    for (const _CQsfEntryEx& x : v) {
        const qint64 nId = iconIdOfName(x.sName);
        if (nId >= 0) {
            vIDs.push_back(nId);
            ++n;
        }
    }
    return n;
}

// Returns the icon scaled to the list size, or xDefault whenever there is no usable one. The
// default is never cached, so callers may pass different defaults for the same id.
QIcon _CDbItem::loadCustomIcon(qint64 nID, const QIcon& xDefault) const
{
    if (nID < 0)
        return xDefault;
    // The cache is keyed by id alone, so an entry keeps the side length that was in force when it
    // was made.
    const auto it = m_mIconCache.constFind(nID);
    if (it != m_mIconCache.constEnd())
        return it.value();
    // Spares a refused file from being read and reported again at each request. replaceCustomIcon
    // and removeCustomIcons lift the refusal.
    if (m_vRefusedIcons.contains(nID))
        return xDefault;
    const QString sPath = getCustomIconPath(nID, true);
    // A missing file is not remembered, so an icon that appears later under this id is found.
    if (!exists(sPath))
        return xDefault;
    QByteArray xBytes;
    const qint64 nSize = catchFileToMem(sPath, xBytes);
    if (nSize <= 0) {
        qWarning() << "Failed to load custom icon:" << getCustomIconPath(nID, false)
                   << _CNamedVar<qint64>("nSize", nSize);
        return xDefault;
    }
    QSize xDeclared;
    // The limits are 384 per side and 384 * 384 = 147456 pixels in all. The check comes before
    // decoding because a small file can declare huge dimensions and make the decoder allocate
    // accordingly.
    if (!_CImageBounds::isWithin(xBytes, kMaxDeclaredIconSide,
                                 qint64(kMaxDeclaredIconSide) * kMaxDeclaredIconSide, &xDeclared)) {
        qWarning() << "Custom icon refused, its declared size:" << getCustomIconPath(nID, false) << xDeclared;
        m_vRefusedIcons.insert(nID);
        return xDefault;
    }
    QPixmap xPixmap = QPixmap::fromImage(_CImageBounds::decode(xBytes));
    if (xPixmap.isNull())
        return xDefault;
    // Transparency is applied to the original pixels, before smooth scaling blends neighbouring
    // ones.
    _CPixmap::makeTransparent(xPixmap);
    const int nSide = itemIconSize();
    const QIcon xIcon(xPixmap.scaled(nSide, nSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    if (xIcon.isNull())
        return xDefault;
    m_mIconCache.insert(nID, xIcon);
    return xIcon;
}

// Deletes the files and then resets what refers to them in labels, folders and queries. Does
// nothing on a read-only database. The results of the progress steps are ignored, so the work
// cannot be interrupted halfway.
void _CDbItem::removeCustomIcons(const std::vector<qint64>& vIDs)
{
    if (isReadonly())
        return;
    _CDbProgress xProgress(QStringLiteral("Removing custom icon"), 0);
    _CLabelRoot* pLabels = _CDbTableOps::labels(*this);
    std::set<qint64> vRemoved;
    for (qint64 nId : vIDs) {
        // An icon whose file could not be removed keeps its references, as it can still be shown.
        if (!removeFile(getCustomIconPath(nId, true), false))
            continue;
        m_mIconCache.remove(nId);
        m_vRefusedIcons.remove(nId);
        (void)xProgress.step(QStringLiteral("In label tree"), false);
        int nLabels = 0;
        if (pLabels) {
            // Starts from the top labels and covers the whole tree; the order of visits does not
            // matter here.
            std::vector<_CLabelItem*> vStack(pLabels->begin(), pLabels->end());
            while (!vStack.empty()) {
                _CLabelItem* p = vStack.back();
                vStack.pop_back();
                if (p->m_nIconId == nId) {
                    p->m_nIconId = -1;
                    ++nLabels;
                }
                vStack.insert(vStack.end(), p->begin(), p->end());
            }
            // The label tree is marked as modified only if a label really used the icon.
            if (nLabels > 0)
                pLabels->setModified();
        }
        vRemoved.insert(nId);
    }
    if (vRemoved.empty())
        return;
    // One walk serves all removed ids, since visiting every folder is the costly part. Trashed
    // folders are included so that a restored one does not come back with a stale id.
    walkItemFolders(*this, true, [&](const QString& sPath, const _CQsfEntryEx& x) {
        (void)xProgress.step(x.sHint.isEmpty() ? QStringLiteral("....") : x.sHint, false);
        (void)dropIconOfFolder(*this, sPath, vRemoved);
    });
    if (_CQueryItems* pQueries = _CDbTableOps::queries(*this)) {
        bool bChanged = false;
        for (_CQueryItem& q : pQueries->m_vItems) {
            if (vRemoved.count(q.m_nIcon)) {
                q.m_nIcon = -1;
                bChanged = true;
            }
        }
        if (bChanged)
            pQueries->setModified();
    }
}

// Resets the icon in folders only, trashed ones included, and returns how many were changed. The
// icon file, labels and queries are not touched.
int _CDbItem::onItemIconDeletion(qint64 nID)
{
    if (nID < 0 || isReadonly())
        return 0;
    int n = 0;
    const std::set<qint64> vIDs{nID};
    walkItemFolders(*this, true, [&](const QString& sPath, const _CQsfEntryEx&) {
        n += dropIconOfFolder(*this, sPath, vIDs) ? 1 : 0;
    });
    return n;
}

int _CDbItem::importDefCustomIcons()
{
    const QDir xDir(g_xOpt.getPathToDefaultIcons());
    if (!xDir.exists())
        return 0;
    int n = 0;
    // Sorting by name makes the numbering repeatable: in a database without icons the first image
    // imported gets id 0, the next 1. An image that fails is left out of the count and the loop
    // goes on.
    for (const QString& sName : xDir.entryList(QDir::Files, QDir::Name)) {
        if (!g_xOpt.m_vExtsImages.contains(_CLocalFile::extOf(sName).toLower()))
            continue;
        n += replaceCustomIcon(-1, xDir.filePath(sName)) >= 0 ? 1 : 0;
    }
    return n;
}

// A missing database, label tree or label, or a label without an icon, gives an invalid colour,
// which stands for no colour of its own. Otherwise the colour is derived from the label's icon.
_CLabelDispAttr getLabelDispAttr(const _CDbItem* pDb, const QString& sLabelPath)
{
    const _CLabelRoot* pRoot = pDb ? _CDbTableOps::labels(*pDb) : nullptr;
    const _CLabelItem* pLabel = pRoot ? pRoot->itemOf(sLabelPath) : nullptr;
    if (!pLabel)
        return _CLabelDispAttr(sLabelPath, QColor());
    const QIcon xIcon = pDb->loadCustomIcon(pLabel->m_nIconId, QIcon());
    return _CLabelDispAttr(sLabelPath, xIcon.isNull() ? QColor() : _CColorUtils::hueForIcon(xIcon));
}

namespace {
// Whether the parent of the path (_CLocalFile::parentOf) is the data root, without a copy
// of the path: the parent is the part before the path's last name, and the comparison reads
// only as many of its names as the root has and one more.
bool parentIsDataRoot(const QString& sPath)
{
    auto isSep = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); };
    // Trailing separators are skipped first, then the last name. For "/a/b/" the index goes from 5
    // to 4 and then to 3, leaving "/a/" as the parent.
    int i = sPath.size();
    while (i > 0 && isSep(sPath[i - 1]))
        --i;
    while (i > 0 && !isSep(sPath[i - 1]))
        --i;
    if (i == 0)
        return false;
    // fromRawData borrows the characters of sPath, so the string must not outlive this call.
    return _CLocalFile::isEquivalent(QString::fromRawData(sPath.constData(), i), _CDbLayout::sDataRoot);
}
} // namespace

// For single items: the id is left to be looked up on demand, and no parent memory is shared
// between calls.
QIcon _CDbItem::getItemIconSmart(const QString& sItemPath, bool bSymLinkBadge, bool bNewItemBadge,
                                 bool bTrashMode) const
{
    return getItemIconSmart(getFolder(sItemPath), kIdNotLookedUp, sItemPath, bSymLinkBadge, bNewItemBadge,
                            bTrashMode, nullptr);
}

// The caller may pass what it already knows: the opened folder, the id, and a hash that remembers
// for each parent path whether it is the data root. With the hash, siblings in a long list need
// that comparison only once.
QIcon _CDbItem::getItemIconSmart(_CDbEntry h, qint64 nItemId, const QString& sItemPath, bool bSymLinkBadge,
                                 bool bNewItemBadge, bool bTrashMode, QHash<QString, bool>* pRootChild) const
{
    QIcon xIcon = loadCustomIcon(h ? getAppDataAt(h, 0, -1) : -1, QIcon());
    // Set only where an outline icon is chosen. With a custom icon the child folders are not
    // looked up.
    bool bRootOrBranch = false;
    if (xIcon.isNull()) {
        const _CCommonIcons& x = commonIcons();
        bool bRootChild = false;
        if (!pRootChild) {
            bRootChild = parentIsDataRoot(sItemPath);
        } else {
            const QString sParent = _CLocalFile::parentOf(sItemPath);
            auto it = pRootChild->find(sParent);
            if (it == pRootChild->end())
                it = pRootChild->insert(sParent, _CLocalFile::isEquivalent(sParent, _CDbLayout::sDataRoot));
            bRootChild = it.value();
        }
        // Being directly below the data root takes precedence over having children, so those items
        // skip the query for child folders.
        if (bRootChild) {
            xIcon = x.m_icoOutlineRoot;
            bRootOrBranch = true;
        } else if (hasChildFolders(h, sItemPath, bTrashMode)) {
            xIcon = x.m_icoOutlineBranch;
            bRootOrBranch = true;
        } else {
            xIcon = x.m_icoOutlineLeaf;
        }
    }
    // A symbolic link: its id leads to another item (as seekDstPath tells it). Without any
    // link in the database the item's id is not needed.
    bool bSymLink = false;
    if (m_xSymLinks.count() > 0) {
        const qint64 nId = nItemId == kIdNotLookedUp ? idOfQsfPathReadonly(sItemPath) : nItemId;
        const qint64 nDst = nId < 0 ? -1 : m_xSymLinks.seekDst(nId, false);
        // A link needs both a destination and a destination path that differs from the item's own.
        bSymLink = nDst >= 0 && itemIds().pathOf(nDst) != sItemPath;
    }
    auto fnGetAttr = QSF_FN(get_attr);
    // Without an open folder or the attribute function the item counts as not trashed.
    const bool bTrashed = h && fnGetAttr && (quint64(fnGetAttr(h.storageHandle())) & _CDbLayout::nTrashedBit);
    const bool bContent = hasChildFiles(h, sItemPath, bTrashMode);
    const QSize xSize(itemIconSize(), itemIconSize());
    const QSize xBadge(badgeIconSize(), badgeIconSize());
    // Each badge has its own corner, so a shortcut and a trash mark can appear together. The
    // new-item badge is left out for links, for items with files and for those shown with a root
    // or branch icon.
    if (bSymLinkBadge && bSymLink)
        xIcon = _CFileIconUtils::pasteBadgeIcon(xIcon, commonIcons().m_icoBadgeShortcut, Qt::BottomLeftCorner,
                                                xSize, xBadge);
    if (bNewItemBadge && !bSymLink && !bContent && !bRootOrBranch)
        xIcon = _CFileIconUtils::pasteBadgeIcon(xIcon, commonIcons().m_icoBadgeNewItem, Qt::TopRightCorner,
                                                xSize, xBadge);
    if (bTrashMode && bTrashed)
        xIcon = _CFileIconUtils::pasteBadgeIcon(xIcon, commonIcons().m_icoBadgeTrashed, Qt::BottomRightCorner,
                                                xSize, xBadge);
    return xIcon;
}
