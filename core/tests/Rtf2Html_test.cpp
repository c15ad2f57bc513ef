// The RTF-to-HTML converter on inputs built in code: tokenizer and level rules, control
// words, tables, lists, links, pictures, escaping, the plain-text path and deep nesting.
#include "core/Rtf2Html.h"
#include "core/Rtf2HtmlDoc_p.h"
#include "core/Rtf2HtmlReader_p.h"

#include "testsupport/TempDir.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

QByteArray convertInner(const QByteArray& sRtf, bool bPicture = true)
{
    _CRtf2Html xConv;
    xConv.m_bInner = true;
    xConv.m_bPicture = bPicture;
    xConv.m_sRtf = sRtf;
    return xConv.convert(xConv.m_sRtf);
}

std::string show(const QByteArray& s)
{
    return QString::fromUtf8(s).replace("\r\n", "\\r\\n").toStdString();
}

struct _CFragmentCase
{
    const char* pszInput;    // raw RTF
    const char* pszExpected; // must appear in the inner result
    const char* pszAbsent;   // must not appear (nullptr: no check)
};

// Converts the case's input and checks what must and must not appear; the inner result, for
// the checks of one table alone.
QByteArray checkFragment(const _CFragmentCase& xCase)
{
    const QByteArray sOut = convertInner(xCase.pszInput);
    EXPECT_TRUE(sOut.contains(xCase.pszExpected)) << "input: " << xCase.pszInput << "\nresult: " << show(sOut)
                                                  << "\nexpected: " << show(xCase.pszExpected);
    if (xCase.pszAbsent) {
        EXPECT_FALSE(sOut.contains(xCase.pszAbsent))
            << "input: " << xCase.pszInput << "\nresult: " << show(sOut) << "\nabsent: " << xCase.pszAbsent;
    }
    return sOut;
}

