// The built program, driven as a user drives it, on a database whose file fails it only
// after the user has typed into the note: the table of a folder is damaged and first read
// then (a plug-in lists the folder), or another program wrote over the file in place. What
// was typed is never dropped without a word, and the file is not written.
#include "app/tests/ProgramNote.h"
#include "app/tests/ProgramRun.h"
#include "app/tests/TestFiles.h"

#include "model/DbItem.h"
#include "model/tests/DamagedFolderTable.h"
#include "model/tests/DamagedContainer.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QTest>

#include <csignal>
#include <utility>

using app_test::_CProgramRun;
using app_test::_CRunFiles;
using app_test::kNote;
using app_test::prepareRun;
using app_test::R;
using app_test::tmpRoot;
using app_test::typeIntoTheNoteThenTab;
using app_test::writeText;

namespace {
const QString kWord = QStringLiteral("zqxLATEzqx");
const QString kDamageBox = QStringLiteral("cannot go into the damaged file");
const QString kChangedBox = QStringLiteral("The database file was written by another program");
const QString kModifiedQuestion = QStringLiteral("The following database(s) have been modified");

// The Tab key runs this: the folder "Late/Deep" is listed, which reads its table.
const QString kReadDeep =
    QStringLiteral("logi('typed:done'); var x = new CDbItem(-1);"
                   "logi('deep listed: ' + x.listFiles('/Viduruvid/data/late/deep/').length);");

// A folder "Late" with a sub-folder whose table nothing reads before it is listed (the
// outline reads the tables of the rows it shows, and "Late" stays collapsed).
bool addLateFolder(const QString& sDb)
{
    _CDbItem x;
    int nErr = 0;
    return x.open(sDb, false, 0, QString(), nErr) && x.getFolder(R + QStringLiteral("late/deep/"), true) &&
           x.setHint(R + QStringLiteral("late/"), QStringLiteral("Late")) &&
           x.saveUtf8(R + QStringLiteral("late/deep/a.txt"), QStringLiteral("a"), false, false) >= 0 &&
           x.commitChanges(nErr) && x.close();
}

// The ids of the program's visible windows, the main window first; with sTitle, only those
// whose title matches it (waiting up to 30 s for one).
QStringList visibleWindows(_CProgramRun& xRun, const QString& sTitle = QString())
{
    QStringList vArgs{QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                      QString::number(xRun.pid())};
    if (!sTitle.isEmpty())
        vArgs << QStringLiteral("--sync") << QStringLiteral("--name") << sTitle;
    QString sOut;
    if (!xRun.xdotool(vArgs, &sOut))
        return {};
    return sOut.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The window focused, as a click on it focuses it (a closed box leaves the focus nowhere on
// a display without a window manager).
bool focus(_CProgramRun& xRun, const QString& sWindow)
{
    return !sWindow.isEmpty() &&
           xRun.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), sWindow});
}

// The key pressed into the main window.
bool pressInMainWindow(_CProgramRun& xRun, const char* pszKey)
{
    return focus(xRun, visibleWindows(xRun).value(0)) &&
           xRun.xdotool({QStringLiteral("key"), QString::fromLatin1(pszKey)});
}

// Once the log shows the box's line for the nth time (counted from 1) and the box is on
// the screen (a window besides the main one), the key pressed into it.
bool answerBox(_CProgramRun& xRun, const QString& sLog, const QString& sLine, int nTimes, const char* pszKey)
{
    QString sBox;
    const bool bShown =
        QTest::qWaitFor([&] { return _CProgramRun::readText(sLog).count(sLine) >= nTimes; }, 30000) &&
        QTest::qWaitFor(
            [&] {
                const QStringList v = visibleWindows(xRun);
                sBox = v.size() > 1 ? v.back() : QString();
                return !sBox.isEmpty();
            },
            30000);
    return bShown && focus(xRun, sBox) && xRun.xdotool({QStringLiteral("key"), QString::fromLatin1(pszKey)});
}

