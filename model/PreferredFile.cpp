// Choosing an item's document by a preference list of extensions.
#include "model/PreferredFile.h"

#include "core/LocalFile.h"

// Supplies a fixed list of start-page names, built once on first use, and separately picks one
// file from a list by ranked groups of extensions, working on its arguments alone.
const QStringList& _CPreferredFile::startPages()
{
    static const QStringList v = {QStringLiteral("index.html"),   QStringLiteral("index.htm"),
                                  QStringLiteral("default.html"), QStringLiteral("default.htm"),
                                  QStringLiteral("home.html"),    QStringLiteral("home.htm")};
    return v;
}

QString _CPreferredFile::chooseByPreference(const QStringList& vFiles, const QString& sPrefList)
{
    if (vFiles.isEmpty())
        return QString();
    QString sList = sPrefList.trimmed().toLower();
    sList.remove(QLatin1Char('.'));
    if (sList.isEmpty())
        return QString();
    const QStringList vGroups = sList.split(QLatin1Char('>'), Qt::SkipEmptyParts);
    for (const QString& sGroup : vGroups) {
        const QStringList vExts = sGroup.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // The files' own order decides within a group: with a.txt before c.html, the group
        // "html;txt" gives a.txt. A later group counts only when no file matched an earlier one.
        for (const QString& sFile : vFiles) {
            if (vExts.contains(_CLocalFile::extOf(sFile).toLower()))
                return sFile;
        }
    }
    return QString();
}
