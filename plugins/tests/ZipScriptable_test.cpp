// The script zip object against Python's zipfile: archives it writes pass Python's test with
// the sizes and CRCs it reports, archives Python writes extract byte-exact, entry names never
// become paths, and archives a run left open are closed (and valid) when it ends.
#include "PythonHelper.h"
#include "ScriptFixture.h"

#include "core/QLibraryEx.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>

using plugins_test::_CScriptFixture;
using plugins_test::_CScriptRun;
using plugins_test::runPython;

using plugins_test::jsString;
using plugins_test::writeBytes;

// One script run does all the work and returns its results joined by "|". The C++ side checks them
// by position, then hands the same archive to Python. A call added to or removed from the script
// shifts every later index, so the positions below must move with it.
TEST(ZipObject, ArchivesItWritesPassPythonsTest)
{
    QTemporaryDir xDir;
    const QString d = xDir.path();
    // The 3 * 1048576 = 3145728 bytes come back three times: as the result of addEntry, as
    // nUncompressedSize and as the size of the extracted array.
    QByteArray xBig(3 * 1048576, '\0');
    for (int i = 0; i < xBig.size(); ++i)
        xBig[i] = char((i * 7919) >> 5);
    ASSERT_TRUE(writeBytes(d + "/big.bin", xBig));
    ASSERT_TRUE(writeBytes(d + "/empty.txt", QByteArray()));
    ASSERT_TRUE(writeBytes(d + "/note.txt", "hello zip\n"));
    ASSERT_TRUE(writeBytes(d + "/locked.txt", "secret"));
    // Without any permission bits the file exists but cannot be opened, a different case from
    // missing.txt, which does not exist at all.
    QFile::setPermissions(d + "/locked.txt", QFileDevice::Permissions());

    // Results that may be undefined go through String(), because join() would turn a bare
    // undefined into an empty field. The values fall into groups: 0-5 state before and after
    // create, 6-15 adding, 16-18 closing, 19-21 reopening readonly, 22-30 entry info, 31-38
    // extraction.
    const _CScriptRun x = _CScriptFixture::evaluate(
        QStringLiteral(
            "var z=new CZip(), d=%1, r=[z.codec(), z.isOpen(), z.isReadonly()];"
            "r.push(z.create(d+'/out.zip'), z.isOpen(), z.isReadonly());"
            "r.push(z.addEntry(d+'/big.bin'), z.addEntry('', 'folder//'), z.addEntry('', 'two'), "
            "z.addEntry(d+'/empty.txt', 'e/empty.txt'),"
            " z.addEntry(new CLocalFile(d+'/note.txt'), 'n\\u00e9.txt'), z.addEntry(d+'/locked.txt'), "
            "z.addEntry(d+'/missing.txt'),"
            " z.addEntry(), z.addEntry('', ''), z.listEntries().length);"
            "r.push(z.close(), z.close(), z.codec());"
            "r.push(z.open(d+'/out.zip', true), z.listEntries().join(':'), z.addEntry(d+'/note.txt'));"
            "var i=z.getEntryInfo('big.bin'), j=z.getEntryInfo('folder/');"
            "r.push(i.sFileName, i.iCompressionMethod, i.nUncompressedSize, i.nCrc, i.nCompressedSize, "
            "j.sFileName, j.nUncompressedSize,"
            " String(z.getEntryInfo('nothere')), String(z.getEntryInfo()));"
            "var b=z.extractEntry('big.bin'), c=new CByteArray('old');"
            "r.push(b.size(), b.mid(1000,4).toStr('hex'), z.extractEntry('n\\u00e9.txt', c), c.toStr(), "
            "z.extractEntry('e/empty.txt', d+'/x.txt'),"
            " String(z.extractEntry('big.bin', d+'/no/such/folder/x')), String(z.extractEntry('absent')), "
            "String(z.extractEntry('big.bin', 5)));"
            "r.join('|')")
            .arg(jsString(d)));
    ASSERT_FALSE(x.bError) << x.sResult.toStdString();
    const QStringList v = x.sResult.split(QLatin1Char('|'));
    // Has to stop the test here: the at() calls below need all 39 fields. The split is reliable
    // only while no result contains "|" itself.
    ASSERT_EQ(v.size(), 39) << x.sResult.toStdString();
    EXPECT_EQ(v.mid(0, 6), (QStringList{"auto", "false", "false", "true", "true", "false"}));
    // the locked file cannot be read (unless the tests run as root): no entry, -1
    const bool bRoot = QFileInfo(d + "/locked.txt").isReadable();
    // addEntry returns the number of bytes stored: 10 for "hello zip\n", 0 for a folder or an
    // empty file. A source that cannot be read gives -1, while a call with neither source nor name
    // gives 0. The last 0 is listEntries().length, as an archive open for writing lists nothing.
    EXPECT_EQ(v.mid(6, 10),
              (QStringList{"3145728", "0", "0", "0", "10", bRoot ? "6" : "-1", "-1", "0", "0", "0"}));
    // Only the first close() reports true; the second finds nothing open. Closing also clears the
    // codec, which was "auto" on the new object.
    EXPECT_EQ(v.mid(16, 3), (QStringList{"true", "false", ""}));
    EXPECT_EQ(v.at(19), "true");
    // An entry added without a source becomes a folder whose name ends in exactly one slash:
    // 'folder//' is listed as "folder/" and 'two' as "two/". A file added without a name takes its
    // leaf name, as big.bin does.
    EXPECT_EQ(v.at(20), bRoot ? "big.bin:folder/:two/:e/empty.txt:n\u00e9.txt:locked.txt"
                              : "big.bin:folder/:two/:e/empty.txt:n\u00e9.txt");
    // The archive is now open readonly, so addEntry adds nothing and returns 0, not the -1 of an
    // unreadable source.
    EXPECT_EQ(v.at(21), "0");
    EXPECT_EQ(v.mid(22, 2), (QStringList{"big.bin", "8"}));
    EXPECT_EQ(v.at(24), "3145728");
    EXPECT_EQ(v.mid(27, 4), (QStringList{"folder/", "0", "undefined", "undefined"}));
    EXPECT_EQ(v.at(31), "3145728");
    EXPECT_EQ(v.at(32), xBig.mid(1000, 4).toHex());
    // Given a CByteArray or a path as second argument, extractEntry returns the byte count; the
    // array's earlier content "old" is replaced. A target in a missing folder, an absent entry and
    // a receiver that is neither kind all give undefined.
    EXPECT_EQ(v.mid(33, 6), (QStringList{"10", "hello zip\n", "0", "undefined", "undefined", "undefined"}));
    EXPECT_TRUE(QFileInfo::exists(d + "/x.txt"));
    // The failed extraction must not have created the missing folders on its way.
    EXPECT_FALSE(QFileInfo::exists(d + "/no"));
    // Two lines, though three calls name no existing entry: 'nothere', 'absent' and getEntryInfo()
    // without a name.
    EXPECT_EQ(x.logLines("Failed to unzLocateFile: nErr=-100").size(), 2);
    EXPECT_EQ(x.logLines("Zip file not open or opened as readonly;").size(), 1);
    EXPECT_EQ(x.logLines("Bad data receiver: 5").size(), 1);
    // Comes from the listEntries() call made while the archive was still open for writing, hence
    // bOpen=true with bRO=false.
    EXPECT_EQ(x.logLines("Zip file was not open: bOpen=true bRO=false").size(), 1);

    // zipfile decodes a name as cp437 unless the entry is flagged as UTF-8. Looking the name up as
    // its UTF-8 bytes read as cp437 therefore pins down both the stored bytes and the absent flag.
    // testzip() prints None when no entry has a bad CRC.
    const auto r =
        runPython(QStringLiteral("import sys, zipfile, zlib\n"
                                 "z=zipfile.ZipFile(sys.argv[1]); i=z.getinfo('big.bin')\n"
                                 "print(z.testzip(), i.CRC, i.compress_size, i.file_size, i.compress_type,"
                                 " z.read('big.bin')==open(sys.argv[2],'rb').read(), "
                                 "z.read('n\\u00e9.txt'.encode('utf-8').decode('cp437')))\n"),
                  {d + "/out.zip", d + "/big.bin"});
    // Fields 25 and 26 are the nCrc and nCompressedSize the script reported, so Python's own
    // reading of the archive has to agree with them.
    EXPECT_EQ(r.sOut.trimmed(),
              QStringLiteral("None %1 %2 3145728 8 True b'hello zip\\n'").arg(v.at(25), v.at(26)))
        << r.sErr.toStdString();
}