// The program started on the database; the word is typed into the note and Tab lists the
// damaged folder (the plug-in logs sListed), and the box that offers a copy, shown at once,
// is declined.
::testing::AssertionResult typeThenDeclineTheCopy(_CProgramRun& xRun, const QString& sDb, const QString& sLog,
                                                  const QString& sListed)
{
    const auto fnFail = [&](const char* pszStep) {
        return ::testing::AssertionFailure()
               << pszStep << ": " << _CProgramRun::readText(sLog).right(3000).toStdString()
               << xRun.output().toStdString();
    };
    if (!xRun.start({QStringLiteral("--logfile=") + sLog, sDb}))
        return fnFail("start");
    if (!typeIntoTheNoteThenTab(xRun, sLog, kWord) || !xRun.waitForText(sLog, sListed))
        return fnFail("typing and listing");
    if (!answerBox(xRun, sLog, kDamageBox, 1, "n") ||
        !xRun.waitForText(sLog, QStringLiteral("Prompt/Confirm: <No> button clicked.")))
        return fnFail("the box declined");
    return ::testing::AssertionSuccess();
}

// The file chooser titled sTitle, which opens in the test's folder, gets a file name typed
// over the name it shows, and Return. The chooser may still be settling when the first
// keys come and lose some of them: the name the program took is read from its log
// (pathInLog), and the name ends in a part no file of the folder has.
bool answerChooser(_CProgramRun& xRun, const QString& sTitle, const QString& sName)
{
    return focus(xRun, visibleWindows(xRun, sTitle).value(0)) &&
           xRun.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}) &&
           xRun.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), sName}) &&
           xRun.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
}

// The path after "--> " on the last log line that holds sWhat (quotes taken off, "[OK]"
// left out); empty when there is none.
QString pathInLog(const QString& sLog, const QString& sWhat)
{
    QString sPath;
    for (const QString& sLine : _CProgramRun::readText(sLog).split(QLatin1Char('\n'))) {
        const int i = sLine.indexOf(QLatin1String(" --> "));
        if (sLine.contains(sWhat) && i >= 0)
            sPath = sLine.mid(i + 5).remove(QLatin1String(" [OK]")).remove(QLatin1Char('"')).trimmed();
    }
    return sPath;
}

// Whether the log shows, after the line holding sAfter, the note stored and then the end of
// a commit. A save goes on after the copy is made: the note is stored and the copy committed
// with its index, whose update lets events run while the window is busy (a close asked
// meanwhile waits for the save's end).
bool noteCommittedAfter(const QString& sLog, const QString& sAfter)
{
    const QString sText = _CProgramRun::readText(sLog);
    const int iAfter = sText.indexOf(sAfter);
    const int iNote = iAfter < 0 ? -1 : sText.indexOf(QStringLiteral("saveBytes: \"") + kNote, iAfter);
    return iNote >= 0 && sText.indexOf(QLatin1String("Commit changes: finished"), iNote) >= 0;
}

// What the database file holds at sPath: the note's text, and whether the folder "Late/Deep"
// can be listed.
struct _CReadBack
{
    QString sNote;
    bool bDeepListed = false;
};
_CReadBack readBack(const QString& sPath)
{
    _CReadBack x;
    _CDbItem xDb;
    int nErr = 0;
    if (!xDb.open(sPath, true, 0, QString(), nErr))
        return x;
    x.sNote = xDb.loadText(kNote, QStringLiteral("auto"));
    std::vector<_CQsfEntryEx> v;
    xDb.listFiles(R + QStringLiteral("late/deep/"), v, true);
    x.bDeepListed = !v.empty();
    (void)xDb.close();
    return x;
}
} // namespace

