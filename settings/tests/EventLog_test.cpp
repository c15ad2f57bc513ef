// The event log: list, standard error and log file with its first line, re-creation after
// deletion, zero characters, type marks and the message handler.
#include "settings/EventLogItems.h"

#include "settings/tests/SettingsTestUtil.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using settings_test::q;
using settings_test::readBytes;

// Redirects standard error into a file for its lifetime.
class StderrCapture
{
public:
    // Descriptor 2 itself is redirected, so text written through stdio and text written straight
    // to the descriptor both land in the file. The old target is kept as a duplicate for
    // restore(). Flushing first sends text that is already buffered to the old target and not into
    // the capture.
    explicit StderrCapture(const QString& sPath) : m_sPath(sPath)
    {
        std::fflush(stderr);
        m_fdOld = ::dup(2);
        const int fd = ::open(QFile::encodeName(sPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StderrCapture() { restore(); }
    // Reading ends the capture: whatever is written to standard error afterwards goes to the real
    // one again. Call it after the last push whose output is to be checked.
    QByteArray text()
    {
        restore();
        return readBytes(m_sPath);
    }

private:
    // Runs from text() and again from the destructor; m_fdOld at -1 makes the second call do
    // nothing.
    void restore()
    {
        if (m_fdOld < 0)
            return;
        // Must come before the descriptor is switched back, or text still buffered would miss the
        // file and appear on the real standard error.
        std::fflush(stderr);
        ::dup2(m_fdOld, 2);
        ::close(m_fdOld);
        m_fdOld = -1;
    }
    QString m_sPath;
    int m_fdOld = -1;
};

// The log's list, drop count and file path are static and outlive a test, so SetUp empties them
// for a known start. TearDown clears the path again, so that messages logged after a test do not
// go to a file in that test's folder.
class EventLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _CEventLogItems::clear();
        _CEventLogItems::s_sAppEventsLogFile.clear();
    }
    void TearDown() override { _CEventLogItems::s_sAppEventsLogFile.clear(); }
    tarnel_test::TempDir m_xDir;
};

// Matches one line without its line feed and captures what follows the timestamp:
// "2024-01-02T03:04:05.678 first" gives "first".
const QRegularExpression& lineForm()
{
    static const QRegularExpression s_re(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} (.*)$"));
    return s_re;
}

// The text parts of the file's lines after their timestamps; "" for a line of another form.
QStringList textsOfLines(const QByteArray& xFile)
{
    QStringList vTexts;
    // The first three bytes are the byte order mark, which would otherwise keep the first line
    // from matching. Callers check for the mark themselves. Skipping empty parts drops the piece
    // after the last line feed.
    for (const QString& sLine :
         QString::fromUtf8(xFile.mid(3)).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const auto m = lineForm().match(sLine);
        vTexts << (m.hasMatch() ? m.captured(1) : QString());
    }
    return vTexts;
}

TEST_F(EventLog, WithoutLogFileListAndStandardErrorOnly)
{
    StderrCapture xErr(q(m_xDir.file("stderr.txt")));
    _CEventLogItems(0).push(QStringLiteral("hello \u00e9"));
    EXPECT_EQ(xErr.text(), QByteArray("hello \xc3\xa9\n"));
    ASSERT_EQ(_CEventLogItems::s_vEventLogs.size(), 1);
    EXPECT_EQ(_CEventLogItems::s_vEventLogs[0].nType, 0);
    EXPECT_EQ(_CEventLogItems::s_vEventLogs[0].sText, QStringLiteral("hello \u00e9"));
    EXPECT_GT(_CEventLogItems::s_vEventLogs[0].tTime, 1600000000);
    // With an empty path no log file may appear, so the capture's own file is the only one in the
    // folder.
    EXPECT_EQ(QDir(q(m_xDir.path())).entryList(QDir::Files), QStringList{QStringLiteral("stderr.txt")});
}

TEST_F(EventLog, NewFileStartsWithBomAndCreationLineAndStartsAgainAfterDeletion)
{
    const QString sLog = q(m_xDir.file("events.log"));
    _CEventLogItems::s_sAppEventsLogFile = sLog;
    StderrCapture xErr(q(m_xDir.file("stderr.txt")));
    _CEventLogItems(1).push(QStringLiteral("first"));
    _CEventLogItems(4).push(QStringLiteral("two\nlines"));
    QByteArray xFile = readBytes(sLog);
    ASSERT_TRUE(xFile.startsWith("\xEF\xBB\xBF"));
    // The second message makes two lines in the file, and only the first has a timestamp. "lines"
    // therefore fails the pattern and shows up as the empty last element.
    EXPECT_EQ(textsOfLines(xFile), (QStringList{QStringLiteral("Runtime events log file created."),
                                                QStringLiteral("first"), QStringLiteral("two"), QString()}))
        << "a line feed in a message is written as it is";
    EXPECT_EQ(QFileInfo(sLog).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    // The path stays set while the file goes away, so the next push has to notice this and begin a
    // new file with mark and creation line.
    ASSERT_TRUE(QFile::remove(sLog));
    _CEventLogItems(2).push(QStringLiteral("after deletion"));
    xFile = readBytes(sLog);
    ASSERT_TRUE(xFile.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(textsOfLines(xFile), (QStringList{QStringLiteral("Runtime events log file created."),
                                                QStringLiteral("after deletion")}));
    // The creation line belongs to the file alone: it is missing here, and the list counts just
    // the three pushed messages.
    EXPECT_EQ(xErr.text(), QByteArray("first\ntwo\nlines\nafter deletion\n"));
    EXPECT_EQ(_CEventLogItems::s_vEventLogs.size(), 3);
}

TEST_F(EventLog, ZeroCharacterCutsStandardErrorAndFileButNotTheList)
{
    _CEventLogItems::s_sAppEventsLogFile = q(m_xDir.file("events.log"));
    StderrCapture xErr(q(m_xDir.file("stderr.txt")));
    const QString sMsg = QStringLiteral("before") + QChar(0) + QStringLiteral("after");
    _CEventLogItems(7).push(sMsg);
    EXPECT_EQ(xErr.text(), QByteArray("before\n"));
    // Index 0 is the creation line, so the message is at 1; value() gives an empty string instead
    // of failing if the line is absent.
    EXPECT_EQ(textsOfLines(readBytes(_CEventLogItems::s_sAppEventsLogFile)).value(1),
              QStringLiteral("before"));
    ASSERT_EQ(_CEventLogItems::s_vEventLogs.size(), 1);
    EXPECT_EQ(_CEventLogItems::s_vEventLogs[0].sText, sMsg);
    EXPECT_EQ(_CEventLogItems::s_vEventLogs[0].nType, 7);
}

TEST_F(EventLog, FolderOrDanglingLinkAsLogFileWritesNothing)
{
    StderrCapture xErr(q(m_xDir.file("stderr.txt")));
    _CEventLogItems::s_sAppEventsLogFile = q(m_xDir.path());
    _CEventLogItems(0).push(QStringLiteral("into a folder"));
    const QString sTarget = q(m_xDir.file("elsewhere.log"));
    const QString sLink = q(m_xDir.file("link.log"));
    // The target does not exist, so an ordinary creating open would follow the link and make it.
    // That is why the target's absence is checked below.
    ASSERT_TRUE(QFile::link(sTarget, sLink));
    _CEventLogItems::s_sAppEventsLogFile = sLink;
    _CEventLogItems(0).push(QStringLiteral("through a link"));
    EXPECT_FALSE(QFileInfo::exists(sTarget)) << "the log is never created through a link";
    EXPECT_EQ(_CEventLogItems::s_vEventLogs.size(), 2);
}

// Something put at the log path after the log was made: a link to another file of the
// user's, or a pipe that nobody reads. The link is not followed and the pipe is neither
// written nor waited on; the entries still reach the list and standard error.
TEST_F(EventLog, LinkOrPipePutAtTheLogPathLaterGetsNothing)
{
    const QString sLog = q(m_xDir.file("events.log"));
    const QString sOther = q(m_xDir.file("other.txt"));
    // The temporary creates an empty file and closes it at the end of the statement.
    ASSERT_TRUE(QFile(sOther).open(QIODevice::WriteOnly));
    _CEventLogItems::s_sAppEventsLogFile = sLog;
    StderrCapture xErr(q(m_xDir.file("stderr.txt")));
    _CEventLogItems(0).push(QStringLiteral("into the log"));
    ASSERT_EQ(textsOfLines(readBytes(sLog)).value(1), QStringLiteral("into the log"));

    ASSERT_TRUE(QFile::remove(sLog));
    ASSERT_TRUE(QFile::link(sOther, sLog));
    _CEventLogItems(0).push(QStringLiteral("through the link"));
    EXPECT_EQ(readBytes(sOther), QByteArray()) << "the log is never written through a link";

    ASSERT_TRUE(QFile::remove(sLog));
    ASSERT_EQ(::mkfifo(QFile::encodeName(sLog).constData(), 0600), 0);
    _CEventLogItems(0).push(QStringLiteral("into a pipe")); // returns: nothing waits for a reader
    // O_NONBLOCK lets the open succeed without a writer and keeps the read below from waiting.
    // From here on the pipe has a reader, so the next push could write into it; that it does not
    // shows that the missing reader was not the only obstacle.
    const int fdRead = ::open(QFile::encodeName(sLog).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fdRead, 0);
    _CEventLogItems(0).push(QStringLiteral("into a read pipe"));
    char aBuf[64];
    // No data shows as 0 when no writer has the pipe open, or as -1 when one does; both pass.
    EXPECT_LE(::read(fdRead, aBuf, sizeof aBuf), 0) << "nothing is written into a pipe";
    ::close(fdRead);
    EXPECT_EQ(xErr.text(), QByteArray("into the log\nthrough the link\ninto a pipe\ninto a read pipe\n"));
    EXPECT_EQ(_CEventLogItems::s_vEventLogs.size(), 4);
}

TEST_F(EventLog, TypeMarksPartsAndMessageHandler)
{
    const char* vMarks[] = {".", "?", "!", "*", ">", "$", " ", " "};
    // The last round asks for type -1, which gets a blank just as 6 does.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(_CEventLogItem::typeChar(i == 7 ? -1 : i), QString::fromLatin1(vMarks[i])) << i;

    StderrCapture xErr(q(m_xDir.file("stderr.txt")));
    {
        // Nothing calls push here: the parts are joined with single spaces and logged when xSender
        // goes out of scope, hence the block.
        _CEventLogItems xSender(5);
        xSender.vParts << QStringLiteral("js:") << QStringLiteral("two") << QStringLiteral("parts");
    }
    // The previous handler is put back before the checks. The handler maps a warning to type 1 and
    // an info message to type 4.
    const auto pOld = qInstallMessageHandler(_CEventLogItems::messageHandler);
    qWarning().noquote() << "Invalid UI theme:"
                         << "x";
    qInfo("info %d", 3);
    qInstallMessageHandler(pOld);
    ASSERT_EQ(_CEventLogItems::s_vEventLogs.size(), 3);
    EXPECT_EQ(_CEventLogItems::s_vEventLogs[0].sText, QStringLiteral("js: two parts"));
    EXPECT_EQ(_CEventLogItems::s_vEventLogs[0].nType, 5);
    EXPECT_EQ(_CEventLogItems::s_vEventLogs[1].sText, QStringLiteral("Invalid UI theme: x"));
    EXPECT_EQ(_CEventLogItems::s_vEventLogs[1].nType, 1);
    EXPECT_EQ(_CEventLogItems::s_vEventLogs[2].nType, 4);
}

// The program's messages are made by the logger's stream, whose text grows into room it
// does not fill: what the log keeps takes what its text needs, as its bound counts it.
TEST_F(EventLog, AMessageOfTheLoggerIsKeptWithoutItsSpareRoom)
{
    StderrCapture xErr(q(m_xDir.file("stderr.txt")));
    const auto pOld = qInstallMessageHandler(_CEventLogItems::messageHandler);
    // The filler grows from 0 to 703 characters, so the texts end at many different points of the
    // stream buffer's growth.
    for (int i = 0; i < 20; ++i)
        qDebug() << "saveBytes:" << QString(37 * i, QLatin1Char('p')) << "nBytes=" << i << "[OK]";
    qInstallMessageHandler(pOld);
    ASSERT_EQ(_CEventLogItems::s_vEventLogs.size(), 20);
    for (const _CEventLogItem& x : _CEventLogItems::s_vEventLogs)
        EXPECT_EQ(x.sText.capacity(), x.sText.size()) << x.sText.toStdString();
}

// A long session: memory keeps the newest messages within the bound, counting what went,
// while the log file keeps every line.
TEST_F(EventLog, MemoryKeepsTheNewestWithinItsBoundAndTheFileEveryLine)
{
    const QString sLog = q(m_xDir.file("events.log"));
    _CEventLogItems::s_sAppEventsLogFile = sLog;
    StderrCapture xErr(q(m_xDir.file("stderr.txt")));
    const QString sBody(1000, QLatin1Char('x'));
    const _CEventLogItem xSample(0, QString::number(0) + sBody);
    // The i % 10 prefix is one digit, so each message has the sample's 1001 characters and its
    // cost. The quotient is then the number that fits, and 300 more force the oldest out.
    const int nKeepable = int(_CEventLogItems::kMemoryBound / _CEventLogItems::costOf(xSample));
    const int nPushed = nKeepable + 300;
    for (int i = 0; i < nPushed; ++i)
        _CEventLogItems(0).push(QString::number(i % 10) + sBody);

    // A reference to the static list, so the pushes and the clear() further down show through it.
    const auto& vLogs = _CEventLogItems::s_vEventLogs;
    qint64 nBytes = 0;
    for (const _CEventLogItem& x : vLogs)
        nBytes += _CEventLogItems::costOf(x);
    EXPECT_LE(nBytes, _CEventLogItems::kMemoryBound);
    EXPECT_GE(vLogs.size(), nKeepable - 1);
    // Kept and dropped entries together must account for each push.
    EXPECT_EQ(_CEventLogItems::s_nEventLogsDropped + vLogs.size(), nPushed);
    EXPECT_EQ(vLogs.constLast().sText, QString::number((nPushed - 1) % 10) + sBody) << "the newest stays";
    // One more than was pushed, for the creation line.
    EXPECT_EQ(textsOfLines(readBytes(sLog)).size(), nPushed + 1) << "the file keeps every line";
    EXPECT_EQ(xErr.text().count('\n'), nPushed);

    // A message larger than the bound is kept alone, until the next one.
    _CEventLogItems(1).push(QString(int(_CEventLogItems::kMemoryBound), QLatin1Char('y')));
    // The large message pushes out all earlier entries yet stays itself, so the list is not left
    // empty. The small one that follows then displaces it, as the two together exceed the bound.
    ASSERT_EQ(vLogs.size(), 1);
    _CEventLogItems(1).push(QStringLiteral("small"));
    ASSERT_EQ(vLogs.size(), 1);
    EXPECT_EQ(vLogs.constFirst().sText, QStringLiteral("small"));

    _CEventLogItems::clear();
    EXPECT_TRUE(vLogs.isEmpty());
    EXPECT_EQ(_CEventLogItems::s_nEventLogsDropped, 0);
}

} // namespace
