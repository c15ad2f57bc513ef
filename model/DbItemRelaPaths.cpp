// Relative-path variables of a database: the predefined ones, applying them to absolute
// paths and evaluating references at the start of stored paths.
#include "model/DbItem.h"

#include "core/LocalFile.h"
#include "core/Url.h"
#include "settings/AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace {
using _TAddVar = std::function<void(const _CRelaPathVar&)>;

void addVar(const _TAddVar& fnAdd, const char* pszKey, const QString& sVal)
{
    fnAdd(_CRelaPathVar(QLatin1String(pszKey), sVal, QString()));
}

// Passes the variables of the groups chosen by nBits to fnAdd: 1 for the predefined ones, 2 for
// the database's own, 4 for further ones that evalRelativePath understands. The order inside a
// group matters, because callers walk their lists from the end, where the later entry wins a tie.
void listRelaPaths(const _CDbItem& xDb, int nBits, const _TAddVar& fnAdd)
{
    const QString sDbFolder = _CLocalFile::dirOf(xDb.dbFilePath(), false);
    if (nBits & 1) {
        addVar(fnAdd, "TEMP", QDir::tempPath());
        addVar(fnAdd, "HOME", QDir::homePath());
        addVar(fnAdd, "DB", sDbFolder);
    }
    if (nBits & 2)
        for (const _CRelaPathVar& x : xDb.m_xRelaPaths.items())
            fnAdd(x);
    // References from this group are resolved but not written by applyRelativePath, which asks for
    // groups 1 and 2 only. Several are second names for a value of group 1, such as CURDB for DB.
    if (nBits & 4) {
        addVar(fnAdd, "TMP", QDir::tempPath());
        addVar(fnAdd, "PROFILE", QDir::homePath());
        addVar(fnAdd, "USERPROFILE", QDir::homePath());
        addVar(fnAdd, "CWD", QDir::currentPath());
        addVar(fnAdd, "APP", QCoreApplication::applicationDirPath());
        addVar(fnAdd, "EXE", QCoreApplication::applicationDirPath());
        addVar(fnAdd, "CURDB", sDbFolder);
        addVar(fnAdd, "SCRIPTS", g_xOpt.getPathToScripts());
        addVar(fnAdd, "PLUGINS", g_xOpt.getPathToPlugins());
        addVar(fnAdd, "THEMES", g_xOpt.getPathToUIThemes());
        addVar(fnAdd, "CURTHEME", g_xOpt.getPathToCurUITheme());
        addVar(fnAdd, "COMMONTHEME", g_xOpt.getPathToCommonUITheme());
        addVar(fnAdd, "BASETHEME", g_xOpt.getPathToBaseUITheme());
        addVar(fnAdd, "SPECS", g_xOpt.getPathToSpecs());
    }
}

bool startsWithSlash(const QString& s)
{
    return s.startsWith(QLatin1Char('/')) || s.startsWith(QLatin1Char('\\'));
}
} // namespace

// The read-only test comes first, so a refused call leaves m_xRelaPaths untouched and returns
// false.
bool _CDbItem::setRelaPathVar(const QString& sKey, const QString& sVal, const QString& sRemark)
{
    return !isReadonly() && m_xRelaPaths.setVar(sKey, sVal, sRemark);
}

int _CDbItem::removeRelaPathVar(const QString& sKey)
{
    return isReadonly() ? 0 : m_xRelaPaths.remove(sKey);
}

void _CDbItem::_listRelativePaths(_CPredVector<_CRelaPathVar>& vOut, int nBits) const
{
    listRelaPaths(*this, nBits, [&vOut](const _CRelaPathVar& x) { vOut(x); });
}

void _CDbItem::_listRelativePaths(_CPredQList<_CRelaPathVar>& vOut, int nBits) const
{
    listRelaPaths(*this, nBits, [&vOut](const _CRelaPathVar& x) { vOut(x); });
}

// n picks the groups: 0 gives the predefined variables, 1 the database's own, -1 both, and another
// value an empty text. Valid variables are serialized with CRLF between them and none after the
// last.
QString _CDbItem::listRelativePaths(int n) const
{
    int nBits = 0;
    switch (n) {
    case 0:
        nBits = 1;
        break;
    case 1:
        nBits = 2;
        break;
    case -1:
        nBits = 1 | 2;
        break;
    default:
        return QString();
    }
    _CPredVector<_CRelaPathVar> v;
    _listRelativePaths(v, nBits);
    QStringList vLines;
    for (const _CRelaPathVar& x : v)
        if (x.isValid())
            vLines << x.serialize();
    return vLines.join(QStringLiteral("\r\n"));
}