// The table of "Late/Deep" is damaged; the user types a word into the note, then the Tab
// plug-in lists that folder. The box says the changes cannot go into the damaged file and
// offers a copy: the user declines it, then Ctrl+S offers it again and makes the copy
// (which takes the typed word), or Ctrl+Q asks before the word is discarded. The damaged
// file keeps every byte.
TEST(ProgramLateDamage, TypingBeforeTheDamageIsMetIsKeptOrAskedAbout)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool stands for the user's keyboard and mouse (scripts/install-deps.sh installs it)";
    struct Case
    {
        const char* pszName;
        bool bSaveCopy; // Ctrl+S and a copy; else Ctrl+Q, and No to the question
    };
    const Case vCases[] = {{"Ctrl+S makes a copy", true}, {"Ctrl+Q asks", false}};
    int n = 0;
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pszName);
        const _CRunFiles xFiles = prepareRun(QStringLiteral("late%1").arg(n++), kReadDeep);
        ASSERT_FALSE(xFiles.sDb.isEmpty());
        const QString& sDb = xFiles.sDb;
        const QString& sLog = xFiles.sLog;
        ASSERT_TRUE(addLateFolder(sDb));
        ASSERT_TRUE(tarnel_test::damageFolderTable(sDb, "Viduruvid/data/late/deep"));
        const std::string sBytes = tarnel_test::readFileBytes(sDb.toStdString());
        const QString sCopyName = QStringLiteral("ZqCopyOfLate%1x7.kvx").arg(n);

        _CProgramRun xRun(xFiles.sHome, tmpRoot(), true);
        // Met now, with the word typed: the box at once, declined.
        ASSERT_TRUE(typeThenDeclineTheCopy(xRun, sDb, sLog, QStringLiteral("deep listed: 0")));
        if (c.bSaveCopy) {
            ASSERT_TRUE(pressInMainWindow(xRun, "ctrl+s"));
            ASSERT_TRUE(answerBox(xRun, sLog, kDamageBox, 2, "y"))
                << _CProgramRun::readText(sLog).right(3000).toStdString();
            ASSERT_TRUE(answerChooser(xRun, QStringLiteral("Save the database as"), sCopyName));
            ASSERT_TRUE(xRun.waitForText(sLog, QStringLiteral("x7.kvx\" [OK]")))
                << _CProgramRun::readText(sLog).right(3000).toStdString();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return noteCommittedAfter(sLog, QStringLiteral("x7.kvx\" [OK]")); }, 60000))
                << _CProgramRun::readText(sLog).right(3000).toStdString();
            // Nothing is left to save: Ctrl+Q ends without a question.
            ASSERT_TRUE(pressInMainWindow(xRun, "ctrl+q"));
        } else {
            ASSERT_TRUE(pressInMainWindow(xRun, "ctrl+q"));
            ASSERT_TRUE(answerBox(xRun, sLog, kModifiedQuestion, 1, "n"))
                << _CProgramRun::readText(sLog).right(3000).toStdString();
        }
        EXPECT_EQ(xRun.waitForExit(), 0) << xRun.output().toStdString();

        const QString sText = _CProgramRun::readText(sLog);
        EXPECT_EQ(sText.count(kModifiedQuestion), c.bSaveCopy ? 0 : 1);
        EXPECT_TRUE(tarnel_test::readFileBytes(sDb.toStdString()) == sBytes)
            << "the damaged file was written";
        const QString sCopy = pathInLog(sLog, QStringLiteral("saveAs: "));
        EXPECT_EQ(sCopy.isEmpty(), !c.bSaveCopy) << sCopy.toStdString();
        if (c.bSaveCopy) {
            EXPECT_TRUE(sCopy.endsWith(QLatin1String("x7.kvx")) && QFileInfo(sCopy).dir() == QDir(tmpRoot()))
                << sCopy.toStdString();
            // Open to whom the damaged file is (the copy was the owner's alone).
            EXPECT_EQ(QFileInfo(sCopy).permissions(), QFileInfo(sDb).permissions());
            const _CReadBack xCopy = readBack(sCopy);
            EXPECT_TRUE(xCopy.sNote.contains(kWord)) << xCopy.sNote.toStdString();
            EXPECT_FALSE(xCopy.bDeepListed); // the copy carries the damaged table as it was
            QFile::remove(sCopy);
        }
    }
}

