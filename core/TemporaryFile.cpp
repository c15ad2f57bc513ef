// Exclusive creation of temporary files.
#include "core/TemporaryFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator64>
#include <QRegularExpression>

#include <ctime>

namespace {

// Guards against a folder that is being filled with our names faster than we make them.
constexpr int kMaxAttempts = 10000;

} // namespace

_CTemporaryFile::_CTemporaryFile() : m_sFolder(QDir::tempPath()) {}

quint32 _CTemporaryFile::_randomPart() const
{
    return static_cast<quint32>(QRandomGenerator64::global()->generate());
}

QString _CTemporaryFile::_getTempFile(const QString& sPrefix, const QString& sExt) const
{
    static const QRegularExpression s_reDots(QStringLiteral("^[.]+"));
    QString sPre = sPrefix.trimmed();
    QString sSuffix = sExt.trimmed().remove(s_reDots);
    if (sPre.isEmpty())
        sPre = QStringLiteral("~ph");
    if (sSuffix.isEmpty())
        sSuffix = QStringLiteral("tmp");

    QString sDir = m_sFolder.isEmpty() ? QDir::tempPath() : m_sFolder;
    while (sDir.size() > 1 && (sDir.endsWith(QLatin1Char('/')) || sDir.endsWith(QLatin1Char('\\'))))
        sDir.chop(1);

    for (int i = 0; i < kMaxAttempts; ++i) {
        // one multi-argument arg(): a "%" in the prefix must not be substituted again
        const QString sName = QStringLiteral("%1%2_%3.%4")
                                  .arg(sPre, QString::number(static_cast<qulonglong>(std::time(nullptr)), 16),
                                       QString::number(_randomPart(), 16), sSuffix);
        const QString sPath =
            sDir.endsWith(QLatin1Char('/')) ? sDir + sName : sDir + QLatin1Char('/') + sName;
        QFile xFile(sPath);
        if (xFile.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // the shared temporary folder is readable by others; the contents are not theirs
            xFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            xFile.close();
            return sPath;
        }
        const QFileInfo xInfo(sPath);
        if (!xInfo.exists() && !xInfo.isSymLink())
            return QString(); // not a name conflict: the folder cannot take the file
        qDebug().noquote() << "tempFileConflict:" << sPath;
    }
    return QString();
}
