// URL value: parsing and rebuilding, query items, percent-coding against Python's
// urllib.parse, local path conversions, URLs in text and MIME data, log redaction.
#include "core/Url.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>

#include "core/tests/CoreTestUtil.h"
#include "testsupport/LogCapture.h"

using core_test::str;
using core_test::u8;

namespace {

struct UrlParseCase
{
    const char* pszUrl;
    const char* pszScheme;
    const char* pszUser;
    const char* pszPassword;
    const char* pszHost;
    int nPort;
    const char* pszPath;
    const char* pszQuery;
    const char* pszFragment;
    const char* pszRebuilt; // empty: not valid
};

// Shows the case in test names and failure messages.
void PrintTo(const UrlParseCase& c, std::ostream* pOut)
{
    *pOut << '"' << c.pszUrl << '"';
}

const UrlParseCase s_vUrlParseCases[] = {
    {"ftp://me:pa:ss@server:8080/a/b?x=1&&y=2&#top", "ftp", "me", "pa:ss", "server", 8080, "/a/b", "x=1&y=2",
     "top", "ftp://me:pa:ss@server:8080/a/b?x=1&y=2#top"},
    {"http://bob@host/x", "http", "bob", "", "host", 0, "/x", "", "", "http://bob@host/x"},
    {"HTTPS://Host.example/p?&&a=1&&", "HTTPS", "", "", "Host.example", 0, "/p", "a=1", "",
     "HTTPS://Host.example/p?a=1"},
    {"http://h", "http", "", "", "h", 0, "", "", "", "http://h"},
    {"http://h#f", "http", "", "", "h", 0, "", "", "f", "http://h#f"},
    {"http://h:0/x", "http", "", "", "h", 0, "/x", "", "", "http://h/x"},
    {"http://h:70000/", "http", "", "", "h", 4464, "/", "", "", "http://h:4464/"},
    {"http://h:123456/", "http", "", "", "", 0, "/", "", "", ""},
    {"http://a:b:c/x", "http", "", "", "", 0, "/x", "", "", ""},
    {"file:///x", "", "", "", "", 0, "", "", "", ""},
    {"svn+ssh://server/x", "", "", "", "", 0, "", "", "", ""},
    {"http://h/a?b?c", "", "", "", "", 0, "", "", "", ""},
    {"http://h/a#b#c", "", "", "", "", 0, "", "", "", ""},
    {"", "", "", "", "", 0, "", "", "", ""},
};

class UrlParseTest : public ::testing::TestWithParam<UrlParseCase>
{
};

TEST_P(UrlParseTest, PartsAndRebuild)
{
    const UrlParseCase& c = GetParam();
    const _CUrl x(u8(c.pszUrl));
    EXPECT_EQ(str(x.m_sScheme), c.pszScheme);
    EXPECT_EQ(str(x.m_sUser), c.pszUser);
    EXPECT_EQ(str(x.m_sPassword), c.pszPassword);
    EXPECT_EQ(str(x.m_sHost), c.pszHost);
    EXPECT_EQ(int(x.m_nPort), c.nPort);
    EXPECT_EQ(str(x.m_sPath), c.pszPath);
    EXPECT_EQ(str(x.m_sQuery), c.pszQuery);
    EXPECT_EQ(str(x.m_sFragment), c.pszFragment);
    EXPECT_EQ(x.isValid(), *c.pszRebuilt != 0);
    EXPECT_EQ(str(x.toString()), c.pszRebuilt);
}

INSTANTIATE_TEST_SUITE_P(Table, UrlParseTest, ::testing::ValuesIn(s_vUrlParseCases));

TEST(UrlTest, InitClearsEveryPart)
{
    _CUrl x(QStringLiteral("ftp://u:p@server:21/a?q=1#f"));
    x.init(QStringLiteral("not a url"));
    EXPECT_TRUE(x.m_sScheme.isEmpty() && x.m_sAuthority.isEmpty() && x.m_sUserInfo.isEmpty());
    EXPECT_TRUE(x.m_sUser.isEmpty() && x.m_sPassword.isEmpty() && x.m_sHost.isEmpty());
    EXPECT_TRUE(x.m_sPath.isEmpty() && x.m_sQuery.isEmpty() && x.m_sFragment.isEmpty());
    EXPECT_EQ(x.m_nPort, 0);
}

TEST(UrlTest, QueryItemsDecodeAndDropEmptyKeys)
{
    const _CUrl x(QStringLiteral("http://h/?a=&b&=c&d=%41x&d=2"));
    const QList<_CUrl::_CQueryItem> v = x.queryItems();
    ASSERT_EQ(v.size(), 4);
    EXPECT_EQ(v[0], _CUrl::_CQueryItem("a", ""));
    EXPECT_EQ(v[1], _CUrl::_CQueryItem("b", ""));
    EXPECT_EQ(v[2], _CUrl::_CQueryItem("d", "Ax"));
    EXPECT_EQ(v[3], _CUrl::_CQueryItem("d", "2"));
}

TEST(UrlTest, SetQueryItemsEncodes)
{
    _CUrl x(QStringLiteral("http://h/p?old=1"));
    x.setQueryItems({{"a b", "c/d"}, {"", "x"}, {"e", ""}});
    EXPECT_EQ(str(x.m_sQuery), "a%20b=c%2Fd&e");
    EXPECT_EQ(str(x.toString()), "http://h/p?a%20b=c%2Fd&e");
    x.setQueryItems({});
    EXPECT_EQ(str(x.toString()), "http://h/p");
}

TEST(UrlTest, RemoveArgumentsComparesLowerCasedKeys)
{
    _CUrl x(QStringLiteral("http://h/?DBID=1&x=a%20b&dbid=2&y="));
    x.removeArguments({"dbid"});
    EXPECT_EQ(str(x.m_sQuery), "x=a%20b&y");

    _CUrl y(QStringLiteral("http://h/?DBID=1&dbid=2"));
    y.removeArguments({"DBID"});
    EXPECT_EQ(str(y.m_sQuery), "DBID=1&dbid=2");
}

// Expected values computed once with Python 3: urllib.parse.quote(s) (safe "/"),
// quote(s, safe="") and unquote.
struct QuoteCase
{
    const char* pszText;
    const char* pszQuote;    // quote(s)
    const char* pszQuoteAll; // quote(s, safe="")
};

// Shows the case in test names and failure messages.
void PrintTo(const QuoteCase& c, std::ostream* pOut)
{
    *pOut << '"' << c.pszText << '"';
}

const QuoteCase s_vQuoteCases[] = {
    {"a b", "a%20b", "a%20b"},
    {"#frag", "%23frag", "%23frag"},
    {"100%", "100%25", "100%25"},
    {"it's", "it%27s", "it%27s"},
    {"\xC3\xBCn\xC3\xAF c\xC3\xB6"
     "d\xC3\xA9",
     "%C3%BCn%C3%AF%20c%C3%B6d%C3%A9", "%C3%BCn%C3%AF%20c%C3%B6d%C3%A9"},
    {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88",
     "%E6%97%A5%E6%9C%AC%E8%AA%9E%20%E3%83%86%E3%82%AD%E3%82%B9%E3%83%88",
     "%E6%97%A5%E6%9C%AC%E8%AA%9E%20%E3%83%86%E3%82%AD%E3%82%B9%E3%83%88"},
    {"a/b c#d%e'f", "a/b%20c%23d%25e%27f", "a%2Fb%20c%23d%25e%27f"},
    {"~-._", "~-._", "~-._"},
    {"\xE2\x82\xAC & = ?", "%E2%82%AC%20%26%20%3D%20%3F", "%E2%82%AC%20%26%20%3D%20%3F"},
    {"tab\there", "tab%09here", "tab%09here"},
};

class UrlQuoteTest : public ::testing::TestWithParam<QuoteCase>
{
};

TEST_P(UrlQuoteTest, AgreesWithPython)
{
    const QuoteCase& c = GetParam();
    const QString sText = u8(c.pszText);
    EXPECT_EQ(str(_CUrl::escape(sText, "/")), c.pszQuote);
    EXPECT_EQ(str(_CUrl::escape(sText)), c.pszQuoteAll);
    EXPECT_EQ(_CUrl::unescape(u8(c.pszQuote)), sText);
    EXPECT_EQ(_CUrl::unescape(u8(c.pszQuoteAll)), sText);
}

INSTANTIATE_TEST_SUITE_P(Table, UrlQuoteTest, ::testing::ValuesIn(s_vQuoteCases));

struct UnquoteCase
{
    const char* pszText;
    const char* pszExpected; // Python's unquote, except where noted
};

// Shows the case in test names and failure messages.
void PrintTo(const UnquoteCase& c, std::ostream* pOut)
{
    *pOut << '"' << c.pszText << '"';
}

const UnquoteCase s_vUnquoteCases[] = {
    {"a%20b", "a b"},
    {"%23x", "#x"},
    {"100%", "100%"},
    {"50%zzoff", "50%zzoff"},
    {"%E2%82%AC", "\xE2\x82\xAC"},
    {"%e2%82%ac", "\xE2\x82\xAC"},
    {"a%2", "a%2"},
    {"%C3%28", "\xEF\xBF\xBD("},
    {"it%27s", "it's"},
    {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
    {"a+b", "a+b"},
    {"a%00b", "a"}, // decoding ends at a zero byte (Python keeps it)
    {"a b/\xC3\xBC", "a b/\xC3\xBC"},
};

class UrlUnquoteTest : public ::testing::TestWithParam<UnquoteCase>
{
};

TEST_P(UrlUnquoteTest, AgreesWithPython)
{
    EXPECT_EQ(str(_CUrl::unescape(u8(GetParam().pszText))), GetParam().pszExpected);
}

INSTANTIATE_TEST_SUITE_P(Table, UrlUnquoteTest, ::testing::ValuesIn(s_vUnquoteCases));

TEST(UrlTest, EscapeSetsAndEmptyText)
{
    EXPECT_EQ(str(_CUrl::escape(u8("a b/\xC3\xBC"), "/")), "a%20b/%C3%BC");
    EXPECT_EQ(str(_CUrl::escape(QStringLiteral("abc"), QByteArray(), "b")), "a%62c");
    EXPECT_TRUE(_CUrl::escape(QString()).isEmpty());
}

struct UrlPathCase
{
    const char* pszPath;
    bool bEscape;
    const char* pszUrl;
};

// Shows the case in test names and failure messages.
void PrintTo(const UrlPathCase& c, std::ostream* pOut)
{
    *pOut << '"' << c.pszPath << '"';
}

const UrlPathCase s_vFromLocalCases[] = {
    {"/Users/a b", true, "file:///Users/a%20b"},
    {"/Users/a b", false, "file:///Users/a b"},
    {"C:\\x\\y", true, "file:///C:/x/y"},
    {"\\\\server\\share\\f", true, "file://server/share/f"},
    {"${HOME}/notes", true, "file:///${HOME}/notes"},
    {"/${DB}/x", true, "file:///${DB}/x"},
    {"/.config/app", true, "file:///.config/app"},
    {"/\xC3\x9C"
     "ber/x",
     true, "file:///%C3%9Cber/x"},
    {"/\xC3\x9C"
     "ber/x",
     false,
     "file:///\xC3\x9C"
     "ber/x"},
    {"/", true, "file:///"},
    {"rel/x", true, "file:///rel/x"},
    {"", true, ""},
};

class UrlFromLocalTest : public ::testing::TestWithParam<UrlPathCase>
{
};

TEST_P(UrlFromLocalTest, Converts)
{
    const UrlPathCase& c = GetParam();
    EXPECT_EQ(str(_CUrl::fromLocalFile(u8(c.pszPath), c.bEscape)), c.pszUrl);
}

INSTANTIATE_TEST_SUITE_P(Table, UrlFromLocalTest, ::testing::ValuesIn(s_vFromLocalCases));

struct ToLocalCase
{
    const char* pszUrl;
    const char* pszPath;
};

// Shows the case in test names and failure messages.
void PrintTo(const ToLocalCase& c, std::ostream* pOut)
{
    *pOut << '"' << c.pszUrl << '"';
}

const ToLocalCase s_vToLocalCases[] = {
    {"file:///Users/a%20b?x=1", "/Users/a b"},
    {"FILE:///C|/x", "C:/x"},
    {"file://localhost/C|/x", "C:/x"},
    {"file://127.0.0.1/c:/x", "c:/x"},
    {"file://localhost/Users/x", "/Users/x"},
    {"file://server/share", "//server/share"},
    {"file://///server/share", "//server/share"},
    {"file://./rel", "./rel"},
    {"file:///${DB}/x", "/${DB}/x"},
    {"file://C:/x", "C:/x"},
    {"file:///", "/"},
    {"ftp://server/x", ""},
    {"file://", ""},
};

class UrlToLocalTest : public ::testing::TestWithParam<ToLocalCase>
{
};

TEST_P(UrlToLocalTest, Converts)
{
    EXPECT_EQ(str(_CUrl::toLocalFile(u8(GetParam().pszUrl), true)), GetParam().pszPath);
}

INSTANTIATE_TEST_SUITE_P(Table, UrlToLocalTest, ::testing::ValuesIn(s_vToLocalCases));

// A top-level folder starting with "." or a non-ASCII letter must not turn into a network
// path on the way through a URL.
const char* const s_vRoundTripPaths[] = {
    "/.config/app/x.ini",
    "/\xC3\x9C"
    "ber/x y",
    "/\xE6\x97\xA5\xE6\x9C\xAC/a",
    "/-dash/x",
    "/Users/a b/#1 100%.txt",
    "/",
    "C:/x/y z",
    "//server/share/f",
    "//.hidden/share",
};

class UrlRoundTripTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(UrlRoundTripTest, PathComesBack)
{
    const QString sPath = u8(GetParam());
    EXPECT_EQ(_CUrl::toLocalFile(_CUrl::fromLocalFile(sPath, true), true), sPath);
    EXPECT_EQ(_CUrl::toLocalFile(_CUrl::fromLocalFile(sPath, false), false), sPath);
}

INSTANTIATE_TEST_SUITE_P(Table, UrlRoundTripTest, ::testing::ValuesIn(s_vRoundTripPaths));

TEST(UrlTest, FailedLocalPathLogsWithoutUserInfo)
{
    tarnel_test::LogCapture xCapture;
    EXPECT_TRUE(_CUrl::toLocalFile(QStringLiteral("ftp://joe:s3cret@server/x")).isEmpty());
    const QStringList v = xCapture.texts(QtDebugMsg);
    ASSERT_EQ(v.size(), 1);
    EXPECT_EQ(str(v[0]), "Failed to extract local file path from Url: ftp://***@server/x");
}

TEST(UrlTest, RedactedForLog)
{
    const char* const aCases[][2] = {
        {"http://u:p@h/x?a=b@c", "http://***@h/x?a=b@c"},
        {"ftp://a@b@h:21/", "ftp://***@h:21/"},
        {"http://h/x@y", "http://h/x@y"},
        {"mailto:joe@example.org", "mailto:joe@example.org"},
        {"no url", "no url"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(str(_CUrl::redactedForLog(u8(c[0]))), c[1]) << c[0];
}

TEST(UrlTest, UrlsFromText)
{
    const QStringList v = _CUrl::urlsFromText(
        QStringLiteral("  see www.example.com/a and joe.doe@mail.example.org,\n/tmp /home/a\\b x:y "
                       "mailto:x@y.org https://h/p ftp.gnu.org \\\\srv\\\\share\\f c:\\d\\e "));
    const QStringList vExpected = {
        "http://www.example.com/a", "file:///home/a/b",   "mailto:x@y.org", "https://h/p",
        "ftp://ftp.gnu.org",        "file://srv/share/f", "file:///c:/d/e",
    };
    EXPECT_EQ(v, vExpected);
    EXPECT_EQ(_CUrl::urlsFromText(QStringLiteral("joe@mail.example.org")),
              QStringList{"mailto:joe@mail.example.org"});
    EXPECT_EQ(_CUrl::urlsFromText(QStringLiteral("/a b/c d"), false), QStringList());
    EXPECT_EQ(_CUrl::urlsFromText(u8("/h\xC3\xA9/x"), true), QStringList{"file:///h%C3%A9/x"});
}

TEST(UrlTest, UrlsFromMimeDataSplitsLines)
{
    QMimeData xData;
    xData.setText(QStringLiteral("http://ignored/"));
    EXPECT_TRUE(_CUrl::urlsFromMimeData(&xData).isEmpty());
    xData.setUrls({QUrl(QStringLiteral("http://a/x%09y")), QUrl(QStringLiteral("file:///tmp/a%20b"))});
    EXPECT_EQ(_CUrl::urlsFromMimeData(&xData), (QStringList{"http://a/x", "y", "file:///tmp/a b"}));
    EXPECT_TRUE(_CUrl::urlsFromMimeData(nullptr).isEmpty());
}

TEST(UrlTest, QuickTests)
{
    EXPECT_TRUE(_CUrl::isLocalFile(QStringLiteral("FILE:///x")));
    EXPECT_FALSE(_CUrl::isLocalFile(QStringLiteral("file://")));
    EXPECT_FALSE(_CUrl::isLocalFile(QStringLiteral(" file:///x")));
    EXPECT_TRUE(_CUrl::isImageDataUrl(QStringLiteral("DATA:IMAGE/PNG;BASE64,iVBO")));
    EXPECT_TRUE(_CUrl::isImageDataUrl(QStringLiteral("data:image/1234567890123456;base64,")));
    EXPECT_FALSE(_CUrl::isImageDataUrl(QStringLiteral("data:image/12345678901234567;base64,")));
    EXPECT_FALSE(_CUrl::isImageDataUrl(QStringLiteral("data:image/svg+xml;base64,")));
    EXPECT_FALSE(_CUrl::isImageDataUrl(QStringLiteral("data:text/plain;base64,")));
}

} // namespace
