// The steps of the program's start-up that main runs in order: the switches read before the
// application object exists, the version and banner texts, the diagnostic log lines, and
// the loading of the run-time libraries.
#pragma once

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <Qt>

class QScreen;

namespace _CStartUp {
// The leaf name of the executable's path without its last extension; "kvx8edit" when empty.
QString programTitle(const char* pszArgv0);

// The log file named by the first log-file switch (argv[1] on), or empty when there is
// none. A switch without a name gives "<title>_<yyyyMMdd>.log". The result is absolute: a
// typed relative name against sLaunchDir, the default name in sHomeDir.
QString logFileOf(int argc, const char* const* argv, const QString& sTitle, const QDate& dToday,
                  const QString& sLaunchDir, const QString& sHomeDir);

// The Qt application attributes the command line may set or clear, by lower-case name.
const QVector<QPair<QString, Qt::ApplicationAttribute>>& attributeTable();
// Sets (no trailing dashes) or clears (trailing dashes) each named attribute, in order from
// argv[0]; logs "chgAppAttr: <name as typed>=<true|false>" for each. Returns the changes as
// (name as typed, value) pairs.
QVector<QPair<QString, bool>> applyAttributeSwitches(int argc, const char* const* argv);

// "major.minor.revision" with one trailing ".0" removed, then "e" when bEncryption.
QString versionText(int nMajor, int nMinor, int nRevision, bool bEncryption);
// The product and edition words joined by a blank, trimmed.
QString applicationName();
// The version of the settings object with its state word ("8.3 beta"), trimmed.
QString versionWithState();

// The built-in texts of the banner and the window icon's path.
QString iconPath();
QStringList bannerLines();

// One diagnostic line of a screen, labelled.
QString screenLine(const QString& sLabel, const QScreen* pScreen);

// The "Env:" count and one line per variable name (values are never written).
QStringList environmentLines(const QStringList& vEnvironment);

// Step by step as main runs them after the application object exists.
void logEnvironmentOfProcess();
void logScreensAndHookSignals();
void loadSettings();
void loadRuntimeLibraries();
void applyProcessSettings();
} // namespace _CStartUp
