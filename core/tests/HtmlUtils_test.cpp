// HTML escaping, the named-reference table (from fixtures and from the generated file) and
// the image/link snippets with their escaped attribute values.
#include "core/HtmlUtils.h"

#include <gtest/gtest.h>

#include <QFile>

#include "core/tests/CoreTestUtil.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"

using core_test::str;
using core_test::u8;

namespace {

// Checks escaping, the decoding of named references from a table file, and the building of image
// and link snippets as HTML or Markdown. The decoder's table belongs to the process and is loaded
// on the first decode after its path is set, so a test that decodes sets the path first and
// depends on no earlier test. Loader messages are captured to show what was read and how often.
TEST(HtmlUtilsTest, Encode)
{
    // Blanks are replaced in pairs from the left, each pair by a no-break reference and a blank,
    // so three blanks become one such pair and a single blank. A tab counts as eight blanks and
    // gives four pairs. The ampersand of an existing reference is escaped again.
    const char* const aCases[][2] = {
        {"a<b & 'c'", "a&lt;b &amp; &apos;c&apos;"},
        {"\"q\"", "&quot;q&quot;"},
        {"\t", "&nbsp; &nbsp; &nbsp; &nbsp; "},
        {"   ", "&nbsp;  "},
        {"a  b c", "a&nbsp; b c"},
        {"&lt;", "&amp;lt;"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"", ""},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(str(_CHtmlUtils::encode(u8(c[0]))), c[1]) << c[0];
}

// Each test writes its own table file and points the loader at it.
class EntityTableTest : public ::testing::Test
{
protected:
    // Writes the table and sets its path, but nothing is parsed until the test calls decode. A
    // failed ASSERT returns from this helper only, leaving the old path in force.
    void useTable(const char* pszIni)
    {
        const std::string sPath = m_xDir.file("htmlentities.ini");
        ASSERT_TRUE(tarnel_test::writeFileBytes(sPath, pszIni));
        _CHtmlUtils::setEntitiesFilePath(QString::fromStdString(sPath));
    }
    // The fixture is built anew for each test, so every test gets its own folder and an equal file
    // name never meets an older table.
    tarnel_test::TempDir m_xDir;
};

TEST_F(EntityTableTest, MissingFileReplacesOnlyAmpAndRetries)
{
    tarnel_test::LogCapture xCapture;
    _CHtmlUtils::setEntitiesFilePath(QString::fromStdString(m_xDir.file("missing.ini")));
    EXPECT_EQ(str(_CHtmlUtils::decode("&lt;x&gt; &amp;amp;")), "&lt;x&gt; &amp;");
    EXPECT_EQ(str(_CHtmlUtils::decode("&amp;")), "&");
    // One message per decode: a failed load is not remembered, so the second call tries the file
    // again.
    EXPECT_EQ(xCapture.texts(QtDebugMsg).filter("Html character entities loaded;").size(), 2);
}

TEST_F(EntityTableTest, LinesAndReplacements)
{
    // Must exist before the first decode, since that call loads the table and logs the rejected
    // lines.
    tarnel_test::LogCapture xCapture;
    useTable("// comment line\r\n"
             "3C=&lt;   // trailing comment\r\n"
             "&#x3E=&gt;\n"
             "\n"
             "0=&x;\n"
             "41=&a;=&b;\n"
             "zz=&bad;\n"
             "3C;=&semi3c;\n"
             "26=&amp;\n"
             "2003=&emsp;\n"
             "2002=&ensp;\n"
             "2006=&six;\n"
             "2009=&thinsp;\n"
             "200B=&ZeroWidthSpace;\n"
             "E9=&eacute;  &eacute2;\n"
             "EA=&eacute;\n"
             "1F600=&smile;\n");
    // The ampersand is replaced after the table's names, so "&amp;lt;" ends as "&lt;" and is not
    // decoded a second time.
    EXPECT_EQ(str(_CHtmlUtils::decode("&amp;lt; &lt; &gt;")), "&lt; < >");
    // Some space characters are turned into plain blanks: four for emsp, one each for ensp and
    // thinsp, none for the zero-width space. The code 2006 in the next check is kept as its own
    // character.
    EXPECT_EQ(str(_CHtmlUtils::decode("[&emsp;][&ensp;][&thinsp;][&ZeroWidthSpace;]")), "[    ][ ][ ][]");
    EXPECT_EQ(str(_CHtmlUtils::decode("&six;")), "\xE2\x80\x86");
    // The first definition of a name counts; repeated blanks between names are allowed.
    EXPECT_EQ(str(_CHtmlUtils::decode("&eacute;&eacute2;")), "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(str(_CHtmlUtils::decode("&x;&a;&b;&bad;&semi3c;&smile;")), "&x;&a;&b;&bad;&semi3c;&smile;");
    // Numeric references are not decoded here.
    EXPECT_EQ(str(_CHtmlUtils::decode("&#65;")), "&#65;");

    const QStringList vWarnings = xCapture.texts(QtWarningMsg);
    // Rejected in file order: code zero, a second equals sign, two codes that are not hex numbers,
    // and a code above FFFF, which does not fit one UTF-16 unit.
    const QStringList vExpected = {"Bad html entity: 0=&x;", "Bad html entity: 41=&a;=&b;",
                                   "Bad html entity: zz=&bad;", "Bad html entity: 3C;=&semi3c;",
                                   "Bad html entity: 1F600=&smile;"};
    EXPECT_EQ(vWarnings, vExpected);
    const QStringList vLoaded = xCapture.texts(QtDebugMsg).filter("Html character entities loaded;");
    ASSERT_EQ(vLoaded.size(), 1);
    // Nine names count: lt, gt, emsp, ensp, six, thinsp, ZeroWidthSpace, eacute and eacute2. The
    // amp line and the repeated eacute add nothing. Only the start is compared because the time
    // varies.
    EXPECT_TRUE(vLoaded[0].startsWith("Html character entities loaded; nCount=9 nMsecs=")) << str(vLoaded[0]);
}

TEST_F(EntityTableTest, ShorterKeyReplacedFirst)
{
    useTable("61=&a;\n62=&a;b;\n");
    // "&a;" sorts before "&a;b;" and is replaced first.
    EXPECT_EQ(str(_CHtmlUtils::decode("&a;b;")), "ab;");
}

// Keys are applied one after the other in key order, so a replacement can form a reference
// that a later key then replaces, and keys need not look like references.
TEST_F(EntityTableTest, KeysAppliedInKeyOrder)
{
    useTable("3B=&semi;\n3C=&lt;\n200B=&ZeroWidthSpace;\n3E=gt\n");
    // The keys sort as &ZeroWidthSpace; then &lt; then &semi; then gt. In the first row the
    // zero-width space vanishes, which forms "&lt;" just in time for the next key. In the second
    // row the semicolon appears after &lt; has had its turn, so the new "&lt;" stays.
    const char* const aCases[][2] = {
        {"&l&ZeroWidthSpace;t;", "<"},
        {"&lt&semi;", "&lt;"},
        {"&gt;", "&>;"},
        {"&&lt;;", "&<;"},
        {"&lt;&semi;&lt;", "<;<"},
        {"no references", "no references"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(str(_CHtmlUtils::decode(c[0])), c[1]) << c[0];
}

TEST_F(EntityTableTest, TableIsKeptOnceLoaded)
{
    useTable("3C=&lt;\n");
    EXPECT_EQ(str(_CHtmlUtils::decode("&lt;")), "<");
    ASSERT_TRUE(tarnel_test::writeFileBytes(m_xDir.file("htmlentities.ini"), "3E=&gt;\n"));
    // The rewritten file is not read: &lt; still decodes although its line is gone, and the new
    // &gt; is unknown.
    EXPECT_EQ(str(_CHtmlUtils::decode("&lt;&gt;")), "<&gt;");
}

// The table generated at build time from the HTML5 list.
class GeneratedTableTest : public ::testing::Test
{
protected:
    static QString path() { return tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/specs/htmlentities.ini"); }
};

TEST_F(GeneratedTableTest, DecodesNamedReferences)
{
    _CHtmlUtils::setEntitiesFilePath(path());
    EXPECT_EQ(str(_CHtmlUtils::decode("&eacute;&hellip;")), "\xC3\xA9\xE2\x80\xA6");
    EXPECT_EQ(str(_CHtmlUtils::decode("a&emsp;b&ensp;c&ZeroWidthSpace;d&thinsp;e")), "a    b cd e");
    // Names need their exact case and a closing semicolon, and numeric references are left as they
    // are.
    EXPECT_EQ(str(_CHtmlUtils::decode("&amp;eacute; &AMP; &eacute &#233;")), "&eacute; &AMP; &eacute &#233;");
    EXPECT_EQ(str(_CHtmlUtils::decode("&Auml;&euro;&nbsp;&NotEqual;")),
              "\xC3\x84\xE2\x82\xAC\xC2\xA0\xE2\x89\xA0");
}

TEST_F(GeneratedTableTest, FileHoldsOnlyCompleteNamesOfOneUnit)
{
    QFile xFile(path());
    ASSERT_TRUE(xFile.open(QIODevice::ReadOnly));
    const QStringList vLines = QString::fromUtf8(xFile.readAll()).split('\n', Qt::SkipEmptyParts);
    int nEntries = 0;
    for (const QString& sLine : vLines) {
        if (sLine.startsWith("//"))
            continue;
        const QStringList vParts = sLine.split('=');
        ASSERT_EQ(vParts.size(), 2) << str(sLine);
        bool bOk = false;
        const uint nCode = vParts[0].toUInt(&bOk, 16);
        // A code must fit one UTF-16 unit, as the loader rejects larger ones. 0x26 is excluded
        // because the decoder replaces &amp; itself, without help from the table.
        EXPECT_TRUE(bOk && nCode > 0 && nCode <= 0xFFFF && nCode != 0x26) << str(sLine);
        for (const QString& sName : vParts[1].split(' ')) {
            EXPECT_TRUE(sName.startsWith('&') && sName.endsWith(';')) << str(sLine);
            EXPECT_NE(sName.toLower(), "&amp;");
        }
        ++nEntries;
    }
    // Without a minimum, an empty file would pass, as the loop would have nothing to check.
    EXPECT_GT(nEntries, 1000);
}

TEST(HtmlUtilsTest, ImageLink)
{
    // The Markdown form drops the apostrophe and the square brackets from the text and writes the
    // blank in the path as %20. The HTML form drops only the apostrophe and keeps the blank.
    EXPECT_EQ(str(_CHtmlUtils::imageLink("a b.png", "it's [x]", "t", true)), "![its x](a%20b.png \"t\")");
    EXPECT_EQ(str(_CHtmlUtils::imageLink("a b.png", "it's [x]", "t", false)),
              "<img src='a b.png' alt='its [x]' title='t' />");
    EXPECT_EQ(str(_CHtmlUtils::imageLink("x.png", "a", "", true)), "![a](x.png \"\")");
}

TEST(HtmlUtilsTest, AnchorLink)
{
    EXPECT_EQ(str(_CHtmlUtils::anchorLink("x y", "a<b", "", false)), "<a href='x y' title=''>a&lt;b</a>");
    // Markdown link text is not escaped, while the HTML form above turns the less-than sign into a
    // reference.
    EXPECT_EQ(str(_CHtmlUtils::anchorLink("x y", "a<b", "", true)), "[a<b](x%20y \"\")");
    EXPECT_EQ(str(_CHtmlUtils::anchorLink("h\"t'p", "[l]", "\"t\"", true)), "[l](h\"t'p \"t\")");
}

// Values written into attributes can never leave their quotes or open a tag.
TEST(HtmlUtilsTest, AttributeValuesAreEscaped)
{
    const char* const aCases[][2] = {
        {"x.png' onerror='alert(1)", "x.png&#39; onerror=&#39;alert(1)"},
        {"a.png\"><script>", "a.png&quot;&gt;&lt;script&gt;"},
        {"p?a=1&b=2", "p?a=1&amp;b=2"},
    };
    for (const auto& c : aCases) {
        // Alternative text and title stay fixed, so any difference comes from the source value.
        const QString sImg = _CHtmlUtils::imageLink(u8(c[0]), "alt", "t", false);
        EXPECT_EQ(str(sImg), std::string("<img src='") + c[1] + "' alt='alt' title='t' />") << c[0];
    }
    EXPECT_EQ(str(_CHtmlUtils::imageLink("i.png", "<b>&", "x>y<", false)),
              "<img src='i.png' alt='&lt;b&gt;&amp;' title='x&gt;y&lt;' />");
    EXPECT_EQ(str(_CHtmlUtils::anchorLink("a?x=1&y=<2>", "l", "t&<", false)),
              "<a href='a?x=1&amp;y=&lt;2&gt;' title='t&amp;&lt;'>l</a>");
    // The anchor removes quotes from the address and title, where the image source above turns
    // them into references. In both cases the value cannot end its attribute early.
    EXPECT_EQ(str(_CHtmlUtils::anchorLink("x' onclick='f()", "l", "t\" x=\"y", false)),
              "<a href='x onclick=f()' title='t x=y'>l</a>");
}

} // namespace