// Reading rules: which bytes become text, which words act, where levels end.
const _CFragmentCase c_vReaderCases[] = {
    {"{\\rtf1 abc}", "\r\n<div><span>abc</span></div>", nullptr},
    // Nothing is restored at a group's end; the blank after the brace is lost.
    {"{\\rtf1 {\\b bold} normal}",
     "<span style=\"font-weight: bold\">bold</span><span style=\"font-weight: bold\">normal</span>", nullptr},
    // A brace followed by letters is one text token.
    {"{\\rtf1 {\\b bold}x}", "<span style=\"font-weight: bold\">bold}x</span>", nullptr},
    // \'hh through the code page (Windows-1252 by default), not as UTF-8.
    {"{\\rtf1 caf\\'e9 au lait}", "<span>caf\xc3\xa9 au lait</span>", "\xef\xbf\xbd"},
    {"{\\rtf1 \\'e9 x}", "<span>\xc3\xa9 x</span>", nullptr},
    {"{\\rtf1\\ansicpg1251 \\'cf\\'f0\\'e8}", "<span>\xd0\x9f\xd1\x80\xd0\xb8</span>", nullptr},
    {"{\\rtf1\\ansicpg932 \\'82\\'a0}", "<span>\xe3\x81\x82</span>", nullptr},
    {"{\\rtf1\\ansicpg99999 \\'e9}", "<span>\xc3\xa9</span>", nullptr},
    // An escaped brace is text, not a group.
    {"{\\rtf1 a\\'7bb}", "<span>a{b</span>", nullptr},
    // A last escape with fewer than five bytes after it ends the level; e9 is then text.
    {"{\\rtf1 x\\'e9", "<span>x</span><span>e9</span>", nullptr},
    // \uN with its \ucN fallback characters passed over.
    {"{\\rtf1 \\u8364?}", "<span>\xe2\x82\xac</span>", "?"},
    {"{\\rtf1 \\uc1\\u8364 e}", "<span>\xe2\x82\xac</span>", nullptr},
    {"{\\rtf1 \\uc0\\u8364 e}",
     "<span>\xe2\x82\xac"
     "e</span>",
     nullptr},
    {"{\\rtf1 \\u8364\\'80x}",
     "<span>\xe2\x82\xac"
     "x</span>",
     nullptr},
    {"{\\rtf1 \\uc2\\u12354\\'82\\'a0 b}", "<span>\xe3\x81\x82 b</span>", nullptr},
    {"{\\rtf1 \\u-10179?\\u-8704?}", "<span>\xf0\x9f\x98\x80</span>", nullptr},
    {"{\\rtf1 {\\uc2 \\u8364??}\\u8364?x}",
     "<span>\xe2\x82\xac</span><span>\xe2\x82\xac"
     "x</span>",
     nullptr},
    {"{\\rtf1 a\\line b}", "<span>ab</span>", nullptr},
    // Flags: a parameter of 0 turns off, any other turns on.
    {"{\\rtf1 \\b1 x}", "<span style=\"font-weight: bold\">x</span>", nullptr},
    {"{\\rtf1 \\b a\\b0 b}", "<span style=\"font-weight: bold\">a</span><span>b</span>", nullptr},
    {"{\\rtf1 \\i1 a\\i0 b}", "<span style=\"font-style: italic\">a</span><span>b</span>", nullptr},
    {"{\\rtf1 \\ul1 a\\ul0 b\\uld c\\ulnone d}",
     "<span style=\"text-decoration: underline\">a</span><span>b</span>"
     "<span style=\"text-decoration: underline\">c</span><span>d</span>",
     nullptr},
    {"{\\rtf1 \\strike1 a\\strike0 b}",
     "<span style=\"text-decoration: line-through\">a</span><span>b</span>", nullptr},
    {"{\\rtf1 \\v1 a\\v0 b}", "<span></span><span>b</span>", nullptr},
    // A failing numeric test leaves the word ignored, without a flush.
    {"{\\rtf1 a\\fi-360 b}", "<span>ab</span>", nullptr},
    {"{\\rtf1 a\\fi360 b}", "<span>a</span><span>b</span>", nullptr},
    {"{\\rtf1 a\\fswiss b}", "<span>ab</span>", nullptr},
    // Destinations.
    {"{\\rtf1 {\\*\\bkmkstart name} x}", "<span>name</span><span>x</span>", nullptr},
    {"{\\rtf1 {\\*\\generator Writer;}x}", "<span>x</span>", "Writer"},
    {"{\\rtf1 {\\info {\\title T}{\\author A}}x}", "<span>x</span>", "T<"},
    {"{\\rtf1 {\\stylesheet {\\s1 Heading;}}x}", "<span>x</span>", "Heading"},
    {"{\\rtf1 {\\*\\listtable {\\list x}}y}", "<span>y</span>", "x"},
    {"{\\rtf1 {\\listtext 1.} y}", "<span>1.</span><span>y</span>", nullptr},
    // Control symbols and special characters.
    {"{\\rtf1 a\\\\b\\{c\\}d\\~ e\\- f\\_ g\\: h\\bullet i\\endash j\\emdash k}",
     "<span>a\\b{c}d e-f_g:h*i-j-k</span>", nullptr},
    {"{\\rtf1 \\lquote a\\rquote \\ldblquote b\\rdblquote }", "<span>&apos;a&apos;&quot;b&quot;</span>",
     nullptr},
    {"{\\rtf1 a\\tab b}", "<span>a &nbsp; &nbsp; &nbsp; &nbsp;b</span>", nullptr},
    {"{\\rtf1 a\\sect b\\page c\\column d}",
     "<span>a&#13;&#10;b&#13;&#10;c &nbsp; &nbsp; &nbsp; &nbsp;d</span>", nullptr},
    // Font table: each group names the font declared last in it.
    {"{\\rtf1{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}\\f0 a\\f1 b}",
     "<span style=\"font-family: &apos;Times New Roman&apos;\">a</span>"
     "<span style=\"font-family: &apos;Arial&apos;\">b</span>",
     nullptr},
    {"{\\rtf1{\\fonttbl\\f0\\fswiss Helvetica;\\f1\\fnil Menlo;}\\f1 a\\f0 b}",
     "<span style=\"font-family: &apos;HelveticaMenlo&apos;\">a</span><span>b</span>", nullptr},
    {"{\\rtf1{\\fonttbl{\\f0 Arial{\\*\\falt Helvetica};}}\\f0 a}", "font-family: &apos;Arial&apos;\">a",
     nullptr},
    {"{\\rtf1{\\fonttbl{\\f0 \\'cb\\'ce;}}\\f0 a}", "font-family: &apos;\xc3\x8b\xc3\x8e&apos;", nullptr},
    {"{\\rtf1{\\fonttbl{\\f0 \\u23435\\'3f\\u20307?;}}\\f0 a}",
     "font-family: &apos;\xe5\xae\x8b\xe4\xbd\x93&apos;", "?"},
    {"{\\rtf1{\\fonttbl{\\f0 x}", "\r\n<div><br /></div>", nullptr},
    // Only the entry's ";" is cut from a name: a last entry without one keeps its name
    // whole, multi-byte last characters included.
    {"{\\rtf1{\\fonttbl{\\f0 Arial}}\\f0 a}", "font-family: &apos;Arial&apos;\">a", nullptr},
    {"{\\rtf1{\\fonttbl{\\f0 Caf\xc3\xa9}}\\f0 a}", "font-family: &apos;Caf\xc3\xa9&apos;\">a", nullptr},
    {"{\\rtf1{\\fonttbl{\\f0 \\u23435?}}\\f0 a}", "font-family: &apos;\xe5\xae\x8b&apos;\">a", nullptr},
    // Colour table: only complete entries, 1-based.
    {"{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\cf2 x\\cf1 y\\cf0 z\\cf3 w}",
     "<span style=\"color: #0000ff\">x</span><span style=\"color: #ff0000\">y</span><span>z</span>"
     "<span>w</span>",
     nullptr},
    {"{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\cb1 x\\highlight1 y}",
     "<span style=\"background-color: #010203\">x</span><span style=\"background-color: #010203\">y</span>",
     nullptr},
    {"{\\rtf1 \\super a\\sub b\\nosupersub c}",
     "<span style=\"vertical-align: super\">a</span><span style=\"vertical-align: "
     "sub\">b</span><span>c</span>",
     nullptr},
    // Hyperlink fields.
    {"{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"page.html\"}}{\\fldrslt more}}}",
     "<a href=\"page.html\">more</a>", nullptr},
    {"{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"a\\'20b\"}}{\\fldrslt t}}}", "<a href=\"a%20b\">t</a>",
     nullptr},
    {"{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK page.html}}{\\fldrslt t}}}", "<a href=\"page.html\">t</a>",
     nullptr},
    {"{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK x.html{shown}}}{\\fldrslt t}}}",
     "<span>shown</span><a href=\"x.html\">t</a>", nullptr},
    {"{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"http://h/?a=1&b='<x>'\"}}{\\fldrslt t}}}",
     "<a href=\"http://h/?a=1&amp;b=&apos;&lt;x&gt;&apos;\">t</a>", nullptr},
    // After a link, strike-through and position stay; bold and colours do not.
    {"{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}{\\field{\\*\\fldinst{HYPERLINK \"u\"}}{\\fldrslt "
     "\\b\\strike\\super\\cf1 t}} x}",
     "<span style=\"text-decoration: line-through; vertical-align: super\">x</span>", nullptr},
    // Unbalanced braces.
    {"{\\rtf1 a}} b", "<span>a</span>", "b<"},
    // The font table reads "}a" into the name; its level stays open, so b is read.
    {"{\\rtf1{\\fonttbl\\f0 A;}a}} b", "\r\n<div><span>b</span></div>", nullptr},
    // A brace then a letter is one token: "}x" is text, also where a group seems to end.
    {"{\\rtf1{\\pict\\pngblip 89504e47}text\\par}", "<img src=\"data:image/png;base64,Dg==\">", "text"},
    {"{\\rtf1 a}}b", "<span>a</span><span>}b</span>", nullptr},
    {"{\\rtf1 {\\b a {\\i b",
     "<span style=\"font-weight: bold\">a </span>"
     "<span style=\"font-weight: bold; font-style: italic\">b</span>",
     nullptr},
};

