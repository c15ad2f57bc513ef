// Digests, custom streams over Qt devices, AES and the base64 test, run against the real
// qsf5.so. Expected digests were computed once with Python's hashlib and zlib.
#include "core/AesAlgorithms.h"
#include "core/DigestAlgorithms.h"
#include "core/QLibraryEx.h"
#include "core/QsfStreamOverQIODevice.h"
#include "storage/qsf5.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/LogCapture.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Each test loads the storage library into the shared g_xQsfDll and unloads it afterwards, so a
// test may unload it early without affecting the next one. The digest tests run a short and a
// multi-block input through the hex, passcode and raw-byte forms. The stream tests call the
// library's exports on a wrapped Qt device.
class StorageServices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT here makes gtest skip the test body, so no test runs without the
        // library; TearDown still runs.
        ASSERT_TRUE(g_xQsfDll.setLibrary(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/qsf5"), true));
    }
    void TearDown() override { g_xQsfDll.unload(); }
};

const QByteArray kFox("The quick brown fox jumps over the lazy dog");

// 5 MiB + 123 bytes: more than one 4 MiB block. Python: bytes(((i*7+3)&0xff) for i in range(n))
QByteArray bigData()
{
    // 5,243,003 bytes, so a reader working in 4 MiB blocks gets one full block and a partial one
    // of 1,048,699 bytes.
    QByteArray x(5 * 1024 * 1024 + 123, '\0');
    for (int i = 0; i < x.size(); ++i)
        x[i] = static_cast<char>((i * 7 + 3) & 0xff);
    return x;
}

// One algorithm with its expected digests in standard lower-case hex: pszFox for kFox, pszBig for
// bigData().
struct DigestCase
{
    const char* pszAlgo;
    const char* pszFox;
    const char* pszBig;
};

