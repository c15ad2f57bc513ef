// Path algebra for local paths and "/"-separated storage paths: split, join, normalise,
// compare and rebase without touching the file system (except fileType). Both "/" and
// "\" are separators on input; rebuilt paths use "/" unless a separator is given.
// Comparisons are exact and case-sensitive; ".." is never resolved.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

class _CLocalFile
{
public:
    // Not empty and free of \ / : * ? " < > |
    static bool isFileNameValid(const QString& sName);

    static QString eliminateBeginingSlashes(const QString& sPath);
    static QString eliminateTrailingSlashes(const QString& sPath);
    // Exactly one separator at the start (end): adds c when there is none, keeps a single
    // one as it is, reduces several to one.
    static QString ensureLeadingSlash(const QString& sPath, QChar c = QLatin1Char('/'));
    static QString ensureTrailingSlash(const QString& sPath, QChar c = QLatin1Char('/'));

    // sA without trailing separators, sSep, sB without leading separators.
    static QString concatenate(const QString& sA, const QString& sB,
                               const QString& sSep = QStringLiteral("/"));

    // Before the last separator (plus "/" with bWithSlash); empty without a separator.
    static QString dirOf(const QString& sPath, bool bWithSlash = false);
    // Before the last separator once trailing ones are gone; never ends in "/".
    static QString parentOf(const QString& sPath);
    // After the last separator; empty when the path ends in one.
    static QString leafOf(const QString& sPath);
    // The leaf up to its last dot, unless that dot starts the leaf.
    static QString titleOf(const QString& sPath);
    // After the leaf's last dot (with it when bWithDot); a leading dot counts here.
    static QString extOf(const QString& sPath, bool bWithDot = false);

    // Unified separators, empty and "." components removed (a leading "." kept), one leading
    // separator kept (two for a network share), a trailing one kept.
    static QString qualifyFilePath(const QString& sPath, QChar cSep = QLatin1Char('/'));

    static bool isAncestorOf(const QString& sA, const QString& sB); // sB strictly below sA
    static bool isEquivalent(const QString& sA, const QString& sB); // same components
    static bool isParentOf(const QString& sA, const QString& sB);   // sB directly in sA
    static bool isChildOf(const QString& sA, const QString& sB) { return isParentOf(sB, sA); }
    static bool isDescendantOf(const QString& sA, const QString& sB) { return isAncestorOf(sB, sA); }
    static bool contains(const QString& sA, const QString& sB)
    {
        return isAncestorOf(sA, sB) || isEquivalent(sA, sB);
    }

    // The path moved from below sOldRoot to below sNewRoot; empty when it is not below it.
    static QString changeRoot(const QString& sPath, const QString& sOldRoot, const QString& sNewRoot);
    // Folder part with "/", the title, and the new extension (removed when sExt is empty).
    static QString changeExtension(const QString& sPath, const QString& sExt);
    // The rest of sPath after the folder sBase; empty when sPath is not below it.
    static QString relativePath(const QString& sPath, const QString& sBase);

    // The system's type description of files with this extension (no dot).
    static QString fileType(const QString& sExt);

private:
    static QStringList componentsOf(const QString& sPath);
};