TEST(Rtf2Html, ReaderRules)
{
    for (const _CFragmentCase& xCase : c_vReaderCases)
        (void)checkFragment(xCase);
}

// Content building: spans, paragraphs, tables, lists, CSS of properties.
const _CFragmentCase c_vBuilderCases[] = {
    {"{\\rtf1\\fs24 Hello \\b world\\b0 !}",
     "<span style=\"font-size: 12pt\">Hello </span><span style=\"font-size: 12pt; font-weight: "
     "bold\">world</span>"
     "<span style=\"font-size: 12pt\">!</span>",
     nullptr},
    {"{\\rtf1\\fs25 x}", "font-size: 12pt", nullptr},
    {"{\\rtf1\\li720\\sl360 text}", "<span style=\"padding-left: 36pt; line-height: 190%\">text</span>",
     nullptr},
    {"{\\rtf1\\li20 text}", "<span>text</span>", nullptr},
    {"{\\rtf1\\li21 text}", "<span style=\"padding-left: 1pt\">text</span>", nullptr},
    {"{\\rtf1\\ri400 text}", "<span style=\"padding-right: 20pt\">text</span>", nullptr},
    {"{\\rtf1\\sl1 text}", "<span style=\"line-height: 40%\">text</span>", nullptr},
    {"{\\rtf1\\qc text\\par}", "\r\n<div style=\"text-align: center\"><span>text</span></div>", nullptr},
    {"{\\rtf1\\qr text\\ql\\par}", "\r\n<div style=\"text-align: right\"><span>text</span></div>", nullptr},
    {"{\\rtf1\\qj text}", "\r\n<div><span>text</span></div>", nullptr},
    {"{\\rtf1\\ul\\strike x}", "<span style=\"text-decoration: line-through\">x</span>", nullptr},
    {"{\\rtf1\\v hidden\\v0}", "<span></span>", "hidden"},
    {"{\\rtf1\\fs24\\v hidden\\v0}", "<span style=\"font-size: 12pt\"></span>", nullptr},
    // \par resets character properties, but not font and size.
    {"{\\rtf1\\b\\fs20 a\\par b}",
     "<span style=\"font-size: 10pt; font-weight: bold\">a</span></div>\r\n<div><span style=\"font-size: "
     "10pt\">b",
     nullptr},
    // A picture, then text, then \par: the img stays, the text goes to the next paragraph.
    {"{\\rtf1{\\pict\\pngblip 89504e47} text\\par}",
     "<div><img src=\"data:image/png;base64,iVBORw==\"></img></div>\r\n<div><span>text</span></div>",
     nullptr},
    {"{\\rtf1\\trowd\\cellx1000 A\\cell B\\cell\\row}",
     "\r\n<table cellpadding=\"2\" "
     "cellspacing=\"0\">\r\n<tr>\r\n<td><span>A</span></td>\r\n<td><span>B</span>"
     "</td></tr></table>",
     nullptr},
    {"{\\rtf1\\trowd A\\cell B\\cell}", "<td><span>B</span></td>\r\n<td></td></tr></table>", nullptr},
    {"{\\rtf1\\trowd A\\cell\\row\\trowd B\\cell\\row}",
     "<tr>\r\n<td><span>A</span></td></tr>\r\n<tr>\r\n<td><span>B</span></td></tr></table>", nullptr},
    // A \par inside a cell ends the table; a following \cell goes into that div's last child.
    {"{\\rtf1\\trowd A\\par B\\cell}",
     "<td><span>A</span></td></tr></table>\r\n<div><span>B\r\n<td></td></span></div>", nullptr},
    // Text after \row goes into a new div after the table.
    {"{\\rtf1\\trowd A\\cell\\row after}", "</table>\r\n<div><span>after</span></div>", nullptr},
    {"{\\rtf1{\\pntext 1.}first\\par{\\pntext 2.}second\\par\\pard after}",
     "\r\n<div>\r\n<ol>\r\n<li><span>first</span></li>\r\n<li><span>second</span></li></ol>\r\n"
     "<div><span>after</span></div></div>",
     nullptr},
    {"{\\rtf1\\li720{\\pntext 1.}item}", "<li><span>item</span></li>", nullptr},
};

