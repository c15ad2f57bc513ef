// The script database object: relative-path variables, bookmarks and "kvx://" hyperlinks.
#include "plugins/DbItemScriptable.h"

#include "core/PredCollectors.h"
#include "model/BookmarkItems.h"
#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "model/RelaPathVar.h"

#include <QJSEngine>
#include <QRegularExpression>

#include <initializer_list>

QString _CDbItemScriptable::listRelativePaths(const QString& sTag) const
{
    const _CDbItem* p = _boundDb();
    if (!p)
        return QString();
    // Static, so the pattern is built once. Every separator is mapped to a bar so that one split
    // on a single character is enough.
    static const QRegularExpression s_reSep(QStringLiteral("[\\s|:,;+/]"));
    // For example, " User, system " becomes "user, system", then "user||system", and skipping the
    // empty part leaves the two tags "user" and "system".
    QStringList vTags = sTag.trimmed()
                            .toLower()
                            .replace(s_reSep, QStringLiteral("|"))
                            .split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // Without tags the predefined and the user-defined variables are listed; the misc ones have to
    // be asked for by name. This applies to an empty list only, so a lone unknown word does not
    // bring the default back.
    if (vTags.isEmpty())
        vTags = QStringList{QStringLiteral("predefined"), QStringLiteral("userdefined")};
    _CPredVector<_CRelaPathVar> vVars;
    // All tags collect into the same vVars. Case no longer matters, since the words were lowered
    // above, and an unknown word is passed over silently.
    for (const QString& s : vTags) {
        if (s == QLatin1String("predefined") || s == QLatin1String("system"))
            p->_listRelativePaths(vVars, 1);
        else if (s == QLatin1String("userdefined") || s == QLatin1String("user"))
            p->_listRelativePaths(vVars, 2);
        else if (s == QLatin1String("misc") || s == QLatin1String("aliases") ||
                 s == QLatin1String("miscaliases"))
            p->_listRelativePaths(vVars, 4);
    }
    QString sOut;
    for (const _CRelaPathVar& x : vVars) {
        // The line break goes before each row but the first, so the text has no trailing break.
        // Within a row the fields are separated by tabs.
        if (!sOut.isEmpty())
            sOut += QLatin1String("\r\n");
        sOut += x._serialize(QStringLiteral("\t"));
    }
    return sOut;
}

QString _CDbItemScriptable::getRelativePathByName(const QString& sKey) const
{
    const _CDbItem* p = _boundDb();
    _CRelaPathVar x;
    // An unknown name and a variable whose value is empty both give an empty string, so a script
    // cannot tell them apart here.
    return (p && p->m_xRelaPaths.itemOf(sKey, x)) ? x.m_sVal : QString();
}

bool _CDbItemScriptable::setRelativePath(const QString& sKey, const QString& sVal, const QString& sRem)
{
    _CDbItem* p = _boundDb();
    return p && p->setRelaPathVar(sKey, sVal, sRem);
}

QString _CDbItemScriptable::applyRelativePath(const QString& sPath) const
{
    const _CDbItem* p = _boundDb();
    return p ? p->applyRelativePath(sPath) : QString();
}

QString _CDbItemScriptable::evalRelativePath(const QString& sPath) const
{
    const _CDbItem* p = _boundDb();
    return p ? p->evalRelativePath(sPath) : QString();
}

QString _CDbItemScriptable::makeFileLinkWithRelativePath(const QString& sPath) const
{
    const _CDbItem* p = _boundDb();
    return p ? p->makeFileLinkWithRelativePath(sPath) : QString();
}

QString _CDbItemScriptable::listBookmarks() const
{
    const _CDbItem* p = _boundDb();
    const _CBookmarkItems* pTable = p ? _CDbTableOps::bookmarks(*p) : nullptr;
    return pTable ? pTable->serialize() : QString();
}

QString _CDbItemScriptable::getBookmarkByID(double nBmID) const
{
    const _CDbItem* p = _boundDb();
    _CBookmarkItem x;
    return (p && p->selectBookmark(qint64(nBmID), x)) ? x.serialize() : QString();
}

QJSValue _CDbItemScriptable::parseKvxHyperlink(const QString& sUri) const
{
    const _CDbItem* p = _boundDb();
    QJSEngine* pEngine = qjsEngine(this);
    _CDbItem::_CKvxHyperlinkInfo x;
    // A link that cannot be parsed gives undefined, so a script has to test the result before
    // reading a property of it.
    if (!p || !pEngine || !p->parseKvxHyperlink(sUri, x))
        return QJSValue();
    QJSValue v = pEngine->newObject();
    // Stores one value under each of the names given. The names become separate properties: a
    // script that later assigns "file" leaves "qsfname" and "qsffile" as they were.
    auto put = [&v](std::initializer_list<const char*> vNames, const QJSValue& xValue) {
        for (const char* psz : vNames)
            v.setProperty(QLatin1String(psz), xValue);
    };
    put({"scheme"}, x.m_sScheme);
    // A link without a host is reported as "entry", so a script can choose by host without a case
    // for the empty one.
    put({"host"}, x.m_sHost.isEmpty() ? QStringLiteral("entry") : x.m_sHost);
    // Ids are passed as doubles, the script's own number type, which holds whole numbers exactly
    // up to 9007199254740992 (2 to the power of 53).
    put({"dbid"}, double(x.m_nDbId));
    put({"dbpath", "dbfile"}, x.m_sDbFile);
    put({"dbname"}, x.m_sDbName);
    put({"itemid"}, double(x.m_nItemId));
    put({"qsfpath", "itempath", "folder"}, x.m_sQsfPath);
    put({"qsfname", "qsffile", "file"}, x.m_sFileName);
    put({"itemtext"}, x.m_sItemText);
    put({"bkmkid", "bmid"}, double(x.m_nBkmkId));
    put({"bkmkname", "bmname"}, x.m_sBkmkName);
    put({"labelpath", "labelitem", "label"}, x.m_sLabelPath);
    return v;
}

// Unlike parseKvxHyperlink(), the two link makers are not const and work on a changeable database;
// bRO is passed straight on to it.
QString _CDbItemScriptable::makeHyperlinkOfQsfEntry(const QString& sDbPath, const QString& sQsfPath,
                                                    const QString& sQsfName, const QString& sItemText,
                                                    bool bRO)
{
    _CDbItem* p = _boundDb();
    return p ? p->makeHyperlinkOfQsfEntry(sDbPath, sQsfPath, sQsfName, sItemText, bRO) : QString();
}

QString _CDbItemScriptable::makeHyperlinkOfLabelItem(const QString& sDbPath, const QString& sLabelPath,
                                                     bool bRO)
{
    _CDbItem* p = _boundDb();
    return p ? p->makeHyperlinkOfLabelItem(sDbPath, sLabelPath, bRO) : QString();
}