TEST(ZipObject, PythonArchivesExtractByteExactAndNamesNeverBecomePaths)
{
    QTemporaryDir xDir;
    const QString d = xDir.path();
    // The entries cover both storage methods, a non-ASCII name, a parent-relative name, an
    // absolute name and a Unix symbolic link. The link's mode sits in the upper 16 bits of
    // external_attr, and its data is the target path.
    const auto r = runPython(
        QStringLiteral(
            "import sys, zipfile, os\n"
            "p=sys.argv[1]\n"
            "z=zipfile.ZipFile(p,'w')\n"
            "data=bytes(range(256))*300\n"
            "z.writestr(zipfile.ZipInfo('stored.bin'), data, zipfile.ZIP_STORED)\n"
            "z.writestr('deflated.txt', b'abc'*5000, zipfile.ZIP_DEFLATED)\n"
            "z.writestr('\\u00fcber/\\u0444.txt', '\\u00e9t\\u00e9'.encode('utf-8'), zipfile.ZIP_DEFLATED)\n"
            "z.writestr('../x', b'up', zipfile.ZIP_STORED)\n"
            "z.writestr('/abs/x', b'abs', zipfile.ZIP_STORED)\n"
            "l=zipfile.ZipInfo('link'); l.external_attr=(0o120777<<16); l.create_system=3\n"
            "z.writestr(l, b'/etc/passwd')\n"
            "z.close()\n"
            "print(data[:8].hex(), len(data))\n"),
        {d + "/py.zip"});
    ASSERT_EQ(r.nExit, 0) << r.sErr.toStdString();
    // extractEntry does not create folders, so the target folder must exist before the script
    // runs.
    QDir().mkpath(d + "/out");
    const _CScriptRun x = _CScriptFixture::evaluate(
        QStringLiteral("var z=new CZip(), d=%1; z.open(d+'/py.zip', true);"
                       "var s=z.extractEntry('stored.bin'), f=z.extractEntry('deflated.txt'), "
                       "u=z.extractEntry('\\u00fcber/\\u0444.txt');"
                       "[z.listEntries().join(':'), s.size(), s.mid(0,8).toStr('hex'), f.size(), "
                       "f.equals(new Array(5001).join('abc')),"
                       " u.toStr('utf8'), z.extractEntry('../x', d+'/out/a'), z.extractEntry('/abs/x', "
                       "d+'/out/b'), z.extractEntry('link', d+'/out/c'),"
                       " z.getEntryInfo('\\u00fcber/\\u0444.txt').sFileName, "
                       "z.getEntryInfo('stored.bin').iCompressionMethod].join('|')")
            .arg(jsString(d)));
    // The sizes follow from the Python data: 256 * 300 = 76800 and 3 * 5000 = 15000. The 2, 3 and
    // 11 are the bytes written for "up", "abs" and the link's target text.
    EXPECT_EQ(
        x.sResult,
        QStringLiteral(
            "stored.bin:deflated.txt:\u00fcber/\u0444.txt:../x:/abs/x:link|76800|0001020304050607|15000|true|"
            "\u00e9t\u00e9|2|3|11|\u00fcber/\u0444.txt|0"));
    // exactly the three files the script named; the link entry is a plain file of its bytes
    EXPECT_EQ(
        QDir(d + "/out").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
        (QStringList{"a", "b", "c"}));
    EXPECT_FALSE(QFileInfo(d + "/out/c").isSymLink());
    // This and the next line look where the files would land if the entry names were resolved
    // against the out folder or the temporary one.
    EXPECT_FALSE(QFileInfo::exists(d + "/x"));
    EXPECT_FALSE(QFileInfo::exists(d + "/abs"));
    QFile c(d + "/out/c");
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    // Had a link been made, reading c would follow it and return the target's content instead of
    // the target's path.
    EXPECT_EQ(c.readAll(), QByteArray("/etc/passwd"));
}