TEST(Rtf2Html, ContentBuilding)
{
    for (const _CFragmentCase& xCase : c_vBuilderCases)
        (void)checkFragment(xCase);
}

// Pictures without a folder become data URIs.
const _CFragmentCase c_vPictureCases[] = {
    {"{\\rtf1{\\pict\\pngblip 89504e47}\\par}", "<img src=\"data:image/png;base64,iVBORw==\"></img>",
     nullptr},
    {"{\\rtf1{\\pict\\pngblip1 89504e47}\\par}", "data:image/png;base64,iVBORw==", nullptr},
    {"{\\rtf1{\\pict\\jpegblip ffd8}\\par}", "data:image/jpg;base64,/9g=", nullptr},
    {"{\\rtf1{\\pict\\wbitmap0 424d}\\par}", "data:image/bmp;base64,Qk0=", nullptr},
    {"{\\rtf1{\\pict 424d}\\par}", "data:image/;base64,Qk0=", nullptr},
    {"{\\rtf1{\\pict\\wmetafile8 424d}\\par}", "\r\n<div><br /></div>", "img"},
    {"{\\rtf1{\\pict\\emfblip 424d}\\par}", "\r\n<div><br /></div>", "img"},
    {"{\\rtf1{\\pict\\dibitmap 424d}\\par}", "\r\n<div><br /></div>", "img"},
    // An odd last digit is lost; a blank shifts the pairs.
    {"{\\rtf1{\\pict\\pngblip 89504e4}\\par}", "data:image/png;base64,iVBO\"", nullptr},
    {"{\\rtf1{\\pict\\pngblip 8950 4e47}\\par}", "data:image/png;base64,iVAE5A==", nullptr},
    {"{\\rtf1{\\pict\\pngblip\n8950\r\n4e47}\\par}", "data:image/png;base64,iVBORw==", nullptr},
    // Nested groups are read by the same rules; the last data token is the source.
    {"{\\rtf1{\\pict\\pngblip{\\*\\blipuid 0102}\n89504e47}\\par}", "data:image/png;base64,iVBORw==", "AQI="},
    {"{\\rtf1{\\pict\\pngblip zz}\\par}", "\r\n<div><br /></div>", "img"},
    // A property value in a nested group read as data does not survive a dropped type.
    {"{\\rtf1{\\pict{\\*\\picprop{\\sp{\\sn wzDescription}}}\\wmetafile8 0100}\\par}",
     "\r\n<div><br /></div>", "img"},
    // The type of an earlier picture does not carry over.
    {"{\\rtf1{\\pict\\wmetafile8 01}{\\pict 424d}\\par}", "data:image/;base64,Qk0=", nullptr},
    {"{\\rtf1\\li400\\qc{\\pict\\pngblip 89}\\par}",
     "<div style=\"text-align: center\"><img src=\"data:image/png;base64,iQ==\" style=\"padding-left: "
     "20pt\">",
     nullptr},
};

TEST(Rtf2Html, PicturesAsDataUris)
{
    for (const _CFragmentCase& xCase : c_vPictureCases)
        EXPECT_FALSE(checkFragment(xCase).contains("ID_PictFileNames")) << xCase.pszInput;
}

TEST(Rtf2Html, PicturesPassedOverWhenOff)
{
    const QByteArray sOut = convertInner("{\\rtf1{\\pict\\pngblip 89504e47} x\\par}", false);
    EXPECT_FALSE(sOut.contains("img")) << show(sOut);
    EXPECT_TRUE(sOut.contains("<span> x</span>")) << show(sOut); // the raw skip leaves the blank
}

