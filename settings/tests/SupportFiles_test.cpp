// The support files laid out in the run-time folder: file-type lists, MIME types,
// named colours and the English language file.
#include "core/ColorUtils.h"
#include "settings/AppSettings.h"
#include "settings/tests/SettingsTestUtil.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/TempDir.h"
#include "testsupport/Python.h"

#include <QColor>
#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace settings_test;

namespace {

// Initialised once before the tests run and shared by the helper below and the list test.
const QString s_sRun = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR");

// Loads through a real ini file and loadAppSettings, unlike loadedFrom, which fills the object
// from entries in memory. The ini file is written into the caller's scratch folder, so that folder
// must exist for as long as the file is needed.
std::unique_ptr<_CAppSettings> loadedWithRuntimeFolder(tarnel_test::TempDir& xDir)
{
    const QString sIni = q(xDir.file("s.ini"));
    writeText(sIni, "App.Path.Specs=" + s_sRun + "/specs/\nApp.Path.Languages=" + s_sRun +
                        "/lang/\nApp.UI.Language=en");
    auto pOpt = std::make_unique<_CAppSettings>();
    pOpt->loadAppSettings(sIni);
    return pOpt;
}

} // namespace

TEST(SupportFiles, FileTypeListsAreLowerCaseExtensions)
{
    for (const char* psz : {"filetypes_ignore.txt", "filetypes_image.txt", "filetypes_plaintext.txt",
                            "filetypes_sourcecode.txt", "filetypes_parseastext.txt"}) {
        const QString sList = _CAppSettings::loadFileTypeList(s_sRun + "/specs/" + psz);
        // Empty parts are skipped because a list file that opens with a comment gives a text with
        // a leading ";".
        const QStringList vExts = sList.split(';', Qt::SkipEmptyParts);
        // Guards the loop below, which would pass without checking anything if the file were
        // missing or empty.
        EXPECT_GT(vExts.size(), 3) << psz;
        for (const QString& s : vExts)
            EXPECT_EQ(s, s.toLower()) << psz << ": " << s.toStdString();
    }
}

TEST(SupportFiles, RuntimeFolderFeedsTheSettings)
{
    tarnel_test::TempDir xDir;
    auto pOpt = loadedWithRuntimeFolder(xDir);
    EXPECT_TRUE(pOpt->m_vExtsImages.contains("png"));
    EXPECT_TRUE(pOpt->m_vExtsSourceCode.contains("cpp"));
    EXPECT_TRUE(pOpt->m_vExtsIgnored.contains("exe"));
    EXPECT_TRUE(pOpt->m_vExtsParseAsText.contains("txt"));
    // The lookup ignores case: the extension is asked for in capitals.
    EXPECT_EQ(pOpt->mimeTypeOf("PNG"), "image/png");
    EXPECT_EQ(pOpt->mimeTypeOf("html"), "text/html");
    EXPECT_EQ(pOpt->m_vNamedColors.size(), QColor::colorNames().size());
    EXPECT_EQ(pOpt->m_mColorsByName.value("aliceblue"), QColor(240, 248, 255));
    // The expected text differs from the "x" passed in, so getting "Cancel" shows that the
    // language file was read.
    EXPECT_EQ(pOpt->msgOf("Dlg.Btn.Cancel", "x"), "Cancel");
}

// Every shipped colour name stands for the colour Qt gives that name, alpha included, and
// the name given back for a colour (as style sheets get it) reads as that same colour:
// "transparent" once came back as the name of opaque black.
TEST(SupportFiles, NamedColoursStandForTheirOwnColours)
{
    tarnel_test::TempDir xDir;
    auto pOpt = loadedWithRuntimeFolder(xDir);
    // Stops the test here when colours are missing, since a short or empty list would let the loop
    // pass too easily.
    ASSERT_EQ(pOpt->m_vNamedColors.size(), QColor::colorNames().size());
    for (const auto& x : pOpt->m_vNamedColors) {
        // rgba() is compared because it includes alpha; by red, green and blue alone,
        // "transparent" and "black" are the same.
        EXPECT_EQ(x.second.rgba(), QColor(x.first).rgba()) << x.first.toStdString();
        const QString sBack = _CColorUtils::smartName(x.second);
        EXPECT_EQ(_CColorUtils::fromString(sBack).rgba(), x.second.rgba())
            << x.first.toStdString() << " came back as " << sBack.toStdString();
    }
    EXPECT_EQ(_CColorUtils::smartName(QColor(0, 0, 0)), QStringLiteral("black"));
    EXPECT_EQ(_CColorUtils::smartName(QColor(Qt::transparent)), QStringLiteral("transparent"));
    // A half-transparent black has no name and is written out, with alpha as a fraction: 128 / 255
    // = 0.501961.
    EXPECT_EQ(_CColorUtils::smartName(QColor(0, 0, 0, 128)), QStringLiteral("rgba(0, 0, 0, 0.501961)"));
    // The lookups are static and would outlast this test's settings object, so they are removed
    // before it is destroyed.
    _CColorUtils::setNamedColorLookups(nullptr, nullptr);
}

TEST(SupportFiles, MimeTypesScriptFailsClearlyWithoutItsSource)
{
    tarnel_test::TempDir xDir;
    // The multi-argument arg() fills all places in one pass, so a "%1" inside a path would not be
    // replaced again. The quotes keep paths with blanks whole, and the error output goes to a file
    // that can be read afterwards.
    const QString sCmd =
        QStringLiteral("%3 '%1/settings/support/make_mimetypes.py' '%2/none' '%2/out.ini' 2>'%2/err'")
            .arg(tarnel_test::qBuildPath("TARNEL_SOURCE_DIR"), q(xDir.path()),
                 QString::fromLatin1(tarnel_test::python3Program()));
    EXPECT_NE(std::system(sCmd.toLocal8Bit().constData()), 0);
    EXPECT_TRUE(QString::fromUtf8(readBytes(q(xDir.file("err")))).contains("media-types"));
    // A failed run must not leave an output file that a later step could take for a finished one.
    EXPECT_FALSE(QFile::exists(q(xDir.file("out.ini"))));
}
