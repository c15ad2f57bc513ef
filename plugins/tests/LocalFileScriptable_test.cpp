// The script file object: normal form, name parts, tests, removal, copying, times, text in
// several encodings, bytes and digests.
#include "ScriptFixture.h"

#include "core/DeferFileDeletion.h"
#include "plugins/PlatformScriptable.h"
#include "testsupport/Python.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using plugins_test::_CScriptFixture;

namespace {
// Scripts are run as text and their result is compared as a string, while the helpers look at the
// same files from outside the script engine. Reference bytes come from other programs, hashlib in
// Python for digests and iconv for encodings, so the script object is not measured against itself.
// The fixture supplies files in a temporary folder, and their paths are pasted into the scripts.
// Each script builds its own objects, so what one run leaves for the next is on the disk.
QString eval(const QString& sCode)
{
    return _CScriptFixture::evaluate(sCode).sResult;
}

// A missing file and an empty one both give an empty array. Where the difference matters, the test
// asks QFile::exists() as well.
QByteArray readAll(const QString& sPath)
{
    QFile x(sPath);
    return x.open(QIODevice::ReadOnly) ? x.readAll() : QByteArray();
}

// Runs a tool with the bytes on its standard input; its standard output.
QByteArray pipeThrough(const QString& sProgram, const QStringList& vArgs, const QByteArray& xIn)
{
    QProcess x;
    x.start(sProgram, vArgs);
    // QProcess keeps the bytes until the program runs, so there is no need to wait for the start.
    x.write(xIn);
    // The tool reads to the end of its input. Without this it would wait for more, and the next
    // line would use up its 30 seconds.
    x.closeWriteChannel();
    x.waitForFinished(30000);
    return x.readAllStandardOutput();
}

class LocalFile : public ::testing::Test
{
protected:
    // The file is closed on return, so its bytes are on disk before a script opens it. The check
    // is EXPECT because ASSERT cannot be used in a function that returns a value.
    QString file(const char* pszName, const QByteArray& xBytes)
    {
        const QString s = m_xDir.filePath(QString::fromUtf8(pszName));
        QFile x(s);
        EXPECT_TRUE(x.open(QIODevice::WriteOnly));
        x.write(xBytes);
        return s;
    }
    QTemporaryDir m_xDir;
};
} // namespace

TEST(LocalFileObject, NormalForm)
{
    const struct
    {
        const char* pszDir;
        const char* pszLeaf;
        const char* pszPath;
    } vCases[] = {
        {"a//b\\\\c\\\\", "d.txt", "a/b/c/d.txt"},
        {"./x/./y/", "", "./x/y"},
        {"/a/../b", "", "/a/../b"},
        {"/", "", ""},
        {"", "a.txt", "/a.txt"},
        {"//srv/share/", "f", "//srv/share/f"},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszDir);
        EXPECT_EQ(eval(QStringLiteral("new CLocalFile('%1', '%2').toStr()").arg(c.pszDir, c.pszLeaf)),
                  QString::fromLatin1(c.pszPath));
    }
    // Values that are not strings are taken by their text, so null becomes a file named "null",
    // while no argument gives an empty path.
    EXPECT_EQ(eval("new CLocalFile().toStr() + '|' + new CLocalFile(42).toStr() + '|' + new "
                   "CLocalFile(null).toStr()"),
              "|42|null");
    EXPECT_EQ(eval("var f = new CLocalFile('/p'); f.append('q/'); f.toStr()"), "/p/q");
}

TEST(LocalFileObject, FolderObjectAsBase)
{
    // The constructor cannot use a folder object: its path counts as empty, which leaves "/a.txt".
    // initWithPath() can. A file object as base is used with its full path, giving
    // /base/dir/a.txt/b, whereas CLocalDir starts from the folder of the file.
    const auto x = _CScriptFixture::evaluate("var d = new CLocalDir('/base/dir');"
                                             "var inCtor = new CLocalFile(d, 'a.txt').toStr();"
                                             "var f = new CLocalFile(); f.initWithPath(d, 'a.txt');"
                                             "var g = new CLocalFile(); g.initWithPath(f, 'b');"
                                             "[inCtor, f.toStr(), g.toStr()].join('|')");
    EXPECT_EQ(x.sResult, "/a.txt|/base/dir/a.txt|/base/dir/a.txt/b");
    // Of the three ways to pass an object, the constructor call alone logs, so each text is
    // expected once.
    EXPECT_EQ(x.logLines("Cannot call qjsEngine(this) from within CLocalFile::ctor;", 2).size(), 1);
    EXPECT_EQ(x.logLines("xDir=", 2).size(), 1);
}

