// The support files laid out in the run-time folder: file-type lists, MIME types,
// named colours and the English language file.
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

const QString s_sRun = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR");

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
        const QStringList vExts = sList.split(';', Qt::SkipEmptyParts);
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
    EXPECT_EQ(pOpt->mimeTypeOf("PNG"), "image/png");
    EXPECT_EQ(pOpt->mimeTypeOf("html"), "text/html");
    EXPECT_EQ(pOpt->m_vNamedColors.size(), QColor::colorNames().size());
    EXPECT_EQ(pOpt->m_mColorsByName.value("aliceblue"), QColor(240, 248, 255));
    EXPECT_EQ(pOpt->msgOf("Dlg.Btn.Cancel", "x"), "Cancel");
}

TEST(SupportFiles, MimeTypesScriptFailsClearlyWithoutItsSource)
{
    tarnel_test::TempDir xDir;
    const QString sCmd =
        QStringLiteral("%3 '%1/settings/support/make_mimetypes.py' '%2/none' '%2/out.ini' 2>'%2/err'")
            .arg(tarnel_test::qBuildPath("TARNEL_SOURCE_DIR"), q(xDir.path()),
                 QString::fromLatin1(tarnel_test::python3Program()));
    EXPECT_NE(std::system(sCmd.toLocal8Bit().constData()), 0);
    EXPECT_TRUE(QString::fromUtf8(readBytes(q(xDir.file("err")))).contains("media-types"));
    EXPECT_FALSE(QFile::exists(q(xDir.file("out.ini"))));
}
