// Text files: encoding detection against fixtures made with iconv, codec names, the
// local 8-bit branches under a forced Latin-1 locale codec, and saves that never leave
// a half-written file.
#include "core/TextFile.h"

#include "core/BinaryIODevice.h"
#include "core/tests/CoreTestUtil.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QTextStream>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

using core_test::qs;

namespace {

QByteArray bytesOf(const std::string& s)
{
    // The size is passed explicitly because UTF-16 and UTF-32 data contains zero bytes, at which a
    // C string would end.
    return QByteArray(s.data(), static_cast<int>(s.size()));
}

// The bytes iconv makes of UTF-8 input in the named encoding.
QByteArray iconvBytes(const tarnel_test::TempDir& xDir, const std::string& sUtf8, const char* pszTo)
{
    // Both files have fixed names inside the test's own folder, so a later call overwrites the
    // earlier input and output.
    const std::string sIn = xDir.file("iconv-in"), sOut = xDir.file("iconv-out");
    if (!tarnel_test::writeFileBytes(sIn, sUtf8))
        return QByteArray();
    const std::string sCmd = std::string("iconv -f UTF-8 -t ") + pszTo + " '" + sIn + "' > '" + sOut + "'";
    // A failed conversion is reported as an empty array; most callers assert that the result is
    // not empty before using it.
    if (std::system(sCmd.c_str()) != 0)
        return QByteArray();
    return bytesOf(tarnel_test::readFileBytes(sOut));
}

// Pins the locale codec for one test and restores it afterwards.
class LocaleCodec
{
public:
    // The previous codec is read in the initializer list, before the body replaces it; the other
    // way round the destructor would restore the pinned codec.
    explicit LocaleCodec(const char* pszName) : m_pPrev(QTextCodec::codecForLocale())
    {
        QTextCodec::setCodecForLocale(QTextCodec::codecForName(pszName));
    }
    ~LocaleCodec() { QTextCodec::setCodecForLocale(m_pPrev); }

private:
    // Not owned: QTextCodec objects belong to Qt, so the pointer is only handed back.
    QTextCodec* m_pPrev;
};

// Mixes Latin, Cyrillic and the euro sign, so no single-byte Latin-1 reading could reproduce it,
// and has a CRLF that must come through unchanged. The literal is split before "e" because a hex
// escape would otherwise swallow that letter as another digit.
const std::string kText = "Gr\xc3\xbc\xc3\x9f"
                          "e \xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xe2\x82\xac\r\nline2";
// This is U+FEFF in UTF-8. Put in front of the text, iconv turns it into the mark of the target
// encoding, for example FF FE for UTF-16LE.
const std::string kBom = "\xEF\xBB\xBF";

TEST(TextFile, DetectsByteOrderMarksOfIconvFixtures)
{
    tarnel_test::TempDir xDir;
    struct
    {
        const char* pszIconv;
        const char* pszName;
    } vCases[] = {{"UTF-16LE", "UTF-16LE"},
                  {"UTF-16BE", "UTF-16BE"},
                  {"UTF-32LE", "UTF-32LE"},
                  {"UTF-32BE", "UTF-32BE"},
                  {"UTF-8", "UTF-8"}};
    for (const auto& c : vCases) {
        const QByteArray xBytes = iconvBytes(xDir, kBom + kText, c.pszIconv);
        ASSERT_FALSE(xBytes.isEmpty()) << c.pszIconv;
        // The UTF-32LE mark FF FE 00 00 begins with the UTF-16LE mark FF FE, so the longer one has
        // to be recognized first for both cases to pass.
        EXPECT_EQ(_CTextFile::codecName(xBytes, false), QString::fromLatin1(c.pszName)) << c.pszIconv;
        // Detection names are trimmed and compared without regard to case. The expected text has
        // no U+FEFF, so the mark must be dropped while loading.
        for (const char* pszDetect : {"", "auto", " BOM "})
            EXPECT_EQ(_CTextFile::load(xBytes, QString::fromLatin1(pszDetect)), QString::fromStdString(kText))
                << c.pszIconv << " " << pszDetect;

        const QString sPath = qs(xDir.file("fixture.txt"));
        ASSERT_TRUE(tarnel_test::writeFileBytes(xDir.file("fixture.txt"), xBytes.toStdString()));
        EXPECT_EQ(_CTextFile::load(sPath, QStringLiteral("auto")), QString::fromStdString(kText))
            << c.pszIconv;
    }
    // UTF-8 without a mark: found by the UTF-8 test
    EXPECT_EQ(_CTextFile::codecName(bytesOf(kText), false), QStringLiteral("UTF-8"));
    EXPECT_EQ(_CTextFile::load(bytesOf(kText), QStringLiteral("bom")), QString::fromStdString(kText));
    // Empty data gives an empty codec name rather than a default.
    EXPECT_EQ(_CTextFile::codecName(QByteArray(), false), QString());
}

TEST(TextFile, HtmlPageWithMetaCharsetUnderUpperCaseExtension)
{
    tarnel_test::TempDir xDir;
    const std::string sPage =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
        "</head><body>\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82</body></html>";
    const QByteArray xBytes = iconvBytes(xDir, sPage, "WINDOWS-1251");
    ASSERT_FALSE(xBytes.isEmpty());
    ASSERT_TRUE(tarnel_test::writeFileBytes(xDir.file("page.HTM"), xBytes.toStdString()));
    ASSERT_TRUE(tarnel_test::writeFileBytes(xDir.file("page.txt"), xBytes.toStdString()));
    const QString sExpected = QString::fromStdString(sPage);

    EXPECT_EQ(_CTextFile::codecName(xBytes, true), QStringLiteral("windows-1251"));
    // The extension switches on the search for the meta header, and ".HTM" counts the same as
    // lower case.
    EXPECT_EQ(_CTextFile::load(qs(xDir.file("page.HTM")), QStringLiteral("auto")), sExpected);
    EXPECT_EQ(_CTextFile::load(xBytes, QStringLiteral(" HtMl ")), sExpected);
    // the same bytes under .txt, or an empty codec name, do not look at the meta header
    EXPECT_NE(_CTextFile::load(qs(xDir.file("page.txt")), QStringLiteral("auto")), sExpected);
    // An empty codec name still detects marks and UTF-8, but does not consult the meta header even
    // though the extension is an HTML one.
    EXPECT_NE(_CTextFile::load(qs(xDir.file("page.HTM")), QString()), sExpected);
    // a named codec is used as given
    EXPECT_EQ(_CTextFile::load(xBytes, QStringLiteral("windows-1251")), sExpected);

    // <meta charset=...> form as well
    const std::string sShort = "<meta charset=\"windows-1251\"><p>\xd0\x96</p>";
    const QByteArray xShort = iconvBytes(xDir, sShort, "CP1251");
    EXPECT_EQ(_CTextFile::load(xShort, QStringLiteral("htm")), QString::fromStdString(sShort));

    // A page whose meta names a wide encoding is read in bytes, so it is not in one (as the
    // engine reads it): UTF-8; a byte-order mark still decides.
    for (const char* pszCharset : {"utf-16", "UTF-16LE", "utf-16be", "utf-32"}) {
        // The body holds a valid two-byte UTF-8 sequence, so a decoder that followed the wide
        // charset name would give a visibly different text.
        const QByteArray xWide = QByteArray("<meta charset=\"") + pszCharset + "\"><p>Body \xc3\xa9</p>";
        EXPECT_EQ(_CTextFile::codecName(xWide, true), QStringLiteral("UTF-8")) << pszCharset;
        EXPECT_EQ(_CTextFile::load(xWide, QStringLiteral("html")), QString::fromUtf8(xWide)) << pszCharset;
    }
    const QByteArray xMarked =
        QByteArray("\xFF\xFE", 2) +
        QTextCodec::codecForName("UTF-16LE")->fromUnicode(QStringLiteral("<meta charset=\"utf-16\">x"));
    // The second argument allows the meta header to be searched, yet the mark at the start is what
    // names the codec.
    EXPECT_EQ(_CTextFile::codecName(xMarked, true), QStringLiteral("UTF-16LE"));
}

TEST(TextFile, Utf8TestTable)
{
    struct
    {
        QByteArray xBytes;
        bool bUtf8;
    } vCases[] = {
        {QByteArray("\xEF\xBB\xBF", 3), true},
        {QByteArray("\xC3\xA9"), true},
        {QByteArray("\xE9\x20"), false},
        {QByteArray("\xE9"), true},
        {QByteArray(), false},
        {QByteArray("plain"), true},
    };
    for (const auto& c : vCases)
        EXPECT_EQ(_CTextFile::isUtf8Sequence(c.xBytes), c.bUtf8) << c.xBytes.toHex().constData();

    // a two-byte sequence split by the 1024-byte block boundary is still one character
    QByteArray xSplit(1023, 'a');
    xSplit += "\xC3\xA9";
    EXPECT_TRUE(_CTextFile::isUtf8Sequence(xSplit));
    // an invalid byte after the first block is found too
    QByteArray xLate(3000, 'a');
    // Offset 2500 lies in the third 1024-byte block, which runs from 2048 on.
    xLate[2500] = '\xFF';
    EXPECT_FALSE(_CTextFile::isUtf8Sequence(xLate));
}

TEST(TextFile, EmptyAndMissingLoadAsEmptyText)
{
    tarnel_test::TempDir xDir;
    ASSERT_TRUE(tarnel_test::writeFileBytes(xDir.file("empty.txt"), ""));
    EXPECT_TRUE(_CTextFile::load(qs(xDir.file("empty.txt")), QString()).isEmpty());
    EXPECT_TRUE(_CTextFile::load(qs(xDir.file("missing.txt")), QString()).isEmpty());
    // A directory in place of a file gives empty text as well.
    EXPECT_TRUE(_CTextFile::load(qs(xDir.path()), QString()).isEmpty());
    EXPECT_TRUE(_CTextFile::load(QString(), QString()).isEmpty());
    EXPECT_TRUE(_CTextFile::load(QByteArray(), QStringLiteral("utf-8")).isEmpty());
}

TEST(TextFile, SaveUtf8WithAndWithoutMark)
{
    tarnel_test::TempDir xDir;
    // The return value counts the bytes written, mark included: 3 for the mark and 3 for the text.
    EXPECT_EQ(_CTextFile::saveUtf8(qs(xDir.file("a.txt")), QStringLiteral("abc"), true), 6);
    EXPECT_EQ(tarnel_test::readFileBytes(xDir.file("a.txt")), std::string("\xEF\xBB\xBF"
                                                                          "abc"));
    EXPECT_EQ(_CTextFile::saveUtf8(qs(xDir.file("b.txt")), QStringLiteral("abc"), false), 3);
    EXPECT_EQ(tarnel_test::readFileBytes(xDir.file("b.txt")), std::string("abc"));
    // Without a path both calls return -1, which cannot be mistaken for a byte count.
    EXPECT_EQ(_CTextFile::saveUtf8(QString(), QStringLiteral("abc"), true), -1);
    EXPECT_EQ(_CTextFile::saveAnsi(QString(), QStringLiteral("abc")), -1);
    // line endings are not translated either way
    EXPECT_EQ(_CTextFile::save(qs(xDir.file("c.txt")), QStringLiteral("x\r\ny\n"), QStringLiteral("utf8")),
              8);
    EXPECT_EQ(_CTextFile::load(qs(xDir.file("c.txt")), QString()), QStringLiteral("x\r\ny\n"));
}

TEST(TextFile, SaveCodecNames)
{
    tarnel_test::TempDir xDir;
    const QString sText = QStringLiteral("\u00e9t\u00e9");
    const std::string sUtf8Bom = "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9";
    // All these spellings select UTF-8 with a mark, whatever their case or surrounding spaces; the
    // text takes 5 bytes and the mark 3.
    for (const char* pszName : {"UTF8", "utf", "Unicode", "106", " utf-8 "}) {
        const std::string sFile = xDir.file("u.txt");
        EXPECT_EQ(_CTextFile::save(qs(sFile), sText, QString::fromLatin1(pszName)), 8) << pszName;
        EXPECT_EQ(tarnel_test::readFileBytes(sFile), sUtf8Bom) << pszName;
    }
    // Latin-1 has no mark and needs one byte per character, hence 3.
    EXPECT_EQ(_CTextFile::save(qs(xDir.file("l.txt")), sText, QStringLiteral("ISO-8859-1")), 3);
    EXPECT_EQ(tarnel_test::readFileBytes(xDir.file("l.txt")), std::string("\xE9t\xE9"));
    // A numeric name selects a codec too. Two mark bytes and three characters of two bytes each
    // make 8.
    EXPECT_EQ(_CTextFile::save(qs(xDir.file("w.txt")), sText, QStringLiteral("1014")), 8); // UTF-16LE
    EXPECT_EQ(tarnel_test::readFileBytes(xDir.file("w.txt")),
              std::string("\xFF\xFE\xE9\x00t\x00\xE9\x00", 8));
}

// The branches that depend on the local 8-bit encoding, with a Latin-1 locale codec.
TEST(TextFile, LocalEncodingBranchesUnderLatin1Locale)
{
    // The results below depend on the process-wide locale codec, so it is pinned before the first
    // call and restored when the test ends.
    LocaleCodec xLatin1("ISO-8859-1");
    tarnel_test::TempDir xDir;
    const QString sText = QStringLiteral("\u00e9t\u00e9");

    // E9 followed by a space is not UTF-8 and there is no mark, so the choice falls to the locale
    // codec.
    EXPECT_EQ(_CTextFile::codecName(QByteArray("\xE9\x20"), false), QStringLiteral("ISO-8859-1"));
    EXPECT_EQ(_CTextFile::codecName(QByteArray("\xC3\xA9"), false), QStringLiteral("UTF-8"));
    EXPECT_EQ(_CTextFile::load(QByteArray("\xE9t\xE9"), QString()), sText);
    EXPECT_EQ(_CTextFile::load(QByteArray("\xE9t\xE9"), QStringLiteral("no-such-codec")),
              sText); // default kept
    // Under "auto" valid UTF-8 wins over the locale codec; read as Latin-1 these bytes would give
    // five characters instead of three.
    EXPECT_EQ(_CTextFile::load(QByteArray("\xC3\xA9t\xC3\xA9"), QStringLiteral("auto")), sText);

    EXPECT_EQ(_CTextFile::saveAnsi(qs(xDir.file("a.txt")), sText), 3);
    EXPECT_EQ(tarnel_test::readFileBytes(xDir.file("a.txt")), std::string("\xE9t\xE9"));
    // "0" and "" keep the stream's default, the locale's codec: no mark, Latin-1 bytes
    EXPECT_EQ(_CTextFile::save(qs(xDir.file("z.txt")), sText, QStringLiteral("0")), 3);
    EXPECT_EQ(tarnel_test::readFileBytes(xDir.file("z.txt")), std::string("\xE9t\xE9"));
    EXPECT_EQ(_CTextFile::save(qs(xDir.file("e.txt")), sText, QString()), 3);
    // "system" reads with the locale codec, so it gets back what the empty name wrote.
    EXPECT_EQ(_CTextFile::load(qs(xDir.file("e.txt")), QStringLiteral("system")), sText);

    // the same bytes as a .txt page fall back to the locale codec
    const QByteArray xCyr("\xCF\xF0", 2);
    EXPECT_EQ(_CTextFile::load(xCyr, QStringLiteral("auto")), QStringLiteral("\u00cf\u00f0"));
}

// Fails writes once nLimit bytes have gone through.
class FailingDevice : public QIODevice
{
public:
    // Opens itself, so a test can write to it at once.
    explicit FailingDevice(qint64 nLimit) : m_nLimit(nLimit) { open(QIODevice::WriteOnly); }
    QByteArray m_xData;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* p, qint64 n) override
    {
        // Takes what still fits and reports a short count, then fails with -1 once the limit is
        // reached. With a limit of 5, writing 3 and then 4 bytes returns 3 and 2.
        const qint64 nTake = qMin(n, m_nLimit - m_xData.size());
        if (nTake <= 0)
            return -1;
        m_xData.append(p, static_cast<int>(nTake));
        return nTake;
    }

private:
    qint64 m_nLimit;
};