TEST(LocalFileObject, NameParts)
{
    // The prefix ends in "f.", so each row is the rest of a call. The base name ends at the first
    // dot and the complete one at the last, giving "a" and "a.tar"; the suffixes are the remaining
    // parts. The argument true keeps the dot or the closing slash. equals() compares normal forms,
    // and contains() asks whether the other path lies below this one.
    _CScriptFixture::expectResults(QStringLiteral("var f = new CLocalFile('/p/a.tar.gz'); f."),
                                   {
                                       {"getBaseName()", "a"},
                                       {"getTitle()", "a"},
                                       {"getCompleteBaseName()", "a.tar"},
                                       {"getSuffix()", "gz"},
                                       {"getExtension(true)", ".gz"},
                                       {"getCompleteSuffix(true)", ".tar.gz"},
                                       {"getCompleteSuffix()", "tar.gz"},
                                       {"getDirectory(true)", "/p/"},
                                       {"getDirectory()", "/p"},
                                       {"getParent()", "/p"},
                                       {"getLeafName()", "a.tar.gz"},
                                       {"getFileName()", "a.tar.gz"},
                                       {"toStr('DOS')", "\\p\\a.tar.gz"},
                                       {"toStr('  Auto ')", "/p/a.tar.gz"},
                                       {"toStr('mac')", "/p/a.tar.gz"},
                                       {"equals('/p//a.tar.gz/')", "true"},
                                       {"contains('/p/a.tar.gz/x')", "true"},
                                       {"contains('/p')", "false"},
                                       {"isAbsolute()", "true"},
                                       {"isBundle()", "false"},
                                   });
    // These calls change the path held by the object, so /p/a.txt need not exist. An empty suffix
    // takes the dot away too.
    EXPECT_EQ(eval("var f = new CLocalFile('/p/a.txt'); f.changeExtension('md'); var a = f.toStr();"
                   "f.changeSuffix(''); a + '|' + f.toStr()"),
              "/p/a.md|/p/a");
}