// Another program writes a smaller database over the file in place after a word was typed
// into the note; the Tab plug-in's listing then reads the new bytes against the old tables. That is told
// as the change it is, never as damage, and the box offers to keep the typed text in a
// file of its own (no copy of the database can come from bytes that are gone). The file
// keeps what the other program wrote.
TEST(ProgramLateDamage, AFileWrittenOverInPlaceIsToldAsChanged)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool stands for the user's keyboard and mouse (scripts/install-deps.sh installs it)";
    const _CRunFiles xFiles = prepareRun(QStringLiteral("inplace"), kReadDeep);
    ASSERT_FALSE(xFiles.sDb.isEmpty());
    const QString& sDb = xFiles.sDb;
    const QString& sLog = xFiles.sLog;
    ASSERT_TRUE(addLateFolder(sDb));
    const QString sOther = tmpRoot() + QStringLiteral("/inplace-other.kvx");
    ASSERT_TRUE(app_test::makeDb(sOther));
    const std::string sOtherBytes = tarnel_test::readFileBytes(sOther.toStdString());

    _CProgramRun xRun(xFiles.sHome, tmpRoot(), true);
    ASSERT_TRUE(xRun.start({QStringLiteral("--logfile=") + sLog, sDb}));
    // The word typed into the note, then, as `cat other.kvx > open.kvx` does it, the same
    // file truncated and written, then Tab: the plug-in's listing is the first read since.
    ASSERT_TRUE(xRun.waitForText(sLog, QStringLiteral("htmlEdit::initCompleted:")) &&
                xRun.waitForText(sLog, QStringLiteral("Preset dynamic actions")) &&
                xRun.clickAndType(0.56, 0.5, kWord));
    ASSERT_TRUE(tarnel_test::writeFileBytes(sDb.toStdString(), sOtherBytes));
    ASSERT_TRUE(xRun.xdotool({QStringLiteral("key"), QStringLiteral("Tab")}));
    ASSERT_TRUE(answerBox(xRun, sLog, kChangedBox, 1, "y"))
        << _CProgramRun::readText(sLog).right(3000).toStdString();
    ASSERT_TRUE(answerChooser(xRun, QStringLiteral("Save the document's text as"),
                              QStringLiteral("ZqKeptText3x7.html")));
    ASSERT_TRUE(xRun.waitForText(sLog, QStringLiteral("Document text kept:")))
        << _CProgramRun::readText(sLog).right(3000).toStdString();
    // The word is still not in the database: quitting asks.
    ASSERT_TRUE(pressInMainWindow(xRun, "ctrl+q"));
    ASSERT_TRUE(answerBox(xRun, sLog, kModifiedQuestion, 1, "n"))
        << _CProgramRun::readText(sLog).right(3000).toStdString();
    EXPECT_EQ(xRun.waitForExit(), 0) << xRun.output().toStdString();

    const QString sText = _CProgramRun::readText(sLog);
    EXPECT_FALSE(sText.contains(QLatin1String("Unreadable folder table"))) << sText.right(3000).toStdString();
    EXPECT_FALSE(sText.contains(QLatin1String("The database is damaged")));
    EXPECT_TRUE(sText.contains(QLatin1String("[Changed]")));
    EXPECT_TRUE(tarnel_test::readFileBytes(sDb.toStdString()) == sOtherBytes) << "the file was written";
    const QString sKept = pathInLog(sLog, QStringLiteral("Document text kept: "));
    EXPECT_TRUE(sKept.endsWith(QLatin1String("x7.html"))) << sKept.toStdString();
    EXPECT_TRUE(_CProgramRun::readText(sKept).contains(kWord)) << _CProgramRun::readText(sKept).toStdString();
    QFile::remove(sKept);
}

