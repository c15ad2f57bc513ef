// Backup file names.
#include "model/BackupName.h"

#include "core/LocalFile.h"

#include <QFileInfo>

// Assembles the backup path from folder, title and optional parts, then lengthens it until it no
// longer names the database; it reads file information but writes nothing.
QString _CBackupName::make(const QString& sDbPath, const QString& sFolder, const QDate& dToday,
                           bool bDateStamp, bool bKeepExt)
{
    const QString sDir =
        (!sFolder.isEmpty() && QFileInfo(sFolder).isDir()) ? sFolder : QFileInfo(sDbPath).absolutePath();
    QString sName = _CLocalFile::titleOf(sDbPath);
    if (bDateStamp)
        sName += QLatin1Char('_') + dToday.toString(QStringLiteral("yyyyMMdd"));
    if (bKeepExt)
        sName += QStringLiteral(".kvx");
    sName += QStringLiteral(".bak");
    QString sPath = _CLocalFile::concatenate(_CLocalFile::qualifyFilePath(sDir, QLatin1Char('/')), sName);

    const QFileInfo xDb(sDbPath);
    auto isDbItself = [&xDb](const QString& s) {
        const QFileInfo x(s);
        // Canonical paths resolve symbolic links, so a link to the database counts as the
        // database; they are empty for missing files, hence both must exist.
        if (xDb.exists() && x.exists())
            return x.canonicalFilePath() == xDb.canonicalFilePath();
        return QFileInfo(s).absoluteFilePath() == xDb.absoluteFilePath();
    };
    // Repeats because the longer name, say a.bak.bak after a.bak, may itself link to the database.
    while (isDbItself(sPath))
        sPath += QStringLiteral(".bak");
    return sPath;
}
