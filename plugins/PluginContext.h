// The context of one plug-in run: its argument and catalogue entry, its progress display,
// and what the script opened and must be released when the run ends.
#pragma once

#include <QJSValue>
#include <QObject>
#include <QStringList>
#include <QVector>

class QJSEngine;
class _CPluginItem;
class _CProgressIndicator;
class _CXmlDocument;

// One per engine, under the script global "g_xPluginContext". The engine owns it: it is
// destroyed with the engine, and its destructor releases once more whatever is still listed.
class _CPluginContext : public QObject
{
    Q_OBJECT

public:
    ~_CPluginContext() override;

    // Installs the script interface into a fresh engine: the context, the global functions,
    // the platform, plugin and localStorage objects and the script classes. An undefined or
    // null argument becomes an empty object. pItem (may be null) must outlive the run.
    static void setContext(QJSEngine* pEngine, const QJSValue& xArgument, const _CPluginItem* pItem);
    // The context of the engine; null for a null engine or when "g_xPluginContext" holds
    // no context (never set, or overwritten by the script).
    static _CPluginContext* context(QJSEngine* pEngine);
    static const _CPluginContext* contextConstant(QJSEngine* pEngine);

    const QJSValue& argument() const { return m_xArgument; }
    const _CPluginItem* pluginItem() const { return m_pPluginItem; }

    // The run's progress display, made on first use (empty caption, no total).
    _CProgressIndicator* progressIndicator();
    bool destroyProgressBar();

    // For the length of a call that the main window refuses while busy: clears the busy
    // state that only the run's own progress display set, and sets it again afterwards.
    class _CRunBusyPause
    {
    public:
        explicit _CRunBusyPause(const _CPluginContext* pContext);
        ~_CRunBusyPause();
        _CRunBusyPause(const _CRunBusyPause&) = delete;
        _CRunBusyPause& operator=(const _CRunBusyPause&) = delete;

    private:
        bool m_bPaused = false;
    };

    // A results-list update the script opened and has not ended yet (cleanUp ends it).
    void setResultsUpdateOpen(bool bOpen) { m_bResultsUpdateOpen = bOpen; }
    bool isResultsUpdateOpen() const { return m_bResultsUpdateOpen; }

    void scheduleTmpFileToDeleteWhenDone(const QString& sPath);
    void scheduleTmpDbToCloseWhenDone(const QString& sDbPath);
    // Closes a listed database now unless it has a tab; false when it is not listed, not
    // open or shown in the user interface (the path leaves the list in every case).
    bool closeTmpDbImmediately(const QString& sDbPath);
    void scheduleXmlDocToReleaseWhenDone(_CXmlDocument* pDoc);
    bool deleteXmlDocImmediately(_CXmlDocument* pDoc);
    void scheduleZipFileToCloseWhenDone(void* hZip);
    bool closeZipFileImmediately(void* hZip);
    void scheduleUnzipFileToCloseWhenDone(void* hUnzip);
    bool closeUnzipFileImmediately(void* hUnzip);
    void scheduleSqlDbToRemoveWhenDone(const QString& sConnection);
    bool removeSqlDbImmediately(const QString& sConnection);

    // Releases everything listed (databases without commit, files, documents, archives,
    // connections) and empties the lists; a second call does nothing.
    void cleanUp();

    // What is listed now (tests and the plugin object read these).
    const QStringList& tmpDbs() const { return m_vTmpDbs; }
    const QStringList& tmpFiles() const { return m_vTmpFiles; }
    int pendingReleases() const;

private:
    _CPluginContext(const QJSValue& xArgument, const _CPluginItem* pItem);

    QJSValue m_xArgument;
    const _CPluginItem* m_pPluginItem = nullptr;
    _CProgressIndicator* m_pProgressIndicator = nullptr;
    QStringList m_vTmpDbs;
    QStringList m_vTmpFiles;
    QVector<_CXmlDocument*> m_vXmlDocs;
    QVector<void*> m_vZipFiles;
    QVector<void*> m_vUnzipFiles;
    QStringList m_vSqlDbs;
    bool m_bBusyAtStart = false;        // the main window's busy state when the run began
    bool m_bBusyBeforeProgress = false; // ... when the run's progress display was made
    bool m_bBusyRestored = false;
    bool m_bResultsUpdateOpen = false;
};
