// The event log sink.
#include "settings/EventLogItems.h"

#include <QDateTime>
#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QList<_CEventLogItem> _CEventLogItems::s_vEventLogs;
qint64 _CEventLogItems::s_nEventLogsDropped = 0;
qint64 _CEventLogItems::s_nEventLogBytes = 0;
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

// Appends one line to the log file. A link put at the path after the file was made is not
// followed, and anything but a regular file (a folder, a pipe, a device) gets nothing; the
// pipe is not waited on.
void appendToLogFile(const QByteArray& xPath, const QByteArray& xLine)
{
    const int fd = ::open(xPath.constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const ssize_t n = ::write(fd, xLine.constData(), size_t(xLine.size()));
        (void)n; // as above: a failed write cannot be reported through the log
    }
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

qint64 _CEventLogItems::costOf(const _CEventLogItem& x)
{
    // The list's pointer, the item's own block and the text's header, with the heap's share.
    constexpr qint64 kItem = 96;
    return 2 * qint64(x.sText.size()) + kItem;
}

void _CEventLogItems::clear()
{
    s_vEventLogs.clear();
    s_nEventLogsDropped = 0;
    s_nEventLogBytes = 0;
}

void _CEventLogItems::push(const QString& sText)
{
    if (s_vEventLogs.isEmpty())
        s_nEventLogBytes = 0; // emptied by its owner's hand (the tests do)
    s_vEventLogs.append(_CEventLogItem(nType, sText));
    // A message the logger's stream made comes with the room it grew into; the kept copy
    // takes what its text needs, so that the bound counts what is held.
    s_vEventLogs.last().sText.squeeze();
    s_nEventLogBytes += costOf(s_vEventLogs.constLast());
    while (s_nEventLogBytes > kMemoryBound && s_vEventLogs.size() > 1) {
        s_nEventLogBytes -= costOf(s_vEventLogs.constFirst());
        s_vEventLogs.removeFirst();
        ++s_nEventLogsDropped;
    }

    const QByteArray xText = utf8UpToZero(sText);
    std::fwrite(xText.constData(), 1, size_t(xText.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);

    if (s_sAppEventsLogFile.isEmpty())
        return;
    const QByteArray xPath = QFile::encodeName(s_sAppEventsLogFile);
    createLogFile(xPath);
    appendToLogFile(xPath, timestamp() + ' ' + xText + '\n');
}

void _CEventLogItems::messageHandler(QtMsgType eType, const QMessageLogContext&, const QString& sMsg)
{
    _CEventLogItems(static_cast<int>(eType)).push(sMsg);
}