TEST(ZipObject, OpeningClosingAndCodecs)
{
    QTemporaryDir xDir;
    // Already a quoted script literal here, not a plain path, so the scripts append to it with +
    // and it must not be quoted again.
    const QString d = jsString(xDir.path());
    // The codec is trimmed and lower-cased, and survives the first open. Opening b.zip while a.zip
    // is still open succeeds but leaves the codec empty. In the last case, opening c.zip for
    // writing again drops its entry 'q', and the archive closed without entries then cannot be
    // opened readonly.
    _CScriptFixture::expectResults(
        QStringLiteral("var d=%1, z=new CZip();\n").arg(d),
        {
            {"[z.open('', false), z.open('  ', true), z.open(d+'/missing.zip', true), z.isOpen(), "
             "z.close()].join()",
             "false,false,false,false,false"},
            {"z.setCodec(' UTF-8 '); var r=[z.codec(), z.open(d+'/a.zip', false), z.codec(), "
             "z.open(d+'/b.zip', false), z.codec()];"
             "z.setCodec(); r.push(JSON.stringify(z.codec()), z.listEntries().length, z.close()); r.join()",
             "utf-8,true,utf-8,true,,\"\",0,true"},
            {"z.open(d+'/c.zip', false); z.addEntry('', 'q'); z.close(); [z.open(d+'/c.zip', false), "
             "z.close(), z.open(d+'/c.zip', true),"
             " z.listEntries().length].join()",
             "true,true,false,0"},
        });
    const _CScriptRun x = _CScriptFixture::evaluate(
        QStringLiteral("var z=new CZip(); z.open('', true); z.open(%1+'/none.zip', true)").arg(d));
    // Two opens fail but only one is logged: the empty path is refused without this message.
    EXPECT_EQ(x.logLines("Failed to open zip file:").size(), 1);
    EXPECT_EQ(x.logLines("bRO=true").size(), 1);
}