// The stored table of free space lists bytes of "keep.txt", a file of the folder "Late/Deep"
// whose table nothing reads before the Tab plug-in lists it. The user types a word into the
// note, then Tab: the listing finds the damage, and the one box says the changes cannot go
// into the damaged file and offers a copy; the user declines. The autosave (every minute)
// does not show the box again. Ctrl+S offers it again; the copy takes the typed word, keeps
// "keep.txt" whole, and is a sound database (it stores and commits, and no space the damaged
// table listed is used). The damaged file keeps every byte.
TEST(ProgramLateDamage, AFreeListOverAFileIsToldOnceAndTheTypingGoesIntoASoundCopy)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool stands for the user's keyboard and mouse (scripts/install-deps.sh installs it)";
    const QString kFreeSpaceBox =
        QStringLiteral("its table of free space lists space that stored data holds");
    const QString kKeep = R + QStringLiteral("late/deep/keep.txt");
    const QString kKept = QString(300, QLatin1Char('k'));
    const _CRunFiles xFiles = prepareRun(QStringLiteral("freelist"), kReadDeep);
    ASSERT_FALSE(xFiles.sDb.isEmpty());
    const QString& sDb = xFiles.sDb;
    const QString& sLog = xFiles.sLog;
    ASSERT_TRUE(addLateFolder(sDb));
    {
        _CDbItem x;
        int nErr = 0;
        ASSERT_TRUE(x.open(sDb, false, 0, QString(), nErr) && x.saveUtf8(kKeep, kKept, false, false) >= 0 &&
                    x.commitChanges(nErr) && x.close());
    }
    ASSERT_TRUE(tarnel_test::listFileAsFree(sDb, "Viduruvid/data/late/deep/keep.txt"));
    ASSERT_TRUE(writeText(xFiles.sHome + QStringLiteral("/.kvx8edit8.ini"),
                          _CProgramRun::readText(xFiles.sHome + QStringLiteral("/.kvx8edit8.ini")) +
                              QStringLiteral("App.Tweak.IntervalAutoSave=1\n")));
    const std::string sBytes = tarnel_test::readFileBytes(sDb.toStdString());

    _CProgramRun xRun(xFiles.sHome, tmpRoot(), true);
    ASSERT_TRUE(typeThenDeclineTheCopy(xRun, sDb, sLog, QStringLiteral("deep listed: 2")));
    // The autosave comes within a minute and a half of the start, and holds the changes.
    ASSERT_TRUE(xRun.waitForText(sLog, QStringLiteral("Autosave:"), 150000))
        << _CProgramRun::readText(sLog).right(3000).toStdString();
    EXPECT_TRUE(_CProgramRun::readText(sLog).contains(QLatin1String("[Held]")));
    ASSERT_TRUE(pressInMainWindow(xRun, "ctrl+s"));
    ASSERT_TRUE(answerBox(xRun, sLog, kDamageBox, 2, "y"))
        << _CProgramRun::readText(sLog).right(3000).toStdString();
    ASSERT_TRUE(
        answerChooser(xRun, QStringLiteral("Save the database as"), QStringLiteral("ZqFreeListCopyx7.kvx")));
    ASSERT_TRUE(xRun.waitForText(sLog, QStringLiteral("x7.kvx\" [OK]")))
        << _CProgramRun::readText(sLog).right(3000).toStdString();
    // The copy is committed with the note (and its index): until then a close is refused.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return noteCommittedAfter(sLog, QStringLiteral("x7.kvx\" [OK]")); }, 60000))
        << _CProgramRun::readText(sLog).right(3000).toStdString();
    // Nothing is left to save: Ctrl+Q ends without a question.
    ASSERT_TRUE(QTest::qWaitFor([&] { return visibleWindows(xRun).size() == 1; }, 30000))
        << visibleWindows(xRun).join(QLatin1Char(',')).toStdString();
    ASSERT_TRUE(pressInMainWindow(xRun, "ctrl+q"));
    const int nExit = xRun.waitForExit(30000);
    EXPECT_EQ(nExit, 0) << xRun.output().toStdString();

    const QString sText = _CProgramRun::readText(sLog);
    EXPECT_EQ(sText.count(kDamageBox), 2) << "told other than once per save the user made";
    EXPECT_EQ(sText.count(kFreeSpaceBox), 2);
    EXPECT_EQ(sText.count(kModifiedQuestion), 0);
    EXPECT_FALSE(sText.contains(QLatin1String("Failed to commit changes to the storage")));
    EXPECT_TRUE(tarnel_test::readFileBytes(sDb.toStdString()) == sBytes) << "the damaged file was written";
    const QString sCopy = pathInLog(sLog, QStringLiteral("saveAs: "));
    ASSERT_TRUE(sCopy.endsWith(QLatin1String("x7.kvx"))) << sCopy.toStdString();
    {
        _CDbItem x;
        int nErr = 0;
        ASSERT_TRUE(x.open(sCopy, false, 0, QString(), nErr)) << nErr;
        EXPECT_TRUE(x.loadText(kNote, QStringLiteral("auto")).contains(kWord));
        EXPECT_EQ(x.loadText(kKeep, QStringLiteral("auto")), kKept);
        EXPECT_TRUE(x.saveUtf8(R + QStringLiteral("late/deep/later.txt"), QString(3000, QLatin1Char('l')),
                               false, false) >= 0);
        EXPECT_TRUE(x.commitChanges(nErr)) << nErr;
        EXPECT_TRUE(x.readsAfterOpen().checkAllFolderTables());
        EXPECT_FALSE(x.readsAfterOpen().isDamageFound());
        (void)x.close();
    }
    {
        _CDbItem x;
        int nErr = 0;
        ASSERT_TRUE(x.open(sCopy, true, 0, QString(), nErr)) << nErr;
        EXPECT_EQ(x.loadText(kKeep, QStringLiteral("auto")), kKept);
        EXPECT_EQ(x.loadText(R + QStringLiteral("late/deep/later.txt"), QStringLiteral("auto")),
                  QString(3000, QLatin1Char('l')));
        (void)x.close();
    }
    QFile::remove(sCopy);
}