TEST_F(LocalFile, TestsAndPermissions)
{
    const QString s = file("f.txt", "abcd");
    // The owner's bits are set explicitly, so the rows on permissions do not depend on how the
    // file was created.
    QFile::setPermissions(s, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // Permission words are read in any case, split at blanks and semicolons, and must all hold:
    // 'ReadOwner ExeOther' fails on its second word. Unknown words ask for nothing, so a text made
    // up of them gives true.
    _CScriptFixture::expectResults(QStringLiteral("var f = new CLocalFile('%1'); f.").arg(s),
                                   {
                                       {"exists()", "true"},
                                       {"isFile()", "true"},
                                       {"permission('readowner; WRITEOWNER')", "true"},
                                       {"permission('ReadOwner ExeOther')", "false"},
                                       {"permission('nothing known')", "true"},
                                       {"getFileSize()", "4"},
                                       {"setHidden(true)", "false"},
                                       {"setReadonly(true)", "false"},
                                       {"isWritable()", "true"},
                                   });
    // For a folder exists() is false, as it asks for a file; isDirectory() is the test to use.
    EXPECT_EQ(
        eval(QStringLiteral("var d = new CLocalFile('%1'); [d.exists(), d.isDirectory(), d.isDir()].join()")
                 .arg(m_xDir.path())),
        "false,true,true");
    EXPECT_EQ(eval(QStringLiteral("new CLocalFile('%1', 'missing').getFileSize()").arg(m_xDir.path())), "0");
}

TEST_F(LocalFile, Removal)
{
    const QString sLater = file("later", "x"), sNow = file("now", "x"), sPlugin = file("plugin", "x"),
                  sApp = file("app", "x");
    bool bPluginDuringRun = false;
    // The mode is trimmed and read in any case, so ' NOW ' deletes at once and the second removal
    // of that file gives false. 'later' is not a known mode: it returns false and the file stays.
    // The last argument runs while the engine is still alive, the one moment when a file waiting
    // for the end of the run can be seen.
    const auto x = _CScriptFixture::evaluate(
        QStringLiteral("[new CLocalFile('%1').remove('later'), new CLocalFile('%2').remove(' NOW '),"
                       " new CLocalFile('%2').remove(), new CLocalFile('%3').remove('atPluginExit'),"
                       " new CLocalFile('%4').deleteAtAppExit(), new CLocalFile('').remove()].join()")
            .arg(sLater, sNow, sPlugin, sApp),
        QJSValue(), nullptr, {}, QString(), [&](QJSEngine&) { bPluginDuringRun = QFile::exists(sPlugin); });
    EXPECT_EQ(x.sResult, "false,true,false,true,true,false");
    EXPECT_TRUE(QFile::exists(sLater));
    EXPECT_FALSE(QFile::exists(sNow));
    EXPECT_TRUE(bPluginDuringRun);
    EXPECT_FALSE(QFile::exists(sPlugin)); // deleted when the run ended
    EXPECT_TRUE(QFile::exists(sApp));     // waits for the program's end
    // Called by hand to do what otherwise waits for the end of the program, so that the deletion
    // can be checked here.
    _CPlatformScriptable::cleanUp();
    EXPECT_FALSE(QFile::exists(sApp));
    EXPECT_TRUE(_CDeferFileDeletion::s_vFailed.isEmpty());
}

TEST_F(LocalFile, CopyRenameAndTimes)
{
    const QString s = file("c.txt", "copy me");
    QDir(m_xDir.path()).mkdir("other");
    const QString sOther = m_xDir.filePath("other");
    file("taken.txt", "already here");
    // copyTo() refuses to copy a file onto itself or over an existing one. An empty folder means
    // the file's own, and a missing leaf keeps the name. Setting the time it already has returns
    // false, as does an invalid date. After rename() the object still holds the old path, so
    // exists() is false although the move worked.
    const auto x = _CScriptFixture::evaluate(
        QStringLiteral(
            "var f = new CLocalFile('%1');"
            "[f.copyTo('', ''), f.copyTo('', 'taken.txt'), f.copyTo('%2'), f.copyTo('', 'dup.txt'),"
            " f.setModifyTime(f.getModifyTime()), f.setModifyTime(new Date(2001, 0, 2, 3, 4, 5)),"
            " f.getModifyTime().getFullYear(), f.setModifyTime(new Date(NaN)),"
            " f.rename('%2/moved.txt'), f.exists(), f.toStr() === '%1'].join()")
            .arg(s, sOther));
    EXPECT_EQ(x.sResult, "false,false,true,true,false,true,2001,false,true,false,true");
    // A refused copy could still have emptied the target, so its content is checked too.
    EXPECT_EQ(readAll(m_xDir.filePath("taken.txt")), "already here");
    EXPECT_EQ(readAll(sOther + "/c.txt"), "copy me");
    EXPECT_EQ(readAll(m_xDir.filePath("dup.txt")), "copy me");
    EXPECT_EQ(readAll(sOther + "/moved.txt"), "copy me");
}

TEST_F(LocalFile, Bytes)
{
    const QString s = file("four.bin", "abcd");
    // The arguments are offset and count. An offset at the end (4 of 4 bytes), a negative one or a
    // count of 0 gives undefined. A count past the end is cut: 3 bytes from offset 2 give "cd".
    // writeBytes() takes byte arrays and answers -1 to a string.
    _CScriptFixture::expectResults(QStringLiteral("var f = new CLocalFile('%1'); ").arg(s),
                                   {
                                       {"typeof f.readBytes(4)", "undefined"},
                                       {"typeof f.readBytes(0, 0)", "undefined"},
                                       {"typeof f.readBytes(-1)", "undefined"},
                                       {"f.readBytes(2, 3).toStr('latin1')", "cd"},
                                       {"f.loadBytes().size()", "4"},
                                       {"f.readBytes(1, 2).toStr('hex')", "6263"},
                                       {"f.writeBytes('a string')", "-1"},
                                   });
    const QString sOut = m_xDir.filePath("out.bin");
    EXPECT_EQ(
        eval(QStringLiteral("new CLocalFile('%1').writeBytes(new CByteArray('00ff10', 'hex'))").arg(sOut)),
        "3");
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end.
    EXPECT_EQ(readAll(sOut), QByteArray("\x00\xff\x10", 3));
    // Writing no bytes is a success that returns 0 and creates the file; failure is -1.
    EXPECT_EQ(eval(QStringLiteral("new CLocalFile('%1').saveBytes(new CByteArray())").arg(sOut)), "0");
    EXPECT_TRUE(QFile::exists(sOut));
    EXPECT_EQ(readAll(sOut).size(), 0);
    // The folder "none" does not exist and is not made on the way, so the write fails.
    EXPECT_EQ(eval(QStringLiteral("new CLocalFile('%1/none/x.bin').writeBytes(new CByteArray('a'))")
                       .arg(m_xDir.path())),
              "-1");
}

TEST_F(LocalFile, DigestsMatchPython)
{
    QByteArray xData;
    // The sequence 0, 7, 14 and so on takes every value from 0 to 250 before it repeats, since 7
    // and 251 share no factor. Zero bytes and bytes above 127 are thus part of the data.
    for (int i = 0; i < 5000; ++i)
        xData.append(static_cast<char>((i * 7) % 251));
    const QString s = file("d.bin", xData);
    const QString sEmpty = file("empty.bin", QByteArray());
    const struct
    {
        const char* pszAlg;
        const char* pszPython; // hashlib constructor
    } vCases[] = {{"sha1", "sha1"},       {"SHA-1/160", "sha1"},   {"sha224", "sha224"},
                  {" sha256 ", "sha256"}, {"sha-2/384", "sha384"}, {"sha512", "sha512"}};
    // one Python run computes every reference digest, one line per algorithm
    QString sScript = QStringLiteral("import sys,hashlib,zlib; d=sys.stdin.buffer.read()\n");
    // The script prints in the order of vCases, so line i belongs to case i, and the Adler sum
    // follows as the last line.
    for (const auto& c : vCases)
        sScript += QStringLiteral("print(hashlib.%1(d).hexdigest())\n").arg(c.pszPython);
    sScript += QStringLiteral("print('%08x' % zlib.adler32(d))\n");
    const QStringList vRef =
        QString::fromLatin1(
            pipeThrough(QString::fromLatin1(tarnel_test::python3Program()), {"-c", sScript}, xData))
            .split('\n');
    // The loop and the Adler check index into the list, so a failed Python run must stop the test
    // here.
    ASSERT_GE(vRef.size(), static_cast<int>(std::size(vCases)) + 1);
    for (size_t i = 0; i < std::size(vCases); ++i) {
        const auto& c = vCases[i];
        SCOPED_TRACE(c.pszAlg);
        const QString sBin = vRef.at(static_cast<int>(i)).trimmed();
        QString sHex = sBin;
        // digest() writes a zero in the first digit of a byte as an underscore: 0a becomes _a and
        // 00 becomes _0, while a0 stays. The loop therefore steps by two and leaves second digits
        // alone.
        for (int j = 0; j < sHex.size(); j += 2)
            if (sHex[j] == '0')
                sHex[j] = '_';
        EXPECT_EQ(eval(QStringLiteral("new CLocalFile('%1').digest('%2')").arg(s, c.pszAlg)), sHex);
        // With true as second argument the result is a byte array, and its hex text keeps the
        // zeros.
        EXPECT_EQ(eval(QStringLiteral("new CLocalFile('%1').hash('%2', true).toStr('hex')").arg(s, c.pszAlg)),
                  sBin);
    }
    const QString sAdler = vRef.at(static_cast<int>(std::size(vCases))).trimmed();
    EXPECT_EQ(eval(QStringLiteral("new CLocalFile('%1').digest('Adler-32')").arg(s)), sAdler);
    // An unknown algorithm gives an empty text, or undefined when bytes were asked for.
    EXPECT_EQ(eval(QStringLiteral("new CLocalFile('%1').digest('md5')").arg(s)), "");
    EXPECT_EQ(eval(QStringLiteral("typeof new CLocalFile('%1').digest('md5', true)").arg(s)), "undefined");
    // An empty file gives an empty text, although SHA-256 is defined for empty input, and a
    // missing file gives undefined.
    EXPECT_EQ(eval(QStringLiteral("new CLocalFile('%1').digest('sha256')").arg(sEmpty)), "");
    EXPECT_EQ(eval(QStringLiteral("typeof new CLocalFile('%1/missing').digest('sha1')").arg(m_xDir.path())),
              "undefined");
}

TEST_F(LocalFile, TextInOtherEncodings)
{
    // This text mixes Cyrillic, Latin and Japanese, so it is used with Unicode encodings. The
    // table below has a sample for each codec that the codec can hold, as other characters would
    // not survive the round trip.
    const QString sText = QString::fromUtf8("Приёмка: café ½ — テスト");
    const struct
    {
        const char* pszCodec;  // as the script names it
        const char* pszIconv;  // as iconv names it
        const char* pszSample; // characters this encoding holds
    } vCases[] = {
        {"windows-1251", "CP1251", "Приёмка:"},         {"ISO-8859-1", "ISO-8859-1", "café ½"},
        {"Shift_JIS", "SHIFT_JIS", "テスト"},           {"KOI8-R", "KOI8-R", "Приёмка"},
        {"utf-8", "UTF-8", "Приёмка: café ½ — テスト"},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszCodec);
        const QString sSample = QString::fromUtf8(c.pszSample);
        const QByteArray xExpected =
            pipeThrough("iconv", {"-f", "UTF-8", "-t", QString::fromLatin1(c.pszIconv)}, sSample.toUtf8());
        // An iconv that is missing or does not know the encoding yields nothing, and there would
        // be no reference to compare with.
        ASSERT_FALSE(xExpected.isEmpty());
        // saving in the codec writes what iconv writes
        const QString sOut = m_xDir.filePath(QStringLiteral("out-%1.txt").arg(c.pszIconv));
        // The codec name is passed with blanks around it, which saveText() has to ignore.
        const QString sSize = eval(QStringLiteral("new CLocalFile('%1').saveText(%2, ' %3 ')")
                                       .arg(sOut, QStringLiteral("'") + sSample + "'", c.pszCodec));
        QByteArray xSaved = readAll(sOut);
        // A UTF-8 file may be saved with a byte-order mark of three bytes, which iconv does not
        // write, so it is removed before comparing.
        if (xSaved.startsWith("\xEF\xBB\xBF"))
            xSaved = xSaved.mid(3);
        EXPECT_EQ(xSaved, xExpected);
        // The returned size counts the mark as well, so it is compared with the file as it is on
        // disk, not with xSaved.
        EXPECT_EQ(sSize.toLongLong(), readAll(sOut).size());
        // loading iconv's bytes in the codec gives the text back
        const QString sIn = file(QStringLiteral("in-%1.txt").arg(c.pszIconv).toUtf8().constData(), xExpected);
        EXPECT_EQ(eval(QStringLiteral("new CLocalFile('%1').loadText('%2')").arg(sIn, c.pszCodec)), sSample);
    }
    // detection: a UTF-16 byte-order mark, valid UTF-8, an HTML charset
    const QByteArray xUtf16 = pipeThrough("iconv", {"-f", "UTF-8", "-t", "UTF-16"}, sText.toUtf8());
    const QString s16 = file("bom16.txt", xUtf16);
    // The name may carry a byte order after "UTF-16", so its beginning is compared.
    EXPECT_TRUE(eval(QStringLiteral("new CLocalFile('%1').codecName()").arg(s16)).startsWith("UTF-16"));
    EXPECT_EQ(eval(QStringLiteral("new CLocalFile('%1').loadText()").arg(s16)), sText);
    // The Cyrillic bytes in this encoding are not valid UTF-8, so the charset in the head has to
    // decide.
    const QString sHtml = file(
        "page.html", "<html><head><meta charset=\"windows-1251\"></head><body>" +
                         pipeThrough("iconv", {"-f", "UTF-8", "-t", "CP1251"}, "Приём") + "</body></html>");
    EXPECT_EQ(eval(QStringLiteral("new CLocalFile('%1').codecName()").arg(sHtml)), "windows-1251");
    EXPECT_TRUE(eval(QStringLiteral("new CLocalFile('%1').loadText('auto')").arg(sHtml))
                    .contains(QString::fromUtf8("Приём")));
    EXPECT_EQ(eval(QStringLiteral("new CLocalFile('%1').codecName()").arg(file("e.txt", QByteArray()))), "");

    const QString sU8 = m_xDir.filePath("u8.txt");
    // The letter takes two bytes in UTF-8 and the mark three, which makes 5. With false the mark
    // is left out and the size is 2.
    EXPECT_EQ(eval(QStringLiteral("new CLocalFile('%1').saveUtf8('é')").arg(sU8)), "5");
    EXPECT_EQ(eval(QStringLiteral("new CLocalFile('%1').saveUtf8('é', false)").arg(sU8)), "2");
    EXPECT_EQ(eval(QStringLiteral("new CLocalFile('%1').saveAnsi('abc')").arg(sU8)), "3");
    EXPECT_EQ(eval("new CLocalFile('').saveText('x')"), "-1");
    // truncate() empties the file but leaves it in place, and createFile() returns true even
    // though the file is already there.
    EXPECT_EQ(eval(QStringLiteral(
                       "var f = new CLocalFile('%1'); [f.truncate(), f.getFileSize(), f.createFile()].join()")
                       .arg(sU8)),
              "true,0,true");
}