TEST(Rtf2Html, PictureFilesInFolder)
{
    for (const char* pszSuffix : {"", "/", "\\", "//\\"}) {
        tarnel_test::TempDir xDir;
        _CRtf2Html xConv;
        xConv.m_sImgDir = QByteArray::fromStdString(xDir.path()) + pszSuffix;
        const QByteArray sOut = xConv.convert(
            "{\\rtf1{\\pict{\\*\\picprop{\\sp{\\sn fa}}}\\pngblip{\\*\\blipuid 0102}\n89504e47}\\par"
            "{\\pict\\wbitmap 424d}\\par{\\pict{\\*\\picprop{\\sn wzName}}\\wmetafile8 0100}\\par}");
        const QStringList vFiles =
            QDir(QString::fromStdString(xDir.path())).entryList(QDir::Files, QDir::Name);
        // One file per shown picture: none for data in nested groups or dropped types.
        ASSERT_EQ(vFiles.size(), 2) << "suffix " << pszSuffix << ": " << show(sOut);
        QString sPng, sBmp;
        for (const QString& sFile : vFiles)
            (sFile.endsWith(".png") ? sPng : sBmp) = sFile;
        EXPECT_TRUE(QRegularExpression("^img_[0-9]+\\.png$").match(sPng).hasMatch()) << sPng.toStdString();
        EXPECT_TRUE(QRegularExpression("^img_[0-9]+\\.bmp$").match(sBmp).hasMatch()) << sBmp.toStdString();
        EXPECT_EQ(tarnel_test::readFileBytes(xDir.file(sPng.toStdString())), std::string("\x89PNG", 4));
        EXPECT_EQ(tarnel_test::readFileBytes(xDir.file(sBmp.toStdString())), std::string("BM"));
        const QByteArray sList = "<ul id=\"ID_PictFileNames\" style=\"display: none\">\r\n<li fn=\"" +
                                 sPng.toUtf8() + "\"></li>\r\n<li fn=\"" + sBmp.toUtf8() + "\"></li></ul>";
        EXPECT_TRUE(sOut.contains(sList)) << show(sOut);
        EXPECT_TRUE(sOut.contains("<img src=\"" + sPng.toUtf8() + "\"></img>")) << show(sOut);
        // The list sits in the body, before its end.
        EXPECT_TRUE(sOut.contains("</li></ul></body></html>")) << show(sOut);
    }
}

TEST(Rtf2Html, PictureFileNamesAreNew)
{
    tarnel_test::TempDir xDir;
    _CRtf2Html xConv;
    xConv.m_bInner = true;
    xConv.m_sImgDir = QByteArray::fromStdString(xDir.path());
    QByteArray sRtf = "{\\rtf1";
    for (int i = 0; i < 50; ++i)
        sRtf += "{\\pict\\pngblip 89}\\par";
    sRtf += "}";
    for (int nRun = 0; nRun < 2; ++nRun) {
        std::srand(7); // the same names come up again; taken ones are passed over
        (void)xConv.convert(sRtf);
    }
    EXPECT_EQ(QDir(QString::fromStdString(xDir.path())).entryList(QDir::Files).size(), 100);
}

TEST(Rtf2Html, PictureFolderThatCannotTakeFiles)
{
    tarnel_test::TempDir xDir;
    _CRtf2Html xConv;
    xConv.m_bInner = true;
    xConv.m_sImgDir = QByteArray::fromStdString(xDir.file("missing/sub"));
    const QByteArray sOut = xConv.convert("{\\rtf1{\\pict\\pngblip 89504e47} x\\par}");
    EXPECT_FALSE(sOut.contains("img")) << show(sOut);
    EXPECT_FALSE(sOut.contains("ID_PictFileNames")) << show(sOut);
    EXPECT_TRUE(sOut.contains("<span>x</span>")) << show(sOut);
}

TEST(Rtf2Html, PicturePath)
{
    const struct
    {
        const char* pszDir;
        const char* pszPath;
    } vCases[] = {
        {"/tmp/pics", "/tmp/pics/img_1.png"},
        {"/tmp/pics/", "/tmp/pics/img_1.png"},
        {"/tmp/pics\\", "/tmp/pics/img_1.png"},
        {"/tmp/pics/\\/", "/tmp/pics/img_1.png"},
        {"/", "img_1.png"},
        {"//\\", "img_1.png"},
        {"pics", "pics/img_1.png"},
    };
    for (const auto& xCase : vCases)
        EXPECT_EQ(_CRtf2Html::picturePath(xCase.pszDir, "img_1.png"), QByteArray(xCase.pszPath))
            << xCase.pszDir;
}

