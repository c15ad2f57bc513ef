// Shared helpers of the editor tests: settings over the run-time support folders, scratch
// support folders with definitions and styles written by a test, real databases and a main
// window that records what the editors ask of it.
#pragma once

#include "model/DbItem.h"
#include "widgets/QMainWndBase.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

namespace editors_test {
// The run-time folder and its support folders.
QString runDir();
// Every setting at its default; scripts and themes from the run-time folder, the light
// theme on its common base, fonts fixed.
void resetSettings();

// Points the scripts folder (and with it "hlqt" and "marked") at sScriptsDir.
void useScriptsDir(const QString& sScriptsDir);
// Points the themes folder at sThemesDir, current theme sCur with base sBase (may be empty).
void useThemes(const QString& sThemesDir, const QString& sCur, const QString& sBase);

// Writes a UTF-8 text file, creating its folders; false on failure.
bool writeText(const QString& sPath, const QString& sText);

// The bytes of a PNG image of that size, filled red.
QByteArray pngBytes(int nWidth, int nHeight);

inline QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

// Loads qsf5.so of the run-time folder (once); false when it is missing.
bool loadQsf5();
// A new database at the path, open read-write; null on failure.
std::unique_ptr<_CDbItem> createDb(const QString& sPath);
// Creates the folders of an item path and a file in it with the bytes; false on failure.
bool putFile(_CDbItem& xDb, const QString& sPath, const QByteArray& xData);

// Scratch support folders for one test: "scripts" (with "hlqt" and "marked") and
// "themes" with a current theme "cur" on the base theme "base"; the settings point there
// while it lives.
class _CScratchSupport
{
public:
    _CScratchSupport();
    ~_CScratchSupport();
    _CScratchSupport(const _CScratchSupport&) = delete;
    _CScratchSupport& operator=(const _CScratchSupport&) = delete;

    QString root() const { return m_sRoot; }
    QString scripts() const { return m_sRoot + QStringLiteral("/scripts"); }
    QString hlqt() const { return scripts() + QStringLiteral("/hlqt"); }
    QString curTheme() const { return m_sRoot + QStringLiteral("/themes/cur"); }
    QString baseTheme() const { return m_sRoot + QStringLiteral("/themes/base"); }
    // Writes scripts/hlqt/<name>.js.
    bool definition(const QString& sName, const QString& sScript) const;
    // Writes a style file of the current (bBase false) or base theme.
    bool style(const QString& sFileName, const QString& sCss, bool bBase = false) const;
    // Copies a file of the run-time scripts folder into the scratch one.
    bool copyScript(const QString& sRelPath) const;

private:
    QString m_sRoot;
};

// A main window that counts the style-sheet reloads the editors ask for.
class _CRecordingMainWnd : public QMainWndBase
{
public:
    void reloadQss() override { ++m_nReloads; }
    int m_nReloads = 0;
};
} // namespace editors_test