TEST(TextFile, DeviceSaveReportsWriteFailure)
{
    tarnel_test::LogCapture xLog;
    FailingDevice xDev(10);
    // The mark and 100 characters make 103 bytes against a limit of 10. The device overload
    // reports failure as false and logs the codec name as it was passed in.
    EXPECT_FALSE(_CTextFile::save(xDev, QString(100, QLatin1Char('x')), QStringLiteral("utf8")));
    EXPECT_EQ(xLog.texts(QtCriticalMsg),
              QStringList{QStringLiteral("Failed saving text to QIODevice. codec: \"utf8\"")});

    FailingDevice xRoomy(1000);
    EXPECT_TRUE(_CTextFile::save(xRoomy, QStringLiteral("abc"), QStringLiteral("utf8")));
    EXPECT_EQ(xRoomy.m_xData, QByteArray("\xEF\xBB\xBF"
                                         "abc"));
}

// Saving used to truncate the old file first; a write that fails half-way (here: past the
// process's file-size limit) must leave the previous contents in place.
TEST(TextFile, FailedSaveLeavesOldFileIntact)
{
    tarnel_test::TempDir xDir;
    const std::string sFile = xDir.file("keep.txt");
    ASSERT_TRUE(tarnel_test::writeFileBytes(sFile, "previous contents"));
    // Narrowed to the owner so that the check at the end can tell whether a replacement file takes
    // over the permissions of the old one.
    QFile::setPermissions(qs(sFile), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // By default SIGXFSZ ends the process when a write passes the file-size limit. Ignored, it
    // lets the write fail with an error that the save can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit xOld{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &xOld), 0);
    rlimit xSmall = xOld;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
    // without privileges.
    xSmall.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &xSmall), 0);
    const QString sBig(100000, QLatin1Char('z'));
    // The results are kept in variables and compared only after the limit and the signal are back
    // to normal, because both apply to the whole process, including the test's own output.
    const qint64 nSave = _CTextFile::save(qs(sFile), sBig, QStringLiteral("utf8"));
    const qint64 nUtf8 = _CTextFile::saveUtf8(qs(sFile), sBig, true);
    const qint64 nAnsi = _CTextFile::saveAnsi(qs(sFile), sBig);
    // A text that fits the write buffer fails only when it is flushed.
    xSmall.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &xSmall), 0);
    const QString sShort(200, QLatin1Char('s'));
    const qint64 nShortSave = _CTextFile::save(qs(sFile), sShort, QStringLiteral("utf8"));
    const qint64 nShortUtf8 = _CTextFile::saveUtf8(qs(sFile), sShort, true);
    const qint64 nShortAnsi = _CTextFile::saveAnsi(qs(sFile), sShort);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &xOld), 0);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_EQ(nSave, -1);
    EXPECT_EQ(nUtf8, -1);
    EXPECT_EQ(nAnsi, -1);
    EXPECT_EQ(nShortSave, -1);
    EXPECT_EQ(nShortUtf8, -1);
    EXPECT_EQ(nShortAnsi, -1);
    EXPECT_EQ(tarnel_test::readFileBytes(sFile), "previous contents");
    // The failed saves must also clean up after themselves: the old file is the only one left in
    // the folder.
    EXPECT_EQ(QDir(qs(xDir.path())).entryList(QDir::Files), QStringList{QStringLiteral("keep.txt")});

    // a successful save replaces the file and keeps its owner-only permissions
    EXPECT_EQ(_CTextFile::saveUtf8(qs(sFile), QStringLiteral("new"), false), 3);
    EXPECT_EQ(tarnel_test::readFileBytes(sFile), "new");
    EXPECT_EQ(QFile::permissions(qs(sFile)) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST(BinaryIODevice, ReadIsSizedToBytesRead)
{
    QBuffer xBuf;
    xBuf.setData(QByteArray("0123456789"));
    // The preset value shows that a failed read leaves the output as it was instead of clearing
    // it.
    QByteArray xOut("unchanged");
    EXPECT_EQ(_CBinaryIODevice(xBuf)._read(xOut), -1); // not open
    EXPECT_EQ(xOut, QByteArray("unchanged"));
    ASSERT_TRUE(xBuf.open(QIODevice::ReadOnly));
    ASSERT_TRUE(xBuf.seek(4));
    // Reads from the current position to the end: 10 bytes less the 4 skipped. The old
    // nine-character content is replaced, not padded or extended.
    EXPECT_EQ(_CBinaryIODevice(xBuf)._read(xOut), 6);
    EXPECT_EQ(xOut, QByteArray("456789"));

    std::vector<char> v;
    ASSERT_TRUE(xBuf.seek(0));
    EXPECT_EQ(_CBinaryIODevice(xBuf)._read(v), 10);
    EXPECT_EQ(std::string(v.begin(), v.end()), "0123456789");

    QBuffer xEmpty;
    ASSERT_TRUE(xEmpty.open(QIODevice::ReadOnly));
    // Nothing to read counts as failure: -1 rather than 0, with the output untouched.
    EXPECT_EQ(_CBinaryIODevice(xEmpty)._read(xOut), -1);
    EXPECT_EQ(xOut, QByteArray("456789"));
}

TEST(BinaryIODevice, WritesAreChecked)
{
    FailingDevice xDev(5);
    _CBinaryIODevice xBin(xDev);
    EXPECT_EQ(xBin._write("abc", 3), 3);
    // The device takes 2 bytes before it fails, but a partial write is reported as -1, not as 2.
    EXPECT_EQ(xBin._write("defg", 4), -1); // only 2 bytes fit
    EXPECT_EQ(xBin._write(nullptr, 3), -1);
    // Writing zero bytes gives -1 as well, not 0.
    EXPECT_EQ(xBin._write("x", 0), -1);
    QBuffer xClosed;
    EXPECT_EQ(_CBinaryIODevice(xClosed)._write("x", 1), -1);
}

// Records the size of every read asked of it.
class RecordingBuffer : public QBuffer
{
public:
    QList<qint64> m_vAsked;

protected:
    qint64 readData(char* p, qint64 n) override
    {
        // Stores the size requested, which can be larger than the number of bytes returned.
        m_vAsked.append(n);
        return QBuffer::readData(p, n);
    }
};

TEST(BinaryIODevice, CopyChunksAndCounts)
{
    const QByteArray xData(200000, 'q');
    struct
    {
        qint64 nChunk;
        qint64 nFirstRead;
    } vCases[] = {{0, 0x10000}, {-5, 0x10000}, {0x4000001, 0x10000}, {1000, 1000}, {0x4000000, 200000}};
    for (const auto& c : vCases) {
        RecordingBuffer xSrc;
        xSrc.setData(xData);
        // Without Unbuffered, QIODevice would fill its own buffer and the recorded sizes would be
        // its own rather than those of _copy().
        ASSERT_TRUE(xSrc.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QBuffer xDst;
        ASSERT_TRUE(xDst.open(QIODevice::WriteOnly));
        // A length of -1 copies up to the end of the source.
        EXPECT_EQ(_CBinaryIODevice::_copy(xSrc, xDst, -1, c.nChunk), 200000) << c.nChunk;
        ASSERT_FALSE(xSrc.m_vAsked.isEmpty());
        EXPECT_EQ(xSrc.m_vAsked.first(), c.nFirstRead) << c.nChunk;
        EXPECT_EQ(xDst.data(), xData);
    }

    QBuffer xSrc;
    xSrc.setData(xData);
    ASSERT_TRUE(xSrc.open(QIODevice::ReadOnly));
    ASSERT_TRUE(xSrc.seek(150000));
    QBuffer xDst;
    ASSERT_TRUE(xDst.open(QIODevice::WriteOnly));
    EXPECT_EQ(_CBinaryIODevice::_copy(xSrc, xDst, -1, 0), 50000); // ends when the source runs dry

    ASSERT_TRUE(xSrc.seek(0));
    FailingDevice xShort(100);
    // The target takes only 100 bytes of the first 300-byte chunk, so the whole copy returns -1
    // and not the 100 that went through.
    EXPECT_EQ(_CBinaryIODevice::_copy(xSrc, xShort, 1000, 300), -1);
    QBuffer xClosed;
    EXPECT_EQ(_CBinaryIODevice::_copy(xClosed, xDst, 10, 0), -1);
}

} // namespace

// UTF-8 text decoded in one piece reads as the text stream reads it: with and without a
// byte-order mark, a mark in the middle, broken and cut-off sequences, line ends kept.
TEST(TextFile, Utf8InOnePieceReadsAsTheStream)
{
    // The last case puts a four-byte character after 70000 bytes and another 70000 after it, so
    // that a long text is compared as well as the short ones.
    const QByteArray aCases[] = {
        QByteArray("plain ascii\r\nline two\n"),
        QByteArray("\xEF\xBB\xBFmarked \xC3\xA4\xE2\x82\xAC"),
        QByteArray("\xEF\xBB\xBF"),
        QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFtwo marks"),
        QByteArray("mid \xEF\xBB\xBF mark"),
        QByteArray("broken \xC3 here \xFF\xFE and cut \xE2\x82"),
        QByteArray(70000, 'x') + QByteArray("\xF0\x9F\x98\x80") + QByteArray(70000, 'y'),
    };
    for (const QByteArray& x : aCases) {
        QBuffer xBuf;
        xBuf.setData(x);
        ASSERT_TRUE(xBuf.open(QIODevice::ReadOnly));
        // The expected text comes from QTextStream itself rather than from literals, so
        // replacement characters for broken bytes and the treatment of marks are compared with
        // what the stream really does.
        QTextStream xStream(&xBuf);
        xStream.setCodec(QTextCodec::codecForName("UTF-8"));
        const QString sStream = xStream.readAll();
        // Only the first 40 bytes are printed on failure, which keeps the message for the
        // 140004-byte case short.
        EXPECT_EQ(_CTextFile::load(x, QStringLiteral("UTF-8")), sStream) << x.left(40).toHex().constData();
        // Broken input can be detected as something other than UTF-8, and then the empty codec
        // name need not match the stream; such cases are compared by explicit name only.
        if (_CTextFile::codecName(x, false) == QLatin1String("UTF-8"))
            EXPECT_EQ(_CTextFile::load(x, QString()), sStream) << x.left(40).toHex().constData();
    }
}
