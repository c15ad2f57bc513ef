// The built program on a small database of one item "Plan" with an HTML note, for tests
// that drive it as a user does: the database, a home that is not the first launch, a Tab
// plug-in of the test's own code, the log, and typing into the note.
#pragma once

#include "app/tests/ProgramRun.h"
#include "app/tests/TestFiles.h"

#include "model/DbItem.h"
#include "model/QsfEntryEx.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

namespace app_test {
inline const QString R = QStringLiteral("/Viduruvid/data/");
inline const QString kNote = QStringLiteral("/Viduruvid/data/plan/_~_~_notes.html");

inline bool writeText(const QString& sPath, const QString& sText)
{
    QFile f(sPath);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(sText.toUtf8()) >= 0;
}

// One item "Plan" whose HTML note reads "first line".
inline bool makeDb(const QString& sPath)
{
    QFile::remove(sPath);
    _CDbItem x;
    int nErr = 0;
    if (!x.create(sPath, 0, QString(), true, nErr) || !x.getFolder(R + QStringLiteral("plan/"), true) ||
        !x.setHint(R + QStringLiteral("plan/"), QStringLiteral("Plan")) ||
        x.saveUtf8(kNote, QStringLiteral("<html><body><p>first line</p></body></html>"), false, true) < 0 ||
        !x.commitChanges(nErr))
        return false;
    return x.close();
}

// The note as stored now, and the texts of its versions in the recycle bin.
inline void readBack(const QString& sPath, QString& sNote, QStringList& vTrashed)
{
    _CDbItem x;
    int nErr = 0;
    ASSERT_TRUE(x.open(sPath, true, 0, QString(), nErr)) << nErr;
    sNote = x.loadText(kNote, QStringLiteral("auto"));
    std::vector<_CQsfEntryEx> v;
    x.listFiles(R + QStringLiteral("plan"), v, true);
    for (const _CQsfEntryEx& e : v) {
        if (e.isTrashed() && e.sName.startsWith(QStringLiteral("_~_~_notes.html.~.")))
            vTrashed << x.loadText(R + QStringLiteral("plan/") + e.sName, QStringLiteral("auto"));
    }
    (void)x.close();
}

// The files of one run, named after sName in the test's folder: the plug-ins (the Tab key
// in the HTML editor runs the one made of sTabCode), a home that is not the first launch,
// the database of makeDb and the log file (none yet). Empty paths when one could not be made.
struct _CRunFiles
{
    QString sHome, sDb, sLog;
};
inline _CRunFiles prepareRun(const QString& sName, const QString& sTabCode)
{
    const QString sBase = tmpRoot() + QLatin1Char('/') + sName;
    const QString sPlugins = sBase + QStringLiteral("-plugins");
    const QString sHome = sBase + QStringLiteral("-home");
    QDir().mkpath(sPlugins);
    QDir().mkpath(sHome);
    QFile::remove(sBase + QStringLiteral(".log"));
    if (!writeText(sPlugins + QStringLiteral("/tab.js"),
                   QStringLiteral("//sValidation=kvxjs\n//sID=p.Ins.TabChar\n//sCaption=Tab\n") + sTabCode +
                       QLatin1Char('\n')) ||
        !writeText(sHome + QStringLiteral("/.kvx8edit8.ini"),
                   QStringLiteral("Stats.LaunchCount=1\nApp.Path.PluginFiles=%1\n").arg(sPlugins)) ||
        !makeDb(sBase + QStringLiteral(".kvx")))
        return {};
    return {sHome, sBase + QStringLiteral(".kvx"), sBase + QStringLiteral(".log")};
}

// Once the note shows and the window is laid out, the user clicks into the note, types the
// word and presses Tab (the plug-in runs).
inline bool typeIntoTheNoteThenTab(_CProgramRun& xRun, const QString& sLog, const QString& sWord)
{
    // The panes take their widths 2 s after the database opened; the deferred actions come
    // after that. Then the note fills the right part of the window, beside the outline.
    return xRun.waitForText(sLog, QStringLiteral("htmlEdit::initCompleted:")) &&
           xRun.waitForText(sLog, QStringLiteral("Preset dynamic actions")) &&
           xRun.clickAndType(0.56, 0.5, sWord) &&
           xRun.xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
}
} // namespace app_test
