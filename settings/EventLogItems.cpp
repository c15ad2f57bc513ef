// The event log sink.
#include "settings/EventLogItems.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QList<_CEventLogItem> _CEventLogItems::s_vEventLogs;
QString _CEventLogItems::s_sAppEventsLogFile;

namespace {

// The text up to its first zero character, as UTF-8.
QByteArray utf8UpToZero(const QString& sText)
{
    const int iZero = sText.indexOf(QChar(0));
    return (iZero < 0 ? sText : sText.left(iZero)).toUtf8();
}

QByteArray timestamp()
{
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8();
}

// Creates a missing log file with its byte-order mark and first line. Nothing is created
// through a link, and the file is readable by its owner only (messages may be private).
void createLogFile(const QByteArray& xPath)
{
    struct stat st;
    if (::lstat(xPath.constData(), &st) == 0)
        return; // something is there already
    const int fd = ::open(xPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray xHead = QByteArray("\xEF\xBB\xBF") + timestamp() + " Runtime events log file created.\n";
    const ssize_t n = ::write(fd, xHead.constData(), size_t(xHead.size()));
    (void)n; // a short write is not reported: reporting would be a log message itself
    ::close(fd);
}

} // namespace

_CEventLogItem::_CEventLogItem(int nType, const QString& sText)
    : tTime(QDateTime::currentSecsSinceEpoch()), nType(nType), sText(sText)
{
}

QString _CEventLogItem::typeChar(int nType)
{
    static const char* const s_vChars[] = {".", "?", "!", "*", ">", "$"};
    if (nType < 0 || nType > 5)
        return QStringLiteral(" ");
    return QString::fromLatin1(s_vChars[nType]);
}

_CEventLogItems::~_CEventLogItems()
{
    if (!vParts.isEmpty()) {
        const QString sText = vParts.join(QLatin1Char(' '));
        vParts.clear();
        push(sText);
    }
}

void _CEventLogItems::push(const QString& sText)
{
    s_vEventLogs.append(_CEventLogItem(nType, sText));

    const QByteArray xText = utf8UpToZero(sText);
    std::fwrite(xText.constData(), 1, size_t(xText.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);

    if (s_sAppEventsLogFile.isEmpty())
        return;
    const QByteArray xPath = QFile::encodeName(s_sAppEventsLogFile);
    createLogFile(xPath);
    if (!QFileInfo(s_sAppEventsLogFile).isFile())
        return;
    QFile xFile(s_sAppEventsLogFile);
    if (!xFile.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    xFile.write(timestamp() + ' ' + xText + '\n');
    xFile.close();
}

void _CEventLogItems::messageHandler(QtMsgType eType, const QMessageLogContext&, const QString& sMsg)
{
    _CEventLogItems(static_cast<int>(eType)).push(sMsg);
}
