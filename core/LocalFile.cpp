// Path algebra of _CLocalFile.
#include "core/LocalFile.h"

#include "core/DeferFileDeletion.h"
#include "core/TemporaryFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

// Splits, joins, cleans and compares paths as text, taking both slashes as separators; only the
// file type query touches the disk. The small slash helpers serve the joining and splitting
// functions, and qualifyFilePath gives the cleaned form on which componentsOf and changeRoot
// build. The ancestor, parent and equality tests share one component walk that builds no lists.
// Comparisons are case-sensitive, and ".." is an ordinary component that is not resolved.
bool isSep(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

int leadingSeps(const QString& s)
{
    int n = 0;
    while (n < s.size() && isSep(s.at(n)))
        ++n;
    return n;
}

int trailingSeps(const QString& s)
{
    int n = 0;
    while (n < s.size() && isSep(s.at(s.size() - 1 - n)))
        ++n;
    return n;
}

QString forwardSlashes(const QString& s)
{
    QString sOut = s;
    return sOut.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

bool _CLocalFile::isFileNameValid(const QString& sName)
{
    static const QString s_sBad = QStringLiteral("\\/:*?\"<>|");
    if (sName.isEmpty())
        return false;
    for (QChar c : sName) {
        if (s_sBad.contains(c))
            return false;
    }
    return true;
}

QString _CLocalFile::eliminateBeginingSlashes(const QString& sPath)
{
    return sPath.mid(leadingSeps(sPath));
}

QString _CLocalFile::eliminateTrailingSlashes(const QString& sPath)
{
    return sPath.left(sPath.size() - trailingSeps(sPath));
}

QString _CLocalFile::ensureLeadingSlash(const QString& sPath, QChar c)
{
    const int n = leadingSeps(sPath);
    if (n == 0)
        return c + sPath;
    // Of several leading slashes the last one stays, in its own style, so c is used only when
    // there was none: "//a" has n = 2 and gives "/a".
    return n == 1 ? sPath : sPath.mid(n - 1);
}

QString _CLocalFile::ensureTrailingSlash(const QString& sPath, QChar c)
{
    const int n = trailingSeps(sPath);
    if (n == 0)
        return sPath + c;
    // Keeps the first slash of the trailing run: "a///" has size 4 and n = 3, so the left 2
    // characters remain, "a/".
    return n == 1 ? sPath : sPath.left(sPath.size() - n + 1);
}

QString _CLocalFile::concatenate(const QString& sA, const QString& sB, const QString& sSep)
{
    // Built in one buffer: deep outlines join long paths once per level.
    const int nA = sA.size() - trailingSeps(sA);
    const int iB = leadingSeps(sB);
    QString s;
    s.reserve(nA + sSep.size() + sB.size() - iB);
    // Only the slashes that meet at the joint are dropped: "/a//" and "/b" joined with "/" give
    // "/a/b". The separator is added even when one side is empty.
    s.append(sA.constData(), nA).append(sSep).append(sB.constData() + iB, sB.size() - iB);
    return s;
}

QString _CLocalFile::dirOf(const QString& sPath, bool bWithSlash)
{
    const QString s = forwardSlashes(sPath);
    const int i = s.lastIndexOf(QLatin1Char('/'));
    if (i < 0)
        return QString();
    return bWithSlash ? s.left(i + 1) : s.left(i);
}

QString _CLocalFile::parentOf(const QString& sPath)
{
    QString s = forwardSlashes(sPath);
    // Trailing slashes go first, so "a/b/" has the parent "a", whereas dirOf without its slash
    // gives "a/b".
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    const int i = s.lastIndexOf(QLatin1Char('/'));
    if (i < 0)
        return QString();
    s.truncate(i);
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

QString _CLocalFile::leafOf(const QString& sPath)
{
    const QString s = forwardSlashes(sPath);
    return s.mid(s.lastIndexOf(QLatin1Char('/')) + 1);
}

QString _CLocalFile::titleOf(const QString& sPath)
{
    const QString sLeaf = leafOf(sPath);
    const int i = sLeaf.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 does not start an extension here, so ".rc" is its own title; "b.tar.gz"
    // gives "b.tar".
    return i > 0 ? sLeaf.left(i) : sLeaf;
}

QString _CLocalFile::extOf(const QString& sPath, bool bWithDot)
{
    const QString sLeaf = leafOf(sPath);
    const int i = sLeaf.lastIndexOf(QLatin1Char('.'));
    if (i < 0)
        return QString();
    return sLeaf.mid(bWithDot ? i : i + 1);
}

QString _CLocalFile::qualifyFilePath(const QString& sPath, QChar cSep)
{
    if (sPath.isEmpty())
        return QString();
    QString s = sPath;
    if (cSep == QLatin1Char('/')) {
        s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    } else {
        s.replace(QLatin1Char('/'), cSep);
        if (cSep != QLatin1Char('\\'))
            s.replace(QLatin1Char('\\'), cSep);
    }
    QStringList vParts = s.split(cSep, Qt::SkipEmptyParts);
    // A leading "." is remembered because removeAll drops every one: "./a/./b" becomes "./a/b".
    const bool bDotFirst = !vParts.isEmpty() && vParts.first() == QLatin1String(".");
    vParts.removeAll(QStringLiteral("."));
    if (bDotFirst)
        vParts.prepend(QStringLiteral("."));
    QString sOut = vParts.join(cSep);
    if (s.startsWith(cSep) && !sOut.isEmpty()) {
        sOut.prepend(cSep);
        // Two or more leading separators are kept as exactly two, so "///a//b" becomes "//a/b" and
        // stays distinct from "/a/b".
        if (s.size() >= 3 && s.at(1) == cSep)
            sOut.prepend(cSep);
    }
    // A path of separators alone has no parts and got no prefix above, so this line makes "/" come
    // out as "/" and not "//".
    if (s.endsWith(cSep))
        sOut += cSep;
    return sOut;
}

QStringList _CLocalFile::componentsOf(const QString& sPath)
{
    return qualifyFilePath(sPath, QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

namespace {

// Steps through the components of a path as componentsOf gives them (either slash
// separates, empty parts and every "." but a leading one are left out) without making a
// list of them: the relations below compare paths of any depth in one pass each.
class _CComponentWalk
{
public:
    explicit _CComponentWalk(const QString& sPath) : m_p(sPath.constData()), m_n(sPath.size()) {}

    bool next(QStringView& vPart)
    {
        for (;;) {
            while (m_i < m_n && isSep(m_p[m_i]))
                ++m_i;
            if (m_i >= m_n)
                return false;
            const int iStart = m_i;
            while (m_i < m_n && !isSep(m_p[m_i]))
                ++m_i;
            // The flag is cleared by the first component whatever it is, so a "." is passed on
            // only in first place.
            const bool bFirst = m_bFirst;
            m_bFirst = false;
            if (!bFirst && m_i - iStart == 1 && m_p[iStart] == QLatin1Char('.'))
                continue;
            vPart = QStringView(m_p + iStart, m_i - iStart);
            return true;
        }
    }

private:
    // Points into the string given to the constructor, which must outlive the walk and the views
    // that next() hands out.
    const QChar* m_p;
    int m_n;
    int m_i = 0;
    bool m_bFirst = true;
};

// -1 when the components of sA are not the first components of sB; else the number of
// components sB has after them, counted up to nMax + 1.
int componentsBeyond(const QString& sA, const QString& sB, int nMax)
{
    _CComponentWalk xA(sA), xB(sB);
    QStringView vA, vB;
    while (xA.next(vA)) {
        // Running out of components in sB counts as a mismatch too, so a path is never beneath a
        // deeper one.
        if (!xB.next(vB) || vA != vB)
            return -1;
    }
    int n = 0;
    // Stops one past nMax, which is enough to tell "exactly nMax" from "more" without walking the
    // rest of a deep path.
    while (n <= nMax && xB.next(vB))
        ++n;
    return n;
}

} // namespace

bool _CLocalFile::isAncestorOf(const QString& sA, const QString& sB)
{
    if (sA.isEmpty() || sB.isEmpty())
        return false;
    return componentsBeyond(sA, sB, 0) >= 1;
}

bool _CLocalFile::isEquivalent(const QString& sA, const QString& sB)
{
    if (sA.isEmpty() || sB.isEmpty())
        return false;
    // Leading and trailing slashes do not count, so "/a/b/" and "a\b" are equivalent.
    return componentsBeyond(sA, sB, 0) == 0;
}

bool _CLocalFile::isParentOf(const QString& sA, const QString& sB)
{
    if (sA.isEmpty() || sB.isEmpty())
        return false;
    // The limit of 1 lets a grandchild count as 2: "a" is the parent of "a/b" but not of "a/b/c".
    return componentsBeyond(sA, sB, 1) == 1;
}

QString _CLocalFile::changeRoot(const QString& sPath, const QString& sOldRoot, const QString& sNewRoot)
{
    if (sPath.isEmpty())
        return QString();
    const QString sP = qualifyFilePath(sPath, QLatin1Char('/'));
    const QString sO = ensureTrailingSlash(qualifyFilePath(sOldRoot, QLatin1Char('/')), QLatin1Char('/'));
    const QString sN = ensureTrailingSlash(qualifyFilePath(sNewRoot, QLatin1Char('/')), QLatin1Char('/'));
    // The component tests ignore leading slashes, so startsWith is needed before cutting by
    // length. With "/old" and "/new", "/old/x" loses the 5 characters of "/old/" and gives
    // "/new/x".
    if ((isAncestorOf(sO, sP) || isEquivalent(sO, sP)) && sP.startsWith(sO))
        return concatenate(sN, sP.mid(sO.size()), QStringLiteral("/"));
    return QString();
}

QString _CLocalFile::changeExtension(const QString& sPath, const QString& sExt)
{
    if (sPath.isEmpty())
        return QString();
    const QString sTitle = titleOf(sPath);
    // A path that ends in a slash has no leaf to rename and gives an empty result.
    if (sTitle.isEmpty())
        return QString();
    QString sOut = dirOf(sPath, true) + sTitle;
    // The dot of sExt is optional, and an empty sExt just removes the extension: "a/b.tar.gz" with
    // "zip" gives "a/b.tar.zip".
    if (!sExt.isEmpty())
        sOut += sExt.startsWith(QLatin1Char('.')) ? sExt : QLatin1Char('.') + sExt;
    return sOut;
}

QString _CLocalFile::relativePath(const QString& sPath, const QString& sBase)
{
    if (sPath.isEmpty() || sBase.isEmpty())
        return QString();
    const QString sB = forwardSlashes(ensureTrailingSlash(sBase, QLatin1Char('/')));
    const QString sP = forwardSlashes(sPath);
    // The slash at the end of the base keeps "/ab" from passing as a path under "/a". This
    // compares text, not components, so a doubled slash or a "." must match as written.
    if (sB.size() < sP.size() && sP.startsWith(sB))
        return sP.mid(sB.size());
    return QString();
}

QString _CLocalFile::fileType(const QString& sExt)
{
    // The answer is the one Qt's file icon provider gives on this platform for a real file
    // of that name ("%1 File" by suffix, "File" without one, "Unknown" when there is no
    // file), made here without the widgets module. The probe file is created exclusively
    // and removed at the end.
    const QString sPath = _CTemporaryFile()._getTempFile(QString(), sExt);
    _CDeferFileDeletion xDelete(sPath, true);
    if (!sPath.isEmpty() && !QFileInfo(sPath).isFile()) {
        QFile xFile(sPath);
        // NewOnly makes the open fail if the name was taken after the check above, so an existing
        // file is not truncated.
        if (xFile.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            xFile.close();
    }
    const QFileInfo xInfo(sPath);
    if (sPath.isEmpty() || !xInfo.isFile())
        return QCoreApplication::translate("QFileDialog", "Unknown");
    const QString sSuffix = xInfo.suffix();
    if (sSuffix.isEmpty())
        return QCoreApplication::translate("QFileDialog", "File");
    return QCoreApplication::translate("QFileDialog", "%1 File").arg(sSuffix);
}
