// The platform object: chooser filters, temporary files, deferred deletion, screens and
// opening URLs.
#include "ScriptFixture.h"

#include "../../widgets/tests/UrlRecorder.h"
#include "core/DeferFileDeletion.h"
#include "plugins/PlatformScriptable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using plugins_test::_CScriptFixture;
using Answer = _CUiResponder::_CAnswer;

// The table calls the converter directly. The second half goes through a script, where the queued
// answers are used up in the order the dialogs open and each dialog is recorded in x.vBoxes for
// the checks that follow.
TEST(PlatformObject, ChooserFilters)
{
    // Input alternates label and patterns, and only the labels come out, joined by ";;": "Text
    // (*.txt)|*.txt|Web ..." gives "Text (*.txt);;Web ...". Empty input gives the all-files
    // filter, text without a bar passes unchanged, and so does text that starts with a bar. An
    // empty field and a trailing bar add no further entry.
    const struct
    {
        const char* pszIn;
        const char* pszOut;
    } vCases[] = {
        {"", "All files (*)"},
        {"Text (*.txt)|*.txt|Web (*.html *.htm)|*.html;*.htm", "Text (*.txt);;Web (*.html *.htm)"},
        {"Images (*.png)", "Images (*.png)"},
        {"|Odd (*.x)|*.x", "|Odd (*.x)|*.x"},
        {"One (*.a)||*.a|", "One (*.a)"},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszIn);
        EXPECT_EQ(_CPlatformScriptable::chooserFilter(QString::fromLatin1(c.pszIn)),
                  QString::fromLatin1(c.pszOut));
    }
    // Four dialogs need four answers in call order. The second is an empty list, so the script
    // reads a length of 0 there and the joined result has "0" in second place.
    const auto x = _CScriptFixture::evaluate(
        "[platform.getOpenFileName({sTitle: 'Pick', sInitDir: '/tmp', sFilter: 'A (*.a)|*.a|B (*.b)|*.b'}),"
        " sys.getOpenFileNames().length, backend.getSaveFileName({bDontConfirmOverwrite: true}),"
        " platform.browseForFolder('Where', '')].join('|')",
        QJSValue(), nullptr,
        {Answer::files({"/tmp/x.a"}), Answer::files({}), Answer::files({"/tmp/out"}),
         Answer::files({"/home/d"})});
    EXPECT_EQ(x.sResult, "/tmp/x.a|0|/tmp/out|/home/d");
    ASSERT_EQ(x.vBoxes.size(), 4);
    EXPECT_EQ(x.vBoxes[0].sTitle, "Pick");
    // The recorded lines are the start folder followed by the converted filter, so this also shows
    // that sFilter went through the same conversion as the table above.
    EXPECT_EQ(x.vBoxes[0].vLines, (QStringList{"/tmp", "A (*.a);;B (*.b)"}));
    EXPECT_EQ(x.vBoxes[1].vLines, (QStringList{"", "All files (*)"}));
    // An empty start folder is replaced by the home folder here, while the open dialog without
    // arguments keeps it empty. value(0) yields an empty string if no line was recorded, where an
    // index would go out of range.
    EXPECT_EQ(x.vBoxes[3].vLines.value(0), QDir::homePath());
}

