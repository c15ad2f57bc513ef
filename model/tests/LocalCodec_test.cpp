// The table texts under a Latin-1 locale codec: a table file without a byte-order mark that
// is not UTF-8 is read in the local 8-bit encoding, and thread lists sort by their local bytes.
#include "core/TextFile.h"
#include "model/BookmarkItems.h"
#include "model/LabelRoot.h"
#include "model/ThreadItems.h"

#include <gtest/gtest.h>

#include <QTextCodec>

namespace {

// Forces a locale codec for the life of the guard.
class _CLocaleCodec
{
public:
    explicit _CLocaleCodec(const char* pszName) : m_pOld(QTextCodec::codecForLocale())
    {
        QTextCodec::setCodecForLocale(QTextCodec::codecForName(pszName));
    }
    ~_CLocaleCodec() { QTextCodec::setCodecForLocale(m_pOld); }
    _CLocaleCodec(const _CLocaleCodec&) = delete;
    _CLocaleCodec& operator=(const _CLocaleCodec&) = delete;

private:
    QTextCodec* m_pOld;
};

} // namespace

TEST(LocalCodec, TablesWithoutMarkReadInTheLocalEncoding)
{
    _CLocaleCodec xLatin1("ISO-8859-1");
    ASSERT_EQ(QTextCodec::codecForLocale()->mibEnum(), 4);
    struct
    {
        QByteArray xBytes;
        const char* pszLabel; // UTF-8
    } const vCases[] = {
        {QByteArray("0\t-1\tCaf\xE9\t0\t"), "Caf\xC3\xA9"},     // Latin-1 bytes
        {QByteArray("0\t-1\tCaf\xC3\xA9\t0\t"), "Caf\xC3\xA9"}, // valid UTF-8, no mark
        {QByteArray("\xEF\xBB\xBF"
                    "0\t-1\tCaf\xC3\xA9\t0\t"),
         "Caf\xC3\xA9"}, // with the mark
    };
    for (const auto& c : vCases) {
        _CLabelRoot xRoot;
        xRoot.unserialize(_CTextFile::load(c.xBytes, QString()));
        ASSERT_EQ(xRoot.size(), 1u) << c.xBytes.toHex().constData();
        EXPECT_EQ(xRoot.at(0)->m_sName, QString::fromUtf8(c.pszLabel)) << c.xBytes.toHex().constData();
    }

    _CBookmarkItems xMarks;
    xMarks.unserialize(_CTextFile::load(QByteArray("300\t1\tn.html\t\xE9t\xE9\tR\xE9sum\xE9"), QString()));
    ASSERT_EQ(xMarks.count(), 1);
    EXPECT_EQ(xMarks.m_vItems.at(0).m_sName, QStringLiteral("R\u00e9sum\u00e9"));
    EXPECT_EQ(xMarks.m_vItems.at(0).m_sAnchor, QStringLiteral("\u00e9t\u00e9"));
}

TEST(LocalCodec, ThreadListsSortByLocalBytes)
{
    const QString sText = QStringLiteral("\u00e9t\u00e9\t1\t1\t1\r\nZoo\t1\t1\t2\r\nabc\t1\t1\t3\r\n\u00c0 "
                                         "la\t1\t1\t4\r\n\u03a9mega\t1\t1\t5");
    _CThreadItems xThreads;
    xThreads.unserialize(sText);
    {
        // Latin-1: "\u00e0 la" is E0, "\u00e9t\u00e9" E9; the Greek letter has no Latin-1 byte and
        // becomes "?" (3F), which sorts before the letters.
        _CLocaleCodec xLatin1("ISO-8859-1");
        EXPECT_EQ(xThreads.listThreads(true).join(QLatin1Char(',')),
                  QStringLiteral("\u03a9mega,abc,Zoo,\u00c0 la,\u00e9t\u00e9"));
    }
    {
        // UTF-8 keeps code-point order: the Greek letter (CF 89) comes last.
        _CLocaleCodec xUtf8("UTF-8");
        EXPECT_EQ(xThreads.listThreads(true).join(QLatin1Char(',')),
                  QStringLiteral("abc,Zoo,\u00c0 la,\u00e9t\u00e9,\u03a9mega"));
    }
    {
        // KOI8-R has no "é": both fall back to "?" (3F), which sorts before the letters.
        _CLocaleCodec xKoi("KOI8-R");
        const QStringList v = xThreads.listThreads(true);
        ASSERT_EQ(v.size(), 5);
        EXPECT_EQ(v.at(3), QStringLiteral("abc"));
        EXPECT_EQ(v.at(4), QStringLiteral("Zoo"));
    }
}