// The record of a file of "Late/Deep" claims space past the data end. The user types a word
// into the note, then Tab: the listing finds the damage, and the one box says the changes
// cannot go into the damaged file nor into a copy of it, and offers to keep the note's text in
// a file of its own; the user takes it. Quitting still asks before the changes are discarded.
// No copy of the database is made, and the damaged file keeps every byte.
TEST(ProgramLateDamage, AnEntryOutsideTheDataIsToldAndTheTypedTextKeptInAFile)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool stands for the user's keyboard and mouse (scripts/install-deps.sh installs it)";
    const QString kOutsideBox = QStringLiteral("an entry claims space outside its data");
    const _CRunFiles xFiles = prepareRun(QStringLiteral("outside"), kReadDeep);
    ASSERT_FALSE(xFiles.sDb.isEmpty());
    const QString& sDb = xFiles.sDb;
    const QString& sLog = xFiles.sLog;
    ASSERT_TRUE(addLateFolder(sDb));
    ASSERT_TRUE(tarnel_test::claimSpaceOutsideData(sDb, "Viduruvid/data/late/deep/a.txt"));
    const std::string sBytes = tarnel_test::readFileBytes(sDb.toStdString());

    _CProgramRun xRun(xFiles.sHome, tmpRoot(), true);
    ASSERT_TRUE(xRun.start({QStringLiteral("--logfile=") + sLog, sDb}));
    ASSERT_TRUE(typeIntoTheNoteThenTab(xRun, sLog, kWord)) << xRun.output().toStdString();
    ASSERT_TRUE(xRun.waitForText(sLog, QStringLiteral("deep listed:")))
        << _CProgramRun::readText(sLog).right(3000).toStdString();
    ASSERT_TRUE(answerBox(xRun, sLog, kOutsideBox, 1, "y"))
        << _CProgramRun::readText(sLog).right(3000).toStdString();
    ASSERT_TRUE(answerChooser(xRun, QStringLiteral("Save the document's text as"),
                              QStringLiteral("ZqOutsideText3x7.html")));
    ASSERT_TRUE(xRun.waitForText(sLog, QStringLiteral("Document text kept:")))
        << _CProgramRun::readText(sLog).right(3000).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return visibleWindows(xRun).size() == 1; }, 30000));
    ASSERT_TRUE(pressInMainWindow(xRun, "ctrl+q"));
    ASSERT_TRUE(answerBox(xRun, sLog, kModifiedQuestion, 1, "n"))
        << _CProgramRun::readText(sLog).right(3000).toStdString();
    EXPECT_EQ(xRun.waitForExit(), 0) << xRun.output().toStdString();

    const QString sText = _CProgramRun::readText(sLog);
    EXPECT_EQ(sText.count(kOutsideBox), 1);
    EXPECT_FALSE(sText.contains(QLatin1String("saveAs: \"")));
    EXPECT_TRUE(tarnel_test::readFileBytes(sDb.toStdString()) == sBytes) << "the damaged file was written";
    const QString sKept = pathInLog(sLog, QStringLiteral("Document text kept: "));
    EXPECT_TRUE(sKept.endsWith(QLatin1String("x7.html"))) << sKept.toStdString();
    EXPECT_TRUE(_CProgramRun::readText(sKept).contains(kWord)) << _CProgramRun::readText(sKept).toStdString();
    QFile::remove(sKept);
}

