// RTF written by a word processor (committed fixtures, see data/rtf_fixtures.txt) converted
// to XHTML: well-formed output, the words in order, formatting and the embedded PNG.
#include "core/Rtf2Html.h"

#include "testsupport/BuildPaths.h"
#include "testsupport/TempDir.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// Runs fixtures from the source tree through _CRtf2Html::convert and examines the result twice:
// parse reads it as XML and collects text, images and table cells, while regular expressions look
// at the raw markup for styles. A fixture that cannot be opened comes back as an empty array,
// which some tests check first so that a missing file is not mistaken for a conversion error.
// findInOrder then compares the words in reading order. Setting m_sImgDir before the conversion
// decides whether pictures become data URIs or files.
QByteArray readFixture(const char* pszName)
{
    QFile xFile(tarnel_test::qBuildPath("TARNEL_SOURCE_DIR", "/core/tests/data/") +
                QString::fromLatin1(pszName));
    if (!xFile.open(QIODevice::ReadOnly))
        return QByteArray();
    return xFile.readAll();
}

// What parse gathers from one page. The lists are filled even if the XML breaks off halfway, so
// bOk has to be checked before the rest is relied on.
struct _CParsed
{
    bool bOk = false;
    QString sError;
    QString sText;            // character data, a no-break space for each &nbsp;
    QStringList vImgSources;  // src of each img, in order
    QStringList vListedFiles; // fn of each li of the picture file list
    QStringList vCells;       // text of each td, in order
};

// Parses the page as XML and collects what the tests look at.
_CParsed parse(const QByteArray& sHtml)
{
    _CParsed xOut;
    QXmlStreamReader xXml(sHtml);
    // Counts open td elements. With nested tables, the text of inner cells is added to the
    // outermost cell, and one entry is made when that cell closes.
    int nCellDepth = 0;
    QString sCell;
    bool bInPictList = false;
    // atEnd is also true after a parse error, so the loop stops on malformed input too; hasError
    // below tells the two endings apart.
    while (!xXml.atEnd()) {
        switch (xXml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xXml.name() == QLatin1String("img"))
                xOut.vImgSources.append(xXml.attributes().value("src").toString());
            // Only list items under the ul with this id count as picture files; lists from the
            // document itself are ignored.
            if (xXml.name() == QLatin1String("ul") &&
                xXml.attributes().value("id") == QLatin1String("ID_PictFileNames"))
                bInPictList = true;
            if (bInPictList && xXml.name() == QLatin1String("li"))
                xOut.vListedFiles.append(xXml.attributes().value("fn").toString());
            // The name is tested first, so the depth rises only for td elements, and the buffer is
            // cleared only when the outermost cell opens.
            if (xXml.name() == QLatin1String("td") && nCellDepth++ == 0)
                sCell.clear();
            break;
        case QXmlStreamReader::EndElement:
            // The first closing ul ends the picture list, which works because that list is taken
            // to be flat.
            if (xXml.name() == QLatin1String("ul"))
                bInPictList = false;
            if (xXml.name() == QLatin1String("td") && --nCellDepth == 0)
                xOut.vCells.append(sCell);
            break;
        case QXmlStreamReader::Characters:
            xOut.sText += xXml.text();
            if (nCellDepth > 0)
                sCell += xXml.text();
            break;
        // The parser does not load the external DTD, so it reports &nbsp; as an unresolved entity
        // and not as characters. The space goes into the page text but not into the cell text.
        case QXmlStreamReader::EntityReference:
            xOut.sText += QChar(0xA0);
            break;
        default:
            break;
        }
    }
    // Being well-formed is judged by the reader's error state after the whole page has been read.
    xOut.bOk = !xXml.hasError();
    xOut.sError = xXml.errorString();
    return xOut;
}

// The index after the last word when all appear in order, else -1 with the missing word.
int findInOrder(const QString& sText, const QStringList& vWords, QString* psMissing)
{
    // The start position only moves forward, so a word that occurs just before its predecessor
    // counts as missing. An empty word list gives 0, which is why callers test for 0 or more.
    int nPos = 0;
    for (const QString& sWord : vWords) {
        const int nAt = sText.indexOf(sWord, nPos);
        if (nAt < 0) {
            *psMissing = sWord;
            return -1;
        }
        // Continues behind the match, so two expected words cannot share the same characters.
        nPos = nAt + sWord.size();
    }
    return nPos;
}