// Hyperlink targets keep only safe schemes; relative targets stay.
TEST(Rtf2Html, LinkSchemes)
{
    const struct
    {
        const char* pszTarget;
        bool bKept;
    } vCases[] = {
        {"http://example.org/", true},    {"HTTPS://example.org/", true},
        {"mailto:a@b.org", true},         {"file:///tmp/x.txt", true},
        {"kvx://db/item", true},          {"page.html", true},
        {"../a/b.html#x", true},          {"#anchor", true},
        {"%6aavascript:x", true},         {"javascript:alert(1)", false},
        {"JavaScript:alert(1)", false},   {" javascript:alert(1)", false},
        {"java\tscript:alert(1)", false}, {"vbscript:x", false},
        {"data:text/html,<b>", false},    {"ftp://example.org/", false},
    };
    for (const auto& xCase : vCases) {
        const QByteArray sRtf = QByteArray("{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"") + xCase.pszTarget +
                                "\"}}{\\fldrslt t}}}";
        const QByteArray sOut = convertInner(sRtf);
        EXPECT_EQ(_CRtf2Html::_CReader::isSafeLinkTarget(xCase.pszTarget), xCase.bKept) << xCase.pszTarget;
        EXPECT_EQ(sOut.contains("href="), xCase.bKept) << xCase.pszTarget << ": " << show(sOut);
        EXPECT_TRUE(sOut.contains(">t</a>")) << xCase.pszTarget << ": " << show(sOut);
    }
}

// Nothing from the document can leave an attribute or a CSS declaration.
TEST(Rtf2Html, InjectionIsNeutralised)
{
    const QByteArray sOut =
        convertInner("{\\rtf1{\\fonttbl{\\f0 a\\'22;color:red\\'3c\\'3e\\'27x;}}\\f0 t"
                     "{\\field{\\*\\fldinst{HYPERLINK \"x\\'22 onmouseover=\\'27\"}}{\\fldrslt u}}}");
    EXPECT_TRUE(sOut.contains("style=\"font-family: &apos;acolor:redx&apos;\">t</span>")) << show(sOut);
    // \' in a target becomes "%": the quote written as \'22 stays inside the value.
    EXPECT_TRUE(sOut.contains("href=\"x%22 onmouseover=%27\"")) << show(sOut);

    _CRtf2Html xConv;
    xConv.m_vJsFiles = QByteArrayList{"a.js\" onload=\"x()"};
    xConv.m_sCharset = "utf-8\"><script>";
    const QByteArray sPage = xConv.convert("{\\rtf1 x}");
    EXPECT_TRUE(sPage.contains("src=\"a.js&quot; onload=&quot;x()\"")) << show(sPage);
    EXPECT_TRUE(sPage.contains("content=\"text/html; charset=utf-8&quot;&gt;&lt;script&gt;\""))
        << show(sPage);
}

// Whatever the input holds, the page parses as XML: control bytes other than TAB, LF and
// CR (which no XML page may hold, not even as references) are dropped, as are the
// non-characters from \\uN, and a "]]>" or "</" in the caller's style text cannot end its
// section or element early.
TEST(Rtf2Html, OutputIsWellFormedXml)
{
    struct _CXmlCase
    {
        const char* pszRtf;
        const char* pszStyle;    // nullptr: the default style text
        const char* pszExpected; // must appear in the page
    };
    const _CXmlCase c_vCases[] = {
        {"{\\rtf1 a\\'01b\\'1fc\\'0bd\\'0ce}", nullptr, "<span>abcde</span>"},
        {"{\\rtf1\\uc0 a\\u1 b\\u31 c}", nullptr, "<span>abc</span>"},
        {"{\\rtf1 a  \\'01 b}", nullptr, "<span>a &nbsp; b</span>"}, // the blank run goes on
        {"{\\rtf1 a\\'09b\\'0dc}", nullptr, "<span>a &nbsp; &nbsp; &nbsp; &nbsp;b&#13;c</span>"},
        {"{\\rtf1\\uc0 a\\u65535 b\\u-2 c}", nullptr,
         "<span>a\xef\xbf\xbd"
         "b\xef\xbf\xbd"
         "c</span>"},
        {"{\\rtf1 x}", "p{content: \"]]>\"}", "p{content: \"]]\\>\"}"},
        {"{\\rtf1 x}", "p{}</style><script>alert(1)</script>", "p{}<\\/style><script>alert(1)<\\/script>"},
    };
    for (const _CXmlCase& c : c_vCases) {
        _CRtf2Html xConv;
        if (c.pszStyle)
            xConv.m_sStyle = c.pszStyle;
        const QByteArray sOut = xConv.convert(c.pszRtf);
        EXPECT_TRUE(sOut.contains(c.pszExpected)) << c.pszRtf << " => " << show(sOut);
        QXmlStreamReader xXml(sOut);
        int nScripts = 0;
        while (!xXml.atEnd()) {
            if (xXml.readNext() == QXmlStreamReader::StartElement && xXml.name() == QLatin1String("script"))
                ++nScripts;
        }
        EXPECT_FALSE(xXml.hasError())
            << c.pszRtf << ": " << xXml.errorString().toStdString() << " in " << show(sOut);
        EXPECT_EQ(nScripts, 0) << show(sOut);
    }
}

// The element operations and the writer.
TEST(Rtf2Html, ElementOperations)
{
    _CRtf2Html::_CHtmlDoc xDoc;
    _CRtf2Html::_CHtmlElm* pDiv = xDoc.addChild("div");
    pDiv->setAttribute("id", "a");
    pDiv->setAttribute("id", "b");
    pDiv->setStyle("text-decoration", "underline");
    pDiv->setStyle("color", "#000000");
    pDiv->setStyle("text-decoration", "line-through");
    _CRtf2Html::_CHtmlElm* pSpan = pDiv->addChild("span");
    pSpan->text() = "a\tb\rc   d\"&'<>\xc3\xa9";
    pDiv->addChild("span");
    xDoc.addChild("style")->text() = "p{a:b} <&>";
    xDoc.addChild("script");
    EXPECT_EQ(
        xDoc.write(),
        QByteArray(
            "\r\n<div id=\"a; b\" style=\"text-decoration: line-through; color: #000000\">"
            "<span>a &nbsp; &nbsp; &nbsp; &nbsp;b&#13;c &nbsp; d&quot;&amp;&apos;&lt;&gt;\xc3\xa9</span>"
            "<span></span></div><style>/*<![CDATA[*/\r\np{a:b} <&>\r\n/*]]>*/</style>"
            "<script></script>"));
    EXPECT_EQ(_CRtf2Html::_CHtmlElm::escape("a\x01 b\tc", true), QByteArray("a bc"));
    // Style values cannot end their declaration.
    _CRtf2Html::_CHtmlElm xSpan(nullptr, "span", "x");
    xSpan.setStyle("color", "red;}\"<b>\\{x\n");
    EXPECT_EQ(xSpan.write(), QByteArray("<span style=\"color: redbx\">x</span>"));
    EXPECT_EQ(_CRtf2Html::_CHtmlElm::escape("  ", false), QByteArray(" &nbsp;"));
}

TEST(Rtf2Html, PlainTextPath)
{
    const struct
    {
        const char* pszInput;
        const char* pszInner;
    } vCases[] = {
        {"", "\r\n<div><br /></div>"},
        {"a\n\nb\n", "\r\n<div>a</div>\r\n<div><br /></div>\r\n<div>b</div>"},
        {"a\r\n  b \t\r\n", "\r\n<div>a</div>\r\n<div> &nbsp;b</div>"},
        {"a   b", "\r\n<div>a &nbsp; b</div>"},
        {"x\xc3\xa9\xa0", "\r\n<div>x\xc3\xa9\xa0</div>"},
        {"\n", "\r\n<div><br /></div>"},
        {"{\\rtf1}", "\r\n<div>{\\rtf1}</div>"},
        {"{\\RTF1 abc}", "\r\n<div>{\\RTF1 abc}</div>"},
        {" {\\rtf1 abc}", "\r\n<div> {\\rtf1 abc}</div>"},
        {"<b>&</b>", "\r\n<div>&lt;b&gt;&amp;&lt;/b&gt;</div>"},
    };
    for (const auto& xCase : vCases) {
        _CRtf2Html xConv;
        xConv.m_bInner = true;
        EXPECT_EQ(xConv.convert(xCase.pszInput), QByteArray(xCase.pszInner)) << xCase.pszInput;
    }
    {
        // A zero byte in plain text is dropped like the other control bytes, so the page
        // holds no raw NUL and stays well-formed.
        _CRtf2Html xConv;
        xConv.m_bInner = true;
        EXPECT_EQ(xConv.convert(QByteArray("a\0b\0\n\0c", 7)),
                  QByteArray("\r\n<div>ab</div>\r\n<div>c</div>"));
        const QByteArray sPage = _CRtf2Html().convert(QByteArray("x\0y", 3));
        EXPECT_FALSE(sPage.contains('\0'));
        QXmlStreamReader xXml(sPage);
        while (!xXml.atEnd())
            xXml.readNext();
        EXPECT_FALSE(xXml.hasError()) << xXml.errorString().toStdString();
    }

    _CRtf2Html xConv;
    xConv.m_sFooter = "foot";
    xConv.m_vJsFiles = QByteArrayList{"a.js"};
    xConv.m_sTitle = "T<";
    xConv.m_sCharset = "utf-8";
    EXPECT_EQ(
        xConv.convert("x"),
        QByteArray("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                   "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">"
                   "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\"><head>"
                   "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></meta>"
                   "<style>/*<![CDATA[*/\r\n\r\nspan{margin: 0px; padding: 0px;}\r\n"
                   "tr,td{border: 1px sold gray;}\r\n\r\n/*]]>*/</style><title>T&lt;</title></head><body>"
                   "\r\n<div>x</div>\r\n<div id=\"ID_Footer\" style=\"text-align: right; margin-top: 4em; "
                   "padding-top: 4px; border-top: 2px solid gray\">foot</div>"
                   "<script type=\"text/javascript\" language=\"javascript\" src=\"a.js\"></script>"
                   "</body></html>"));
}

TEST(Rtf2Html, DocumentShape)
{
    _CRtf2Html xConv;
    xConv.m_sStyle.clear();
    EXPECT_EQ(xConv.convert(""),
              QByteArray("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                         "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">"
                         "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\"><head></head><body>"
                         "\r\n<div><br /></div></body></html>"));
    xConv.m_sFooter = "f";
    xConv.m_vJsFiles = QByteArrayList{QByteArray()};
    const QByteArray sOut = xConv.convert("{\\rtf1 a\\par b}");
    EXPECT_TRUE(
        sOut.endsWith("<body>\r\n<div><span>a</span></div>\r\n<div><span>b</span></div>\r\n<div "
                      "id=\"ID_Footer\" style=\"text-align: right; margin-top: 4em; padding-top: 4px; "
                      "border-top: 2px solid gray\">f</div><script type=\"text/javascript\" "
                      "language=\"javascript\" src=\"\"></script></body></html>"))
        << show(sOut);
    QXmlStreamReader xXml(sOut);
    while (!xXml.atEnd())
        xXml.readNext();
    EXPECT_FALSE(xXml.hasError()) << xXml.errorString().toStdString();
}

// Input bytes: UTF-8 text is read as it is; bytes that are no UTF-8 (raw 8-bit text) are
// decoded in the document's code page (Windows-1252 without one) and the text after them is
// kept; the text still ends at its first 0.
TEST(Rtf2Html, InputEncoding)
{
    const struct
    {
        QByteArray sInput;
        const char* pszExpected; // the inner result
    } vCases[] = {
        {"{\\rtf1 caf\xc3\xa9 \xe2\x82\xac}", "\r\n<div><span>caf\xc3\xa9 \xe2\x82\xac</span></div>"},
        {"{\\rtf1 ab\x80 cd}", "\r\n<div><span>ab\xe2\x82\xac cd</span></div>"},
        {"{\\rtf1 caf\xe9 au lait}", "\r\n<div><span>caf\xc3\xa9 au lait</span></div>"},
        {"{\\rtf1 ab\xe2\x82", "\r\n<div><span>ab\xc3\xa2\xe2\x80\x9a</span></div>"},
        {"{\\rtf1 a\xc3(b}", "\r\n<div><span>a\xc3\x83(b</span></div>"},
        {"{\\rtf1 over\xc0\xaflong}", "\r\n<div><span>over\xc3\x80\xc2\xaflong</span></div>"},
        {"{\\rtf1\\ansicpg1251 \xcf\xf0\xe8 ok}", "\r\n<div><span>\xd0\x9f\xd1\x80\xd0\xb8 ok</span></div>"},
        {"{\\rtf1\\ansicpg932 \x82\xa0!}", "\r\n<div><span>\xe3\x81\x82!</span></div>"},
        {QByteArray("{\\rtf1 ab\0cd}", 13), "\r\n<div><span>ab</span></div>"},
    };
    for (const auto& c : vCases)
        EXPECT_EQ(convertInner(c.sInput), QByteArray(c.pszExpected)) << show(c.sInput);
}

// Deep nesting in every reader: none of them may recurse per level.
TEST(Rtf2Html, DeepNestingDoesNotExhaustTheStack)
{
    const int nDepth = 1000000;
    const QByteArray sBraces(nDepth, '{');
    const struct
    {
        QByteArray sInput;
        const char* pszExpected;
    } vCases[] = {
        {"{\\rtf1 " + sBraces + " x", "<span>x</span>"},
        {"{\\rtf1{\\fonttbl" + sBraces + "}x", "\r\n<div><br /></div>"},
        {"{\\rtf1{\\colortbl" + sBraces + "}x", "\r\n<div><br /></div>"},
        {"{\\rtf1{\\pict\\pngblip" + sBraces + " 89} x", "iQ=="},
        {"{\\rtf1 " + QByteArray(nDepth / 2, '{').replace("{", "{\\*\\x ") + "y", "<span>y</span>"},
    };
    for (const auto& xCase : vCases) {
        const QByteArray sOut = convertInner(xCase.sInput);
        EXPECT_TRUE(sOut.contains(xCase.pszExpected)) << show(sOut.left(200));
    }
}

// Fields nested in display text: each level reads its display text at once, up to a bound
// that keeps the work linear.
TEST(Rtf2Html, NestedFieldDisplayText)
{
    EXPECT_TRUE(convertInner("{\\rtf1 a{HYPERLINK x{b{HYPERLINK y{c}}} t}")
                    .contains("<span>a</span><span>b</span><span>c</span><a href=\"x\">t</a>"))
        << "two levels: the outer field's target comes last and wins";
    QByteArray sRtf = "{\\rtf1 ";
    for (int i = 0; i < 200000; ++i)
        sRtf += "a{HYPERLINK x{";
    const QByteArray sOut = convertInner(sRtf + "z");
    EXPECT_EQ(sOut.count("<span>a</span>"), 33);
    EXPECT_FALSE(sOut.contains("z"));
}

// 200,000 list items, each opening a paragraph of its own inside the last: the tree is as
// deep as the list is long, and writing and destroying it must not recurse either.
TEST(Rtf2Html, LongListConverts)
{
    const int nItems = 200000;
    QByteArray sRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ";
    for (int i = 0; i < nItems; ++i)
        sRtf += "\\pard{\\pntext " + QByteArray::number(i + 1) + ".\\tab}item " + QByteArray::number(i) +
                "\\par\r\n";
    sRtf += "\\pard end}";
    _CRtf2Html xConv;
    const QByteArray sOut = xConv.convert(sRtf);
    EXPECT_EQ(sOut.count("<li>"), nItems);
    EXPECT_TRUE(sOut.contains(">item 0</span>"));
    EXPECT_TRUE(sOut.contains(">item 199999</span>"));
    EXPECT_TRUE(sOut.contains(">end</span>"));
    EXPECT_TRUE(sOut.endsWith("</body></html>"));
}

} // namespace
