// "kvx://" hyperlinks to items, attachments, bookmarks and labels of this or another
// database, and the in-place entry URL through which the web views load a storage file.
#include "model/DbItem.h"

#include "core/AppUrlScheme.h"
#include "core/HtmlUtils.h"
#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "core/Url.h"
#include "model/DbItems.h"

#include <QDebug>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

namespace {
// A decimal number read as a signed 32-bit value; anything else gives 0.
qint64 idValue(const QString& s)
{
    bool bOk = false;
    const int n = s.toInt(&bOk);
    return bOk ? n : 0;
}

QString enc(const QString& s, const char* pszKeep = "")
{
    return _CUrl::escape(s, QByteArray(pszKeep));
}

// The item text of a link: trimmed, white-space runs made one blank, at most 64 characters.
QString linkItemText(const QString& sText)
{
    // Two or more white-space characters are needed for a match, so a single tab or line break
    // inside the text stays as it is. The cut to 64 comes last and therefore counts the shortened
    // text.
    static const QRegularExpression reRuns(QStringLiteral("\\s{2,}"));
    QString s = sText.trimmed();
    s.replace(reRuns, QStringLiteral(" "));
    return s.left(64);
}

// Every token ever issued in this process; a token is never given out twice.
QSet<quint64>& issuedTokens()
{
    // Entries are added and never removed, so a URL that outlives its database object matches no
    // database opened later in the same process.
    static QSet<quint64> s_vTokens;
    return s_vTokens;
}
} // namespace

// ---- the parsed record ----

QString _CDbItem::_CKvxHyperlinkInfo::dbPath(const _CDbItem* pDb) const
{
    QString s;
    // The id has a meaning only in the references of pDb. Without pDb, or when the id leads to no
    // path, the texts carried by the link decide, the file before the name. Nothing here checks
    // that the path exists.
    if (pDb && m_nDbId != -1)
        s = pDb->m_xDbRefs.pathOf(m_nDbId);
    if (s.isEmpty())
        s = m_sDbFile;
    if (s.isEmpty())
        s = m_sDbName;
    return s;
}

// Finds a database file that really exists. Each candidate is first tried as written, then by its
// file name alone in the folder of pDb's own file. With pDb at /data/main.kvx, a link to a missing
// /old/notes.kvx gives /data/notes.kvx if that file is there. The result is empty when nothing is
// found.
QString _CDbItem::_CKvxHyperlinkInfo::dbPathSmart(const _CDbItem* pDb) const
{
    QStringList vTried;
    QString sFound;
    // The order of the calls is the priority: once sFound is set, later candidates are ignored.
    // One that is no file leaves its file name in vTried, without duplicates, for the second
    // round.
    auto tryPath = [&](const QString& c) {
        if (c.isEmpty() || !sFound.isEmpty())
            return;
        if (QFileInfo(c).isFile()) {
            sFound = c;
            return;
        }
        const QString sLeaf = _CLocalFile::leafOf(c);
        if (!sLeaf.isEmpty() && !vTried.contains(sLeaf))
            vTried << sLeaf;
    };
    if (pDb && m_nDbId != -1)
        tryPath(pDb->m_xDbRefs.pathOf(m_nDbId));
    tryPath(m_sDbFile);
    tryPath(m_sDbName);
    if (!sFound.isEmpty())
        return sFound;
    if (pDb) {
        const QString sFolder = _CLocalFile::dirOf(pDb->dbFilePath(), false);
        // sName is a copy because the extension may be added to it: "notes" is looked for as
        // "notes.kvx", while a name that has an extension is taken unchanged.
        for (QString sName : qAsConst(vTried)) {
            if (_CLocalFile::extOf(sName).isEmpty())
                sName += QStringLiteral(".kvx");
            const QString s = _CLocalFile::concatenate(sFolder, sName, QStringLiteral("/"));
            if (QFileInfo(s).isFile())
                return s;
        }
    }
    return QString();
}

QString _CDbItem::_CKvxHyperlinkInfo::dbName(const _CDbItem* pDb) const
{
    if (!pDb)
        return m_sDbName;
    const QString s = dbPath(pDb);
    return s.isEmpty() ? m_sDbName : _CLocalFile::leafOf(s);
}

bool _CDbItem::_CKvxHyperlinkInfo::isSameDb(const _CDbItem* pDb, bool bSmart) const
{
    const QString s = bSmart ? dbPathSmart(pDb) : dbPath(pDb);
    // An empty path counts as the same database, which is how a link that names none refers to the
    // one it stands in. This holds for a null pDb too; with a path given, a null pDb is never the
    // same.
    if (s.isEmpty())
        return true;
    return pDb && _CLocalFile::isEquivalent(s, pDb->dbFilePath());
}