// The table of "Late/Deep" is damaged; the user types a word into the note, the Tab plug-in
// lists that folder, and the box that offers a copy is declined. Then the session ends the
// program: SIGTERM (a logout), SIGINT, SIGHUP (a closed terminal). The typed text was lost
// (nothing goes into the damaged file, and the copy needs an answer); now it is in a recovery
// file beside the database, open to whom the database file is, the log says where, and the
// next start tells the user in a box with the path. The damaged file keeps every byte.
TEST(ProgramLateDamage, TypingInADamagedDatabaseIsKeptInARecoveryFileAtAnEndBySignal)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool stands for the user's keyboard and mouse (scripts/install-deps.sh installs it)";
    const QString kTold = QStringLiteral("text typed into a document could not go into its database");
    const std::pair<int, const char*> vSignals[] = {
        {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
    int n = 0;
    for (const auto& [nSignal, pszName] : vSignals) {
        SCOPED_TRACE(pszName);
        const _CRunFiles xFiles = prepareRun(QStringLiteral("recover%1").arg(n++), kReadDeep);
        ASSERT_FALSE(xFiles.sDb.isEmpty());
        const QString& sDb = xFiles.sDb;
        const QString& sLog = xFiles.sLog;
        ASSERT_TRUE(addLateFolder(sDb));
        ASSERT_TRUE(tarnel_test::damageFolderTable(sDb, "Viduruvid/data/late/deep"));
        ASSERT_TRUE(QFile::setPermissions(sDb, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        const std::string sBytes = tarnel_test::readFileBytes(sDb.toStdString());

        _CProgramRun xRun(xFiles.sHome, tmpRoot(), true);
        ASSERT_TRUE(typeThenDeclineTheCopy(xRun, sDb, sLog, QStringLiteral("deep listed: 0")));
        xRun.sendSignal(nSignal);
        EXPECT_EQ(xRun.waitForExit(), 0) << xRun.output().toStdString();

        EXPECT_TRUE(tarnel_test::readFileBytes(sDb.toStdString()) == sBytes)
            << "the damaged file was written";
        const QString sKept = pathInLog(sLog, QStringLiteral("Unsaved text kept for recovery: "));
        ASSERT_FALSE(sKept.isEmpty()) << _CProgramRun::readText(sLog).right(3000).toStdString();
        EXPECT_EQ(QFileInfo(sKept).dir(), QFileInfo(sDb).dir()) << sKept.toStdString();
        EXPECT_TRUE(_CProgramRun::readText(sKept).contains(kWord))
            << _CProgramRun::readText(sKept).toStdString();
        EXPECT_EQ(QFileInfo(sKept).permissions(), QFileInfo(sDb).permissions());

        // The next start tells where the text is.
        const QString sLogAgain = sLog + QStringLiteral(".again");
        QFile::remove(sLogAgain);
        _CProgramRun xAgain(xFiles.sHome, tmpRoot(), true);
        ASSERT_TRUE(xAgain.start({QStringLiteral("--logfile=") + sLogAgain}));
        EXPECT_TRUE(xAgain.waitForText(sLogAgain, QStringLiteral("Recovery file told: ") + sKept))
            << _CProgramRun::readText(sLogAgain).right(3000).toStdString();
        EXPECT_TRUE(xAgain.waitForText(sLogAgain, kTold));
        EXPECT_EQ(xAgain.terminate(), 0);
        QFile::remove(sKept);
    }
}