TEST(Rtf2HtmlFixtures, WordProcessorFormatting)
{
    const QByteArray sRtf = readFixture("rtf_formatting.rtf");
    ASSERT_FALSE(sRtf.isEmpty());
    _CRtf2Html xConv;
    xConv.m_sRtf = sRtf;
    const QByteArray sHtml = xConv.convert(xConv.m_sRtf);
    ASSERT_TRUE(sHtml.startsWith("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\""));

    const _CParsed xPage = parse(sHtml);
    ASSERT_TRUE(xPage.bOk) << xPage.sError.toStdString();
    // Some words are split into two literals because a hex escape takes in all hex digits that
    // follow: without the break, \x9f and the letter e would be read as one number. The same goes
    // for the bytes before "100". The numbers "1.", "2." and "3." check that list numbering
    // reaches the text.
    const QStringList vWords = {
        "Opening words, then",
        "boldword",
        "and",
        "italicword",
        "in one line.",
        QString::fromUtf8("Caf\xc3\xa9 Stra\xc3\x9f"
                          "e"),
        QString::fromUtf8("\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac"),
        QString::fromUtf8("\xd0\xa0\xd1\x83\xd1\x81\xd1\x81\xd0\xba\xd0\xb8\xd0\xb9"),
        QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xe2\x82\xac"
                          "100"),
        "cellA1",
        "cellB1",
        "cellA2",
        "cellB2",
        "1.",
        "firstitem",
        "2.",
        "seconditem",
        "3.",
        "thirditem",
        "Closing words.",
    };
    QString sMissing;
    EXPECT_GE(findInOrder(xPage.sText, vWords, &sMissing), 0)
        << "missing or out of order: " << sMissing.toStdString() << "\n"
        << xPage.sText.toStdString();
    // Fallback characters of \uN are not shown, nor are code-page bytes garbled.
    EXPECT_FALSE(xPage.sText.contains('?')) << xPage.sText.toStdString();
    EXPECT_FALSE(xPage.sText.contains(QChar(0xFFFD))) << xPage.sText.toStdString();

    // The comparison is exact, so an extra, empty or merged cell would fail even though the words
    // are in order.
    EXPECT_EQ(xPage.vCells, (QStringList{"cellA1", "cellB1", "cellA2", "cellB2"}));
    // The style pattern allows other properties around the weight, but the span must hold exactly
    // this word, so bold must not spill over to its neighbours.
    EXPECT_TRUE(QRegularExpression("<span style=\"[^\"]*font-weight: bold[^\"]*\">boldword</span>")
                    .match(QString::fromUtf8(sHtml))
                    .hasMatch());
    EXPECT_TRUE(QRegularExpression("<span style=\"[^\"]*font-style: italic[^\"]*\">italicword</span>")
                    .match(QString::fromUtf8(sHtml))
                    .hasMatch());
    // Here the whole style is fixed, including the font name, whose quotes must be written as
    // &apos; inside the attribute.
    EXPECT_TRUE(
        QRegularExpression("<span style=\"font-family: &apos;Liberation Serif&apos;; font-size: 12pt\">"
                           "Opening words, then </span>")
            .match(QString::fromUtf8(sHtml))
            .hasMatch());
    // The list items carry their indent.
    EXPECT_TRUE(sHtml.contains("padding-left: 36pt\">firstitem</span>"));
}

TEST(Rtf2HtmlFixtures, WordProcessorPictureAsDataUri)
{
    // The picture file holds the bytes expected to come out of the RTF unchanged.
    const QByteArray sPng = readFixture("rtf_picture.png");
    ASSERT_FALSE(sPng.isEmpty());
    // No image folder is set, so the picture has to be embedded in the page.
    _CRtf2Html xConv;
    const QByteArray sHtml = xConv.convert(readFixture("rtf_picture.rtf"));
    const _CParsed xPage = parse(sHtml);
    ASSERT_TRUE(xPage.bOk) << xPage.sError.toStdString();

    QString sMissing;
    EXPECT_GE(
        findInOrder(xPage.sText, {"Before the picture", "after the picture.", "Last", "line"}, &sMissing), 0)
        << sMissing.toStdString();
    // The PNG of the picture; its metafile stand-in gives nothing.
    ASSERT_EQ(xPage.vImgSources.size(), 1) << xPage.vImgSources.join(' ').toStdString();
    const QString sPrefix = "data:image/png;base64,";
    ASSERT_TRUE(xPage.vImgSources[0].startsWith(sPrefix));
    // Cuts off the prefix, decodes the rest and compares bytes, so a re-encoded picture would fail
    // even if it looked the same.
    EXPECT_EQ(QByteArray::fromBase64(xPage.vImgSources[0].mid(sPrefix.size()).toLatin1()), sPng);
    // The file list is for pictures written to disk; an embedded one must not appear in it.
    EXPECT_TRUE(xPage.vListedFiles.isEmpty());
}

TEST(Rtf2HtmlFixtures, WordProcessorPictureAsFile)
{
    const QByteArray sPng = readFixture("rtf_picture.png");
    tarnel_test::TempDir xDir;
    _CRtf2Html xConv;
    // Must be set before convert, which then writes pictures into this folder and refers to them
    // by file name.
    xConv.m_sImgDir = QByteArray::fromStdString(xDir.path());
    const QByteArray sHtml = xConv.convert(readFixture("rtf_picture.rtf"));
    const _CParsed xPage = parse(sHtml);
    ASSERT_TRUE(xPage.bOk) << xPage.sError.toStdString();

    ASSERT_EQ(xPage.vImgSources.size(), 1) << xPage.vImgSources.join(' ').toStdString();
    // The number in the name is not fixed by the test, so the name is taken from the page and used
    // for the checks that follow.
    const QString sName = xPage.vImgSources[0];
    EXPECT_TRUE(QRegularExpression("^img_[0-9]+\\.png$").match(sName).hasMatch()) << sName.toStdString();
    // The page lists the file under the same name as the img source, without a folder path.
    EXPECT_EQ(xPage.vListedFiles, QStringList{sName});
    // The file must hold the original PNG bytes, just as the embedded form does.
    EXPECT_EQ(tarnel_test::readFileBytes(xDir.file(sName.toStdString())), sPng.toStdString());
    // Nothing else is left in the folder (property values, the metafile stand-in).
    EXPECT_EQ(QDir(QString::fromStdString(xDir.path())).entryList(QDir::Files), QStringList{sName});
}

} // namespace