QString _CDbItem::_CKvxHyperlinkInfo::qsfPath(const _CDbItem* pDb) const
{
    // The id goes before the path, and no fallback to m_sQsfPath follows. Links made by
    // makeHyperlinkOfQsfEntry carry one or the other, so with an id there is no path to fall back
    // on.
    if (pDb && m_nItemId != -1 && isSameDb(pDb, true))
        return pDb->itemIds().pathOf(m_nItemId);
    return m_sQsfPath;
}

QString _CDbItem::_CKvxHyperlinkInfo::itemText(const _CDbItem* pDb) const
{
    // The item's present title is preferred to the text stored when the link was made. That text
    // remains for targets in another database and for items that are not found as a folder.
    if (pDb && isSameDb(pDb, true)) {
        const QString sPath = qsfPath(pDb);
        if (!sPath.isEmpty() && pDb->isFolder(sPath))
            return pDb->getHint(sPath, QStringLiteral("...."));
    }
    return m_sItemText;
}

QString _CDbItem::_CKvxHyperlinkInfo::bkmkName(const _CDbItem* pDb) const
{
    _CBookmarkItem x;
    if (pDb && m_nBkmkId != -1 && pDb->selectBookmark(m_nBkmkId, x))
        return x.m_sName;
    return m_sBkmkName;
}

QString _CDbItem::_CKvxHyperlinkInfo::dispInfo(const _CDbItem* pDb) const
{
    // A bookmark is shown by its name alone. Otherwise a target in this database reads "a.txt @
    // Title", or just "Title" without a file, and one in another database reads "Title @
    // other.kvx", where the file name is left out.
    if (m_nBkmkId != -1)
        return bkmkName(pDb);
    const QString t = itemText(pDb);
    if (isSameDb(pDb, true))
        return m_sFileName.isEmpty() ? t : m_sFileName + QStringLiteral(" @ ") + t;
    return t + QStringLiteral(" @ ") + dbName(pDb);
}

// ---- parsing and making ----

QStringList _CDbItem::aliasesOfDbPathForUri()
{
    return {QStringLiteral("dbfile"), QStringLiteral("dbfn"),   QStringLiteral("dbname"),
            QStringLiteral("dbpath"), QStringLiteral("kvx"),    QStringLiteral("kvxdb"),
            QStringLiteral("kvxfn"),  QStringLiteral("kvxfile")};
}

bool _CDbItem::parseKvxHyperlink(const QString& sLink, _CKvxHyperlinkInfo& xInfo) const
{
    const _CUrl xUrl(_CHtmlUtils::decode(sLink));
    if (!xUrl.isValid() || xUrl.m_sScheme != _CAppUrlScheme::s_sKvxScheme)
        return false;
    _CKvxHyperlinkInfo x;
    x.m_sScheme = xUrl.m_sScheme;
    x.m_sHost = xUrl.m_sHost;
    const QList<_CUrl::_CQueryItem> vItems = xUrl.queryItems();
    if (vItems.isEmpty()) {
        static const QRegularExpression reOld(QStringLiteral("^kvx://([a-f0-9]{1,8})/"));
        const QRegularExpressionMatch m = reOld.match(sLink);
        if (m.hasMatch())
            x.m_nItemId = m.captured(1).toLongLong(nullptr, 16);
    }
    const QStringList vDbAliases = aliasesOfDbPathForUri();
    for (const _CUrl::_CQueryItem& xItem : vItems) {
        // Keys are compared in lower case and unknown ones are skipped. When a key repeats, its
        // last value wins.
        const QString sKey = xItem.first.trimmed().toLower();
        const QString sVal = xItem.second.trimmed();
        if (sKey == QLatin1String("dbid"))
            x.m_nDbId = idValue(sVal);
        else if (sKey == QLatin1String("dbname"))
            x.m_sDbName = sVal;
        else if (vDbAliases.contains(sKey))
            x.m_sDbFile = sVal;
        else if (sKey == QLatin1String("itemid"))
            x.m_nItemId = idValue(sVal);
        else if (sKey == QLatin1String("itempath") || sKey == QLatin1String("qsfpath"))
            x.m_sQsfPath = sVal;
        else if (sKey == QLatin1String("file") || sKey == QLatin1String("qsfname"))
            x.m_sFileName = sVal;
        else if (sKey == QLatin1String("bmid") || sKey == QLatin1String("bkmkid") ||
                 sKey == QLatin1String("bookmark"))
            x.m_nBkmkId = idValue(sVal);
        else if (sKey == QLatin1String("bmname") || sKey == QLatin1String("bkmkname"))
            x.m_sBkmkName = sVal;
        else if (sKey == QLatin1String("itemtext"))
            x.m_sItemText = sVal;
        else if (sKey == QLatin1String("filename")) {
            // The value may name an item or a file inside one. Only an existing file that is not
            // also a folder is split into its folder and file name; everything else, a path not
            // found included, is kept whole as the item path.
            if (!isFolder(sVal) && isFile(sVal)) {
                x.m_sFileName = _CLocalFile::leafOf(sVal);
                x.m_sQsfPath = _CLocalFile::dirOf(sVal, true);
            } else {
                x.m_sQsfPath = sVal;
            }
        } else if (sKey == QLatin1String("labelpath") || sKey == QLatin1String("labelitem") ||
                   sKey == QLatin1String("label"))
            x.m_sLabelPath = sVal;
    }
    // A link must name a target: a bookmark id, file, item path, item id or label. One that gives
    // only a database, or only display texts, is refused, and xInfo then keeps its former content.
    if (x.m_nBkmkId == -1 && x.m_sFileName.isEmpty() && x.m_sQsfPath.isEmpty() && x.m_nItemId == -1 &&
        x.m_sLabelPath.isEmpty())
        return false;
    xInfo = x;
    return true;
}