TEST(PlatformObject, TempFiles)
{
    const auto x = _CScriptFixture::evaluate("platform.getTempFile()");
    const QFileInfo xInfo(x.sResult);
    EXPECT_EQ(xInfo.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    // The default name is the prefix "~kq", two groups of lower-case hex digits joined by an
    // underscore, and ".tmp".
    EXPECT_TRUE(QRegularExpression("^~kq[0-9a-f]+_[0-9a-f]+\\.tmp$").match(xInfo.fileName()).hasMatch())
        << xInfo.fileName().toStdString();
    // The call creates the file rather than just proposing a name, so it must exist already and be
    // empty.
    EXPECT_TRUE(xInfo.isFile());
    EXPECT_EQ(xInfo.size(), 0);
    // The mask keeps the group and other bits alone. An empty result means that nobody but the
    // owner can read or write the file.
    EXPECT_EQ(xInfo.permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    // This file lies in the system's temporary folder, outside any QTemporaryDir, so the test has
    // to remove it itself.
    QFile::remove(x.sResult);

    QTemporaryDir xDir;
    const auto xMine = _CScriptFixture::evaluate(
        QStringLiteral("platform.getTempFile('%1', 'rep_', '.PDF')").arg(xDir.path()));
    // The folder path is escaped because it becomes part of a pattern. The suffix must keep its
    // upper case, since the match is case-sensitive.
    EXPECT_TRUE(
        QRegularExpression("^" + QRegularExpression::escape(xDir.path()) + "/rep_[0-9a-f]+_[0-9a-f]+\\.PDF$")
            .match(xMine.sResult)
            .hasMatch())
        << xMine.sResult.toStdString();
    EXPECT_EQ(_CScriptFixture::evaluate("platform.getTempFile('/no/such/folder')").sResult, "");
    EXPECT_EQ(_CScriptFixture::evaluate("platform.getTempPath() === platform.getTempFolder()").sResult,
              "true");
}

TEST(PlatformObject, DeferredDeletionAndItsReport)
{
    QTemporaryDir xDir;
    const QString sOnce = xDir.filePath("twice-queued.tmp");
    ASSERT_TRUE(_CScriptFixture::writeFile(sOnce, "x"));
    // a file that cannot be removed: in a read-only folder, or (for root, who may write
    // there anyway) a file of the kernel's read-only file system
    QString sStays = QStringLiteral("/proc/self/status");
    QDir(xDir.path()).mkdir("ro");
    const QString sRoFile = xDir.filePath("ro/kept.tmp");
    ASSERT_TRUE(_CScriptFixture::writeFile(sRoFile, "x"));
    // Removing a file needs write permission on its folder, not on the file, so taking it from
    // "ro" is what makes the deletion fail.
    QFile::setPermissions(xDir.filePath("ro"), QFile::ReadOwner | QFile::ExeOwner);
    if (::geteuid() != 0)
        sStays = sRoFile;

    // The failure list is static and shared by the whole process; entries left by earlier code
    // would upset the exact comparison below.
    _CDeferFileDeletion::s_vFailed.clear();
    // An empty path is refused with false. The same path is accepted twice, through both names of
    // the object, and answers true each time.
    const auto x = _CScriptFixture::evaluate(
        QStringLiteral(
            "[platform.deferDeleteFile(''), platform.deferDeleteFile('%1'), sys.deferDeleteFile('%1'),"
            " platform.deferDeleteFile('%2')].join()")
            .arg(sOnce, sStays));
    EXPECT_EQ(x.sResult, "false,true,true,true");
    EXPECT_TRUE(QFile::exists(sOnce)); // nothing happens before the program ends
    _CPlatformScriptable::cleanUp();
    EXPECT_FALSE(QFile::exists(sOnce));
    // The path queued twice is missing from the list: its second entry finds the file gone, and
    // that does not count as a failure.
    EXPECT_EQ(_CDeferFileDeletion::s_vFailed, QStringList{sStays});
    _CPlatformScriptable::cleanUp(); // the queue is empty now
    // Still one entry, so the second call neither tried the kept file again nor reported it twice.
    EXPECT_EQ(_CDeferFileDeletion::s_vFailed.size(), 1);
    _CDeferFileDeletion::s_vFailed.clear();
    // Write permission has to come back before xDir goes out of scope, or the temporary folder
    // could not be emptied.
    QFile::setPermissions(xDir.filePath("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(PlatformObject, SystemInformation)
{
    // Screens are numbered from zero, so the screen count used as an index is one past the last
    // screen and must give undefined.
    const auto x = _CScriptFixture::evaluate(
        "var s = platform.getScreenProperties();"
        "[platform.getOsType(), platform.getScreenCount() > 0, typeof s.size.width, typeof s.size.height,"
        " typeof s.logicalDotsPerInch.x, typeof platform.getScreenProperties(platform.getScreenCount()),"
        " platform.getHomePath() === '" +
        QDir::homePath() + "', platform.getBcp47Name().length > 0].join()");
    EXPECT_EQ(x.sResult, "macOS,true,number,number,number,undefined,true,true");
}

TEST(PlatformObject, OpenUrlReachesTheHandler)
{
    UrlRecorder xRec({"file", "https"});
    QTemporaryDir xDir;
    // The blanks and the semicolon show that the path reaches the handler whole, neither split nor
    // cut.
    const QString sOdd = xDir.filePath("a name; with blanks.txt");
    ASSERT_TRUE(_CScriptFixture::writeFile(sOdd, "x"));
    const auto x = _CScriptFixture::evaluate(
        QStringLiteral(
            "[platform.openUrl(''), platform.openUrl('https://example.org/a b'),"
            " new CLocalFile('%1').exec(['--flag', '; rm -rf']), new CLocalFile('%1', 'missing').launch()]"
            ".join()")
            .arg(sOdd));
    EXPECT_EQ(x.sResult, "false,true,true,false");
    // Four calls leave two URLs: the empty URL and the missing file answer false and are not
    // handed on.
    ASSERT_EQ(xRec.m_vUrls.size(), 2);
    EXPECT_EQ(xRec.m_vUrls[0].host(), "example.org");
    EXPECT_EQ(xRec.m_vUrls[1].toLocalFile(), sOdd);
}
