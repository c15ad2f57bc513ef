// The script object "platform" ("backend", "sys"): the operating system and the program's
// converters as scripts see them. This file holds the object with its choosers, temporary
// files, deferred deletion, folders, locale and screen information and URL opening; the
// text conversion, PDF and clipboard families are added beside them.
#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QStringList>

// Choosers are Qt's own (not the system's) dialogs over the main window.
class _CPlatformScriptable : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE _CPlatformScriptable() = default;

    // Queues the file for deletion when the program ends (reported when that fails); false
    // for an empty path.
    static bool deleteFileLater(const QString& sFn);
    // Carries out every queued deletion now and empties the queue; files still there are
    // listed in _CDeferFileDeletion::s_vFailed.
    static void cleanUp();
    // "desc|pattern|desc|pattern" becomes "desc;;desc"; other filters stay; "" means all.
    static QString chooserFilter(const QString& sFilter);

    Q_INVOKABLE bool deferDeleteFile(const QString& sFn) const;
    Q_INVOKABLE QString browseForFolder(const QString& sDescr, const QString& sInitDir) const;
    // Options sTitle, sInitDir, sFilter (and bDontConfirmOverwrite for saving).
    Q_INVOKABLE QString getOpenFileName(const QJSValue& xOpt = QJSValue()) const;
    Q_INVOKABLE QStringList getOpenFileNames(const QJSValue& xOpt = QJSValue()) const;
    Q_INVOKABLE QString getSaveFileName(const QJSValue& xOpt = QJSValue()) const;
    // A new empty file "<prefix><hex time>_<hex random>.<suffix>" (default "~kq", "tmp") in
    // the folder (default: the temporary-files folder), readable by its owner only; its
    // path, or "" when it cannot be made.
    Q_INVOKABLE QString getTempFile(const QString& sTmpDir = QString(), const QString& sPrefix = QString(),
                                    const QString& sSuffix = QString()) const;
    Q_INVOKABLE QString getTempPath() const;
    Q_INVOKABLE QString getTempFolder() const;
    Q_INVOKABLE QString getHomePath() const;
    Q_INVOKABLE QString getCurrentPath() const;
    // Always "macOS": a word of the script interface, not a description of the system.
    Q_INVOKABLE QString getOsType() const;
    Q_INVOKABLE QString getLanguageName(bool bNative = false) const;
    Q_INVOKABLE QString getCountryName(bool bNative = false) const;
    Q_INVOKABLE QString getBcp47Name() const;
    Q_INVOKABLE QString getScriptName() const;
    Q_INVOKABLE int getScreenCount() const;
    // The primary screen for a negative index; undefined past the last screen.
    Q_INVOKABLE QJSValue getScreenProperties(int iScreen = -1) const;
    // Opens the URL in the handler the system associates with it; false for "" or an
    // invalid URL.
    Q_INVOKABLE bool openUrl(const QString& sUrl) const;
};