// The order matters: other tests pick rows by index, 1 for sha1 up to 5 for sha512, so a new row
// belongs at the end.
const DigestCase s_vDigests[] = {
    {"adler32", "5bdc0fda", "11eb8f61"},
    {"sha1", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12", "37e70fdece5de1fc137a88b73cb2f017c01be519"},
    {"sha224", "730e109bd7a8a32b1cb9d9a09aa2325d2430587ddbc0c38bad911525",
     "8e5ac381280643f9e81adbf48daf16f0e24922da8bd4b98c4c1dfe1a"},
    {"sha256", "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592",
     "d6f33c6f2fae1d8dfbefcefc1100c20d2845113d050bc0f2bec036e251138752"},
    {"sha384",
     "ca737f1014a48f4c0b6dd43cb177b0afd9e5169367544c494011e3317dbf9a509cb1e5dc1e85a941bbee3d7f2afbc9b1",
     "a4cf09bdf7f194695f664244ab0464b3a082fb1579906ce5c8f8b5d9d2e35dcff0b071b0f64deda7f75c78c527227f3d"},
    {"sha512",
     "07e547d9586f6a73f73fbac0435ed76951218fb7d0c8d788a309d785436bbb642e93a252a954f23912547d1e8a3b5ed6e1bfd70"
     "9782123"
     "3fa0538f3db854fee6",
     "497f7c7055d7c4ae8cd83dc6701774c3ba648b3d2d32e691ebcc1d38c643d04f7bbcb3ee96c55c10b3519a64df135ce43434d49"
     "4ded0be"
     "719d4d73d3081a4a03"},
};

// Standard hex form. The buffer is new for each call, so reading starts at position 0, and empty
// data still yields a digest.
QString hexDigest(const QByteArray& xData, const QString& sAlgo)
{
    QBuffer xBuf;
    xBuf.setData(xData);
    xBuf.open(QIODevice::ReadOnly);
    return _CDigestAlgorithms::_digestHex(xBuf, sAlgo);
}

// Passcode form, from the two-argument _digest. It differs from hexDigest in its padding and in
// returning an empty string for empty data.
QString passcodeDigest(const QByteArray& xData, const QString& sAlgo)
{
    QBuffer xBuf;
    xBuf.setData(xData);
    xBuf.open(QIODevice::ReadOnly);
    return _CDigestAlgorithms::_digest(xBuf, sAlgo);
}

// The passcode form of a standard hex text: a leading "0" of each byte becomes "_".
QString passcodeFormOf(const QString& sHex)
{
    QString s;
    // Steps by whole bytes so that only the high digit is tested: "2d02d0" becomes "2d_2d0", where
    // the 0 of "d0" stays because it is a low digit.
    for (int i = 0; i + 1 < sHex.size(); i += 2)
        s += (sHex.at(i) == QLatin1Char('0') ? QStringLiteral("_") : QString(sHex.at(i))) + sHex.at(i + 1);
    return s;
}

TEST_F(StorageServices, DigestsAgreeWithPython)
{
    const QByteArray xBig = bigData();
    for (const DigestCase& c : s_vDigests) {
        const QString sAlgo = QString::fromLatin1(c.pszAlgo);
        EXPECT_EQ(hexDigest(kFox, sAlgo), QString::fromLatin1(c.pszFox)) << c.pszAlgo;
        EXPECT_EQ(hexDigest(xBig, sAlgo), QString::fromLatin1(c.pszBig)) << c.pszAlgo;

        // The three-argument overload reports success as a bool and fills xBytes with raw bytes
        // instead of text.
        QBuffer xBuf;
        xBuf.setData(kFox);
        ASSERT_TRUE(xBuf.open(QIODevice::ReadOnly));
        QByteArray xBytes;
        ASSERT_TRUE(_CDigestAlgorithms::_digest(xBuf, sAlgo, xBytes)) << c.pszAlgo;
        // Raw Adler-32 is the number 0x5bdc0fda with its lowest byte first, while the hex text
        // shows the highest first. The SHA digests have the same byte order in both forms.
        if (sAlgo.startsWith(QLatin1String("adler")))
            EXPECT_EQ(xBytes.toHex(), QByteArray("da0fdc5b")); // little-endian
        else
            EXPECT_EQ(xBytes.toHex(), QByteArray(c.pszFox)) << c.pszAlgo;
    }
}

TEST_F(StorageServices, PasscodeTextKeepsUnderscorePadding)
{
    // Three bytes of this digest have a zero high digit, 07, 08 and 02, and appear as _7, _8 and
    // _2. Bytes such as 80 and d0 are unchanged.
    EXPECT_EQ(passcodeDigest(kFox, QStringLiteral("sha256")),
              QStringLiteral("d7a8fbb3_7d7809469ca9abcb0_82e4f8d5651e46d3cdb762d_2d0bf37c9e592"));
    // No byte of this digest begins with 0, so both text forms are equal.
    EXPECT_EQ(passcodeDigest(kFox, QStringLiteral("sha1")),
              QStringLiteral("2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"));
    const QByteArray xBig = bigData();
    EXPECT_EQ(passcodeDigest(xBig, QStringLiteral("sha512")),
              passcodeFormOf(QString::fromLatin1(s_vDigests[5].pszBig)));
    // every byte takes two characters; Adler-32 is 8 hex digits padded with "0"
    EXPECT_EQ(passcodeDigest(xBig, QStringLiteral("sha384")).size(), 96);
    // For the single byte 1 both Adler sums are 2, giving 0x00020002. The padding is "0", not "_",
    // because this value is formatted as one number and not byte by byte.
    EXPECT_EQ(passcodeDigest(QByteArray(1, '\x01'), QStringLiteral("adler")), QStringLiteral("00020002"));
}

TEST_F(StorageServices, EmptyInputFailsOnlyForTheCompatibleForms)
{
    QBuffer xEmpty;
    ASSERT_TRUE(xEmpty.open(QIODevice::ReadOnly));
    // The marker text shows that a failed call leaves the caller's array as it was.
    QByteArray xBytes("untouched");
    EXPECT_FALSE(_CDigestAlgorithms::_digest(xEmpty, QStringLiteral("sha1"), xBytes));
    EXPECT_EQ(xBytes, QByteArray("untouched"));
    EXPECT_EQ(_CDigestAlgorithms::_digest(xEmpty, QStringLiteral("sha1")), QString());
    // The hex form accepts empty input and returns the standard digest of zero bytes. For Adler-32
    // that is 1, since its first sum starts at 1 and its second at 0.
    EXPECT_EQ(hexDigest(QByteArray(), QStringLiteral("sha1")),
              QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
    EXPECT_EQ(hexDigest(QByteArray(), QStringLiteral("sha256")),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(hexDigest(QByteArray(), QStringLiteral("adler-32")), QStringLiteral("00000001"));
}

TEST_F(StorageServices, AlgorithmNames)
{
    const QString sSha256 = QString::fromLatin1(s_vDigests[3].pszFox);
    // Case and outer blanks are ignored, and "sha2" without a length means SHA-256.
    for (const char* psz : {"SHA-2/256 ", "sha2", " Sha256"})
        EXPECT_EQ(hexDigest(kFox, QString::fromLatin1(psz)), sSha256) << psz;
    EXPECT_EQ(hexDigest(kFox, QStringLiteral("SHA160")), QString::fromLatin1(s_vDigests[1].pszFox));
    EXPECT_EQ(hexDigest(kFox, QStringLiteral("sha-1/160")), QString::fromLatin1(s_vDigests[1].pszFox));
    EXPECT_EQ(hexDigest(kFox, QStringLiteral("sha-2/224")), QString::fromLatin1(s_vDigests[2].pszFox));
    EXPECT_EQ(hexDigest(kFox, QStringLiteral("sha-2/384")), QString::fromLatin1(s_vDigests[4].pszFox));
    EXPECT_EQ(hexDigest(kFox, QStringLiteral("sha-2/512")), QString::fromLatin1(s_vDigests[5].pszFox));
    EXPECT_EQ(hexDigest(kFox, QStringLiteral("Adler")), QStringLiteral("5bdc0fda"));
    // An unknown algorithm gives an empty string, and so does "sha-256" in the passcode form: the
    // hyphenated spelling accepted above is "sha-2/256".
    EXPECT_EQ(hexDigest(kFox, QStringLiteral("md5")), QString());
    EXPECT_EQ(passcodeDigest(kFox, QStringLiteral("sha-256")), QString());
}

// Says it has more bytes than it delivers.
class OverpromisingDevice : public QIODevice
{
public:
    OverpromisingDevice() { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    // The base class count covers bytes already in QIODevice's own buffer, which a sequential
    // device must include.
    qint64 bytesAvailable() const override { return 1000 + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* p, qint64 n) override
    {
        // Hands out 10 bytes over the device's whole life, however the reads are split, and 0 from
        // then on.
        const qint64 nGive = qMin<qint64>(n, 10 - m_nGiven);
        for (qint64 i = 0; i < nGive; ++i)
            p[i] = 'a';
        m_nGiven += nGive;
        return nGive;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 m_nGiven = 0;
};

// Over 1000 bytes are announced but 10 arrive. The digest must fail here, not return the hash of a
// truncated input.
TEST_F(StorageServices, DeviceDeliveringLessThanPromisedFails)
{
    OverpromisingDevice xDev;
    QByteArray xBytes;
    EXPECT_FALSE(_CDigestAlgorithms::_digest(xDev, QStringLiteral("sha1"), xBytes));
}

TEST_F(StorageServices, MissingLibraryOrExportTakesTheFailurePath)
{
    // With the library gone no function can be resolved, so the digest is empty and no stream is
    // made. TearDown then calls unload a second time.
    g_xQsfDll.unload();
    EXPECT_EQ(hexDigest(kFox, QStringLiteral("sha1")), QString());
    QBuffer xBuf;
    EXPECT_EQ(_CQsfStreamOverQIODevice::createStream(&xBuf), nullptr);
}

TEST_F(StorageServices, CustomStreamOverDevice)
{
    QByteArray xData(100, 'x');
    // The buffer works directly on xData, which lets the last check see what was written through
    // the stream.
    QBuffer xBuf(&xData);
    ASSERT_TRUE(xBuf.open(QIODevice::ReadWrite));
    // Declared after the buffer, so it is destroyed before it, and also before TearDown unloads
    // the library.
    _CQsfStreamPtr pStream = _CQsfStreamOverQIODevice::createStream(&xBuf);
    ASSERT_NE(pStream, nullptr);
    // decltype takes each function type from the library's header, so the pointers match the
    // declared signatures.
    auto fnSize = g_xQsfDll.resolveAs<decltype(&stream_get_size)>("stream_get_size");
    auto fnSetPos = g_xQsfDll.resolveAs<decltype(&stream_set_position)>("stream_set_position");
    auto fnGetPos = g_xQsfDll.resolveAs<decltype(&stream_get_position)>("stream_get_position");
    auto fnWrite = g_xQsfDll.resolveAs<decltype(&stream_write)>("stream_write");
    auto fnRead = g_xQsfDll.resolveAs<decltype(&stream_read)>("stream_read");
    auto fnSetSize = g_xQsfDll.resolveAs<decltype(&stream_set_size)>("stream_set_size");
    auto fnFlush = g_xQsfDll.resolveAs<decltype(&stream_flush)>("stream_flush");
    // Checked before the first call, because calling an unresolved pointer would crash.
    ASSERT_TRUE(fnSize && fnSetPos && fnGetPos && fnWrite && fnRead && fnSetSize && fnFlush);
    EXPECT_EQ(fnSize(pStream.get()), 100);
    EXPECT_TRUE(fnSetPos(pStream.get(), 10));
    EXPECT_EQ(fnWrite(pStream.get(), "abc", 3), 3);
    EXPECT_EQ(fnGetPos(pStream.get()), 13);
    // The write moved the position to 13, so it must go back to 10 to read the same three bytes.
    EXPECT_TRUE(fnSetPos(pStream.get(), 10));
    // One byte more than is read; it stays 0 and ends the string for QByteArray(v).
    char v[4] = {};
    EXPECT_EQ(fnRead(pStream.get(), v, 3), 3);
    EXPECT_EQ(QByteArray(v), QByteArray("abc"));
    // Even shrinking is refused: the stream cannot resize its device.
    EXPECT_FALSE(fnSetSize(pStream.get(), 5));
    EXPECT_TRUE(fnFlush(pStream.get(), 0));
    EXPECT_EQ(xData.mid(10, 3), QByteArray("abc"));
}

// Calls the static callbacks directly, so it needs no loaded library and no fixture.
TEST(QsfStreamOverQIODevice, SeekOriginsAndNullDevice)
{
    QByteArray xData(100, 'x');
    QBuffer xBuf(&xData);
    ASSERT_TRUE(xBuf.open(QIODevice::ReadOnly));
    using S = _CQsfStreamOverQIODevice;
    // Origin 2 counts back from the end, so a positive offset is subtracted: 100 - 10 = 90. Origin
    // 1 adds to the current position, 90 - 5 = 85, and origin 0 is absolute.
    EXPECT_TRUE(S::_seek(10, 2, &xBuf));
    EXPECT_EQ(xBuf.pos(), 90);
    EXPECT_TRUE(S::_seek(-5, 1, &xBuf));
    EXPECT_EQ(xBuf.pos(), 85);
    EXPECT_TRUE(S::_seek(7, 0, &xBuf));
    EXPECT_EQ(S::_getPos(&xBuf), 7);
    // A target before the start (-1, or 100 - 200 = -100) and an unknown origin are rejected, and
    // the position stays at 7.
    EXPECT_FALSE(S::_seek(-1, 0, &xBuf));
    EXPECT_FALSE(S::_seek(200, 2, &xBuf));
    EXPECT_FALSE(S::_seek(0, 3, &xBuf));
    EXPECT_EQ(xBuf.pos(), 7);
    EXPECT_EQ(S::_getSize(&xBuf), 100);

    char c = 0;
    // Without a device every callback reports failure by its return type: -1 for counts and
    // positions, false for the others.
    EXPECT_EQ(S::_read(&c, 1, nullptr), -1);
    EXPECT_EQ(S::_write(&c, 1, nullptr), -1);
    EXPECT_FALSE(S::_flush(0, nullptr));
    EXPECT_TRUE(S::_flush(5, &xBuf));
    EXPECT_FALSE(S::_seek(0, 0, nullptr));
    EXPECT_EQ(S::_getSize(nullptr), -1);
    EXPECT_EQ(S::_getPos(nullptr), -1);
    EXPECT_FALSE(S::_setSize(10, &xBuf));
}

TEST_F(StorageServices, AesGivesEmptyResults)
{
    // 32 bytes, enough for the longest key length passed below.
    const char vKey[32] = {};
    const QByteArray xData("secret");
    tarnel_test::LogCapture xLog;
    // 20 is not an AES key length. The log must still be empty at this point, so this check has to
    // come before the other calls.
    EXPECT_TRUE(_CAesAlgorithms::_encrypt(xData, vKey, 20).isEmpty());
    EXPECT_TRUE(xLog.lines().isEmpty()); // rejected before any look-up
    EXPECT_TRUE(_CAesAlgorithms::_encrypt(xData, nullptr, 16).isEmpty());
    EXPECT_TRUE(_CAesAlgorithms::_encrypt(QByteArray(), vKey, 16).isEmpty());
    EXPECT_TRUE(_CAesAlgorithms::_encrypt(xData, vKey, -16).isEmpty());
    // The three valid AES key lengths are also expected to give an empty result, in both
    // directions.
    for (short n : {16, 24, 32}) {
        EXPECT_TRUE(_CAesAlgorithms::_encrypt(xData, vKey, n).isEmpty()) << n;
        EXPECT_TRUE(_CAesAlgorithms::_decrypt(xData, vKey, n).isEmpty()) << n;
    }
}

} // namespace