namespace {
// The database part of a link: "?dbfile=" (same or unreferenced database) or "?dbid=";
// pTarget is the database that holds the target when it is open.
struct _CDbPart
{
    // The text opens the query with its "?", so the makers add each further value with "&".
    QString sText;
    bool bDbId = false;
    // Borrowed, not owned: it is xCur itself or an entry of g_vDbItems, and null when the other
    // database is not open.
    _CDbItem* pTarget = nullptr;
};

_CDbPart dbPartOf(_CDbItem& xCur, const QString& sDbFile, bool bReadonly)
{
    _CDbPart x;
    // An empty sDbFile means the current database. It is written as "?dbfile=" with no value,
    // which isSameDb later reads as the same database.
    if (sDbFile.isEmpty() || _CLocalFile::isEquivalent(sDbFile, xCur.dbFilePath())) {
        x.sText = QStringLiteral("?dbfile=") + enc(sDbFile, "/");
        x.pTarget = &xCur;
        return x;
    }
    const bool bCurRo = bReadonly || xCur.isReadonly();
    // A reference id may be newly assigned only when writing is allowed. In the read-only case an
    // unknown path gives -1, and the link then carries the path itself instead of "?dbid=".
    const qint64 nRef = bCurRo ? xCur.idOfDbPathReadonly(sDbFile) : xCur.idOfDbPathEnsure(sDbFile);
    const int i = g_vDbItems.indexOf(sDbFile);
    x.pTarget = i >= 0 ? g_vDbItems.at(i) : nullptr;
    if (nRef == -1) {
        x.sText = QStringLiteral("?dbfile=") + enc(sDbFile, "/");
    } else {
        x.sText = QStringLiteral("?dbid=") + QString::number(nRef);
        x.bDbId = true;
    }
    return x;
}
} // namespace

QString _CDbItem::makeHyperlinkOfQsfEntry(const QString& sDbFile, const QString& sQsfPath,
                                          const QString& sFileName, const QString& sItemText, bool bReadonly)
{
    if (sQsfPath.isEmpty())
        return QString();
    const _CDbPart xDb = dbPartOf(*this, sDbFile, bReadonly);
    QString sLink = _CAppUrlScheme::s_sKvxScheme + QStringLiteral("://entry") + xDb.sText;
    const QString sByPath = QStringLiteral("&itempath=") + enc(sQsfPath, "/");
    qint64 nId = -1;
    if (xDb.pTarget) {
        // Another database gets no new id from a link that points into it by reference.
        const bool bReadonlyTarget = xDb.bDbId || bReadonly || xDb.pTarget->isReadonly();
        nId = bReadonlyTarget ? xDb.pTarget->idOfQsfPathReadonly(sQsfPath)
                              : xDb.pTarget->idOfQsfPathEnsure(sQsfPath);
    }
    sLink += nId != -1 ? QStringLiteral("&itemid=") + QString::number(nId) : sByPath;
    if (!sFileName.isEmpty())
        sLink += QStringLiteral("&file=") + enc(sFileName);
    // The reference id can be resolved only through the referring database. The file name goes
    // along so that dbPathSmart can still look for the file beside that database, and dbName has
    // something to show.
    if (xDb.bDbId) {
        const QString sName = _CLocalFile::leafOf(sDbFile);
        if (!sName.isEmpty())
            sLink += QStringLiteral("&dbname=") + enc(sName);
    }
    const QString sText = linkItemText(sItemText);
    if (!sText.isEmpty())
        sLink += QStringLiteral("&itemtext=") + enc(sText);
    return sLink;
}