// Replaces a known folder at the start of a path by a reference to its variable, at most once.
// With HOME at /home/u and DB at /home/u/notes, the path /home/u/notes/a.txt becomes the DB
// reference followed by /a.txt, since the longer value is tried first. Backslashes turn into
// slashes even when no variable fits.
QString _CDbItem::applyRelativePath(const QString& sPath) const
{
    QString sResult = sPath;
    sResult.replace(QLatin1Char('\\'), QLatin1Char('/'));
    _CPredVector<_CRelaPathVar> v;
    _listRelativePaths(v, 1 | 2);
    // Longest value first; among equal lengths the later in the list (own variables, then
    // DB, HOME, TEMP).
    std::stable_sort(v.begin(), v.end(), [](const _CRelaPathVar& a, const _CRelaPathVar& b) {
        return a.m_sVal.size() < b.m_sVal.size();
    });
    for (auto it = v.crbegin(); it != v.crend(); ++it) {
        if (!it->isValid())
            continue;
        const QString sVal = _CRelaPathVar::validateVal(it->m_sVal);
        if (!sResult.startsWith(sVal, Qt::CaseSensitive))
            continue;
        // The value must end where a path segment ends: /home/u may not claim /home/user/a.txt,
        // where the next character is s. A path equal to the value passes, and so does a value
        // that itself ends in a slash, such as a root folder.
        const bool bBoundary = sResult.size() <= sVal.size() ||
                               startsWithSlash(sResult.mid(sVal.size(), 1)) ||
                               sVal.endsWith(QLatin1Char('/'));
        if (!bBoundary)
            continue;
        sResult.replace(0, sVal.size(), _CRelaPathVar::varName(it->m_sKey));
        break;
    }
    return sResult;
}

QString _CDbItem::makeFileLinkWithRelativePath(const QString& sLocalFile) const
{
    if (sLocalFile.isEmpty())
        return QString();
    return _CUrl::fromLocalFile(applyRelativePath(sLocalFile), true);
}

// Reverses applyRelativePath: resolves a leading ./ or one leading variable reference, then fills
// in the highlight style name wherever it stands. A path with none of these comes back unchanged.
QString _CDbItem::evalRelativePath(const QString& sPath) const
{
    QString sResult = sPath;
    if (sResult.startsWith(QLatin1String("./")) || sResult.startsWith(QLatin1String(".\\"))) {
        // Relative to the database's folder; without an open database there is none.
        const QString sDbFolder = _CLocalFile::dirOf(m_sDbFilePath, false);
        if (!sDbFolder.isEmpty())
            sResult = _CLocalFile::qualifyFilePath(
                _CLocalFile::concatenate(sDbFolder, sResult, QStringLiteral("/")), QLatin1Char('/'));
    } else {
        // The list is read backwards, so the groups are tried in the order 1, 4, 2: a database
        // variable whose key equals a predefined one does not replace it here.
        _CPredVector<_CRelaPathVar> v;
        _listRelativePaths(v, 2);
        _listRelativePaths(v, 4);
        _listRelativePaths(v, 1);
        for (auto it = v.crbegin(); it != v.crend(); ++it) {
            if (!it->isValid())
                continue;
            const QString sRef = _CRelaPathVar::varName(it->m_sKey);
            if (sResult.startsWith(sRef, Qt::CaseInsensitive)) {
                sResult.replace(0, sRef.size(), it->m_sVal);
                break;
            }
            // A path taken from a URL has a slash before the reference, as in /${curtheme}/a.css.
            // That slash goes too, otherwise an absolute value such as /opt/t would come out as
            // //opt/t/a.css.
            if (sResult.startsWith(QLatin1Char('/') + sRef, Qt::CaseInsensitive)) {
                sResult.replace(0, sRef.size() + 1, it->m_sVal);
                break;
            }
        }
    }
    const QString sStyle = g_xOpt.m_sHtmlEditSyntaxHighlightStyleName;
    sResult.replace(QStringLiteral("${SyntaxHighlightStyleName}"),
                    sStyle.isEmpty() ? QStringLiteral("default") : sStyle, Qt::CaseSensitive);
    return sResult;
}