TEST(ZipObject, ArchiveLeftOpenByAThrowingScriptIsClosedValid)
{
    QTemporaryDir xDir;
    const QString d = xDir.path();
    ASSERT_TRUE(writeBytes(d + "/a.txt", "left open"));
    const _CScriptRun x =
        _CScriptFixture::evaluate(QStringLiteral("var z=new CZip(); z.open(%1+'/open.zip', false); "
                                                 "z.addEntry(%1+'/a.txt'); throw new Error('boom');")
                                      .arg(jsString(d)));
    EXPECT_TRUE(x.bError);
    // A zip file's central directory is written when the archive is closed, so Python could not
    // open this one if the end of the run had not closed it.
    const auto r = runPython(
        QStringLiteral(
            "import sys, zipfile\nz=zipfile.ZipFile(sys.argv[1])\nprint(z.testzip(), z.read('a.txt'))\n"),
        {d + "/open.zip"});
    EXPECT_EQ(r.sOut.trimmed(), QStringLiteral("None b'left open'")) << r.sErr.toStdString();
}

TEST(ZipObject, EntryTimesAreLocalBothWays)
{
    QTemporaryDir xDir;
    const QString d = xDir.path();
    const QByteArray sOldTz = qgetenv("TZ");
    qputenv("TZ", "Asia/Tokyo");
    // The C library takes up a changed TZ for certain only after tzset().
    tzset();
    ASSERT_TRUE(writeBytes(d + "/t.txt", "t"));
    {
        QFile f(d + "/t.txt");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // setFileTime() needs an open file. The seconds are even on purpose, since zip's DOS time
        // counts in steps of two seconds.
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(6, 7, 8), Qt::LocalTime),
                                  QFileDevice::FileModificationTime));
    }
    const _CScriptRun x = _CScriptFixture::evaluate(
        QStringLiteral("var z=new CZip(), d=%1; z.open(d+'/t.zip', false); z.addEntry(d+'/t.txt'); "
                       "z.close(); z.open(d+'/t.zip', true);"
                       "var t=z.getEntryInfo('t.txt').tLastModified;"
                       "[t.getFullYear(), t.getMonth()+1, t.getDate(), t.getHours(), t.getMinutes(), "
                       "t.getSeconds(), t.toISOString()].join()")
            .arg(jsString(d)));
    const auto r = runPython(
        QStringLiteral(
            "import sys, zipfile\nprint(zipfile.ZipFile(sys.argv[1]).getinfo('t.txt').date_time)\n"),
        {d + "/t.zip"});
    qputenv("TZ", sOldTz);
    tzset();
    // Tokyo is nine hours ahead of UTC, so 06:07:08 on 5 March is 21:07:08 on 4 March in UTC.
    // Python prints the stored fields without any zone, which shows that the archive holds local
    // time.
    EXPECT_EQ(x.sResult, QStringLiteral("2024,3,5,6,7,8,2024-03-04T21:07:08.000Z"));
    EXPECT_EQ(r.sOut.trimmed(), QStringLiteral("(2024, 3, 5, 6, 7, 8)"));
}

TEST(ZipObject, EveryMethodFailsWithoutTheLibrary)
{
    QTemporaryDir xDir;
    // The library object is shared by the whole process, so its path is kept to load it again
    // after the run; otherwise later zip tests would run without it.
    const QString sPath = g_xZipDll.path();
    (void)g_xZipDll.setLibrary(QString(), true);
    const _CScriptRun x = _CScriptFixture::evaluate(
        QStringLiteral(
            "var z=new CZip(); [z.create(%1+'/n.zip'), z.isOpen(), z.open(%1+'/n.zip', true), "
            "z.listEntries().length,"
            " z.addEntry(''), String(z.extractEntry('a')), String(z.getEntryInfo('a')), z.close()].join()")
            .arg(jsString(xDir.path())));
    (void)g_xZipDll.setLibrary(sPath, true);
    // Without the library each method returns its ordinary failure value and none throws, so a
    // script sees the same results as for an archive that could not be opened.
    EXPECT_EQ(x.sResult, QStringLiteral("false,false,false,0,0,undefined,undefined,false"));
}