QString _CDbItem::makeHyperlinkOfLabelItem(const QString& sDbFile, const QString& sLabelPath, bool bReadonly)
{
    if (sLabelPath.isEmpty())
        return QString();
    const _CDbPart xDb = dbPartOf(*this, sDbFile, bReadonly);
    QString sLink = _CAppUrlScheme::s_sKvxScheme + QStringLiteral("://entry") + xDb.sText +
                    QStringLiteral("&labelpath=") + enc(sLabelPath, "/");
    if (xDb.bDbId) {
        const QString sName = _CLocalFile::leafOf(sDbFile);
        if (!sName.isEmpty())
            sLink += QStringLiteral("&dbname=") + enc(sName);
    }
    return sLink;
}

// ---- in-place entry URLs ----

quint64 _CDbItem::inplaceToken() const
{
    // The token is drawn at the first request and kept from then on. 0 stands for "none yet", so
    // the loop must reject 0 as well as tokens already issued.
    if (m_nInplaceToken == 0) {
        quint64 n = 0;
        while (n == 0 || issuedTokens().contains(n))
            n = QRandomGenerator::system()->generate64();
        issuedTokens().insert(n);
        m_nInplaceToken = n;
    }
    return m_nInplaceToken;
}

QUrl _CDbItem::makeUrlForQsfFileToOpenInplace(const QString& sQsfPath) const
{
    _CShortcutInfo xInfo;
    if (!retrieveShortcutInfo(sQsfPath, xInfo)) {
        const QString sBase = QStringLiteral("%1://%2.dbptr")
                                  .arg(_CAppUrlScheme::s_sKvxScheme, QString::number(inplaceToken(), 16));
        return QUrl(_CLocalFile::concatenate(sBase, enc(sQsfPath, "${}:/"), QStringLiteral("/")),
                    QUrl::TolerantMode);
    }
    if (xInfo.m_bUrl) {
        QUrl x(xInfo.m_sLink);
        if (x.scheme().isEmpty())
            x = QUrl(QStringLiteral("http://") + xInfo.m_sLink);
        return x;
    }
    return xInfo.m_sEvalPath.isEmpty() ? QUrl() : QUrl::fromLocalFile(xInfo.m_sEvalPath);
}

bool _CDbItem::parseQsfFileUrl(const QUrl& xUrl, QPair<QString, QString>& xOut)
{
    QString s = xUrl.toString();
    // The query is cut off before the match, since the last group of the pattern takes everything
    // after the host and would make it part of the storage path.
    const int nQuery = s.indexOf(QLatin1Char('?'));
    if (nQuery >= 0)
        s.truncate(nQuery);
    if (s.isEmpty())
        return false;
    static const QRegularExpression re(QStringLiteral("^(%1|%2)://([0-9a-f]+)\\.dbptr(/.*)$")
                                           .arg(_CAppUrlScheme::s_sKvxScheme, _CAppUrlScheme::s_sFileScheme),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch())
        return false;
    // The path was percent-encoded by the maker; the pretty form leaves "%25" and the
    // delimiters encoded, so one decoding gives the storage path back.
    xOut = qMakePair(m.captured(2), QUrl::fromPercentEncoding(m.captured(3).toUtf8()));
    return true;
}

bool _CDbItem::parseQsfFileUrl(const QUrl& xUrl, QPair<_CDbItem*, QString>& xOut)
{
    QPair<QString, QString> x;
    if (!parseQsfFileUrl(xUrl, x))
        return false;
    bool bOk = false;
    const quint64 nToken = x.first.toULongLong(&bOk, 16);
    // Databases that have issued no URL hold token 0, so a 0 let through here would match the
    // first of them.
    if (!bOk || nToken == 0)
        return false;
    for (int i = 0; i < g_vDbItems.size(); ++i) {
        _CDbItem* p = g_vDbItems.at(i);
        // The member is compared directly, because calling inplaceToken() would issue tokens to
        // databases that were merely searched.
        if (p && p->m_nInplaceToken == nToken) {
            xOut = qMakePair(p, x.second);
            return true;
        }
    }
    qWarning() << "Invalid DB reference:" << x.first << _CNamedVar<QString>("sUri", xUrl.toString());
    return false;
}

QString _CDbItem::extractQsfPathFromFileLink(const QUrl& xUrl) const
{
    QPair<_CDbItem*, QString> x;
    // A valid URL of another open database also gives an empty string, so a path is never applied
    // to the wrong storage.
    return (parseQsfFileUrl(xUrl, x) && x.first == this) ? x.second : QString();
}
