// Shared set-up of the options dialog tests: a settings fixture over the run-time folder's
// support files, registered actions, lookups of the dialog's controls by object name, a
// file-size limit that makes writes fail, and runs of this program as a child process.
#pragma once

#include "dialogs/QDlgOptions.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTextCodec>
#include <QWidget>

#include <memory>

class QAction;

namespace options_test {

QString q(const std::string& s);

// Every setting at its default plus the given key=value entries (the support folders point
// into the run-time folder); empty shortcut table and credential store, first page
// remembered, storage library loaded for digests. The first call loads the support files
// once (named colours, language texts, keys that count without a modifier).
void resetSettings(const QMap<QString, QString>& mFixture = {});

// The settings file text g_xOpt would write now, as entries.
QMap<QString, QString> savedEntries();

// Actions registered in appActions() for one test; all are deleted and unregistered when
// the object dies.
class Actions
{
public:
    Actions();
    ~Actions();
    Actions(const Actions&) = delete;
    Actions& operator=(const Actions&) = delete;
    // Registers an action with text, status tip and a shortcut in portable text.
    QAction* add(const QString& sId, const QString& sText, const QString& sTip,
                 const QString& sShortcut = QString());
    // n actions "Menu.Bench.N" with words in their texts.
    void addMany(int n);

private:
    std::unique_ptr<QWidget> m_pOwner;
};

template <typename T> T* ctl(const QObject& xDlg, const QString& sName)
{
    return xDlg.findChild<T*>(sName);
}

// Restores the locale codec that a test may change through the charset row.
class CodecGuard
{
public:
    CodecGuard() : m_pCodec(QTextCodec::codecForLocale()) {}
    ~CodecGuard() { QTextCodec::setCodecForLocale(m_pCodec); }

private:
    QTextCodec* m_pCodec;
};

// While it lives, a write that would make a file larger than nBytes fails (EFBIG).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(long nBytes);
    ~FileSizeLimit();

private:
    long m_nOldSoft = 0;
};

// The non-empty lines of a message box record.
QStringList textLines(const QStringList& vLines);

QByteArray readBytes(const QString& sPath);
bool writeBytes(const QString& sPath, const QByteArray& xBytes);
unsigned int modeOf(const QString& sPath);

// --- child runs ---
bool isChild();
QString childDir(); // the scratch folder the parent passed
// Runs the test sChild ("Suite.Case") of this program as a child: from a link to this
// program inside sDir + "/app" when bFromAppDir, as the user "nobody" when bAsNobody. The
// child gets HOME = sDir + "/home". Fails the calling test when the child fails.
void runChild(const QString& sChild, const QString& sDir, bool bFromAppDir, bool bAsNobody);

} // namespace options_test
