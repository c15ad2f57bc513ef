// The debug log file.
#include "core/DebugInfoLogging.h"

#include "core/LocalFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

QString& pathOverride()
{
    static QString s_sPath;
    return s_sPath;
}

} // namespace

void _CDebugInfoLogging::setLogFilePath(const QString& sPath)
{
    pathOverride() = sPath;
}

QString _CDebugInfoLogging::logFilePath()
{
    if (!pathOverride().isEmpty())
        return pathOverride();
    return _CLocalFile::changeExtension(QCoreApplication::applicationFilePath(), QStringLiteral("log"));
}

void _CDebugInfoLogging::log(const QString& sText)
{
    const QString sPath = logFilePath();
    if (sPath.isEmpty())
        return;
    QFile xFile(sPath);
    if (!xFile.open(QIODevice::ReadWrite | QIODevice::Append))
        return;
    xFile.write("\r\n");
    xFile.write(sText.toUtf8());
    xFile.close();
}

void _CDebugInfoLogging::clear()
{
    const QString sPath = logFilePath();
    if (!sPath.isEmpty() && QFileInfo(sPath).isFile())
        QFile::remove(sPath);
}
