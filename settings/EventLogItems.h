// The event log: every message of the program echoed to standard error and, when a log file
// was named, appended to it as one time-stamped line; the newest messages kept in memory for
// the viewer.
#pragma once

#include "settings/EventLogItem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class _CEventLogItems
{
public:
    explicit _CEventLogItems(int nType) : nType(nType) {}
    // Pushes the collected parts, joined by blanks, when there are any.
    virtual ~_CEventLogItems();
    _CEventLogItems(const _CEventLogItems&) = delete;
    _CEventLogItems& operator=(const _CEventLogItems&) = delete;

    // Logs one message with this sender's type: to s_vEventLogs, standard error (up to a
    // zero character) and the log file. Failures of the file are silent; the next message
    // tries again, and a deleted file starts anew with its byte-order mark and first line.
    void push(const QString& sText);

    // The message handler that start-up installs for Qt's logger (qInstallMessageHandler).
    static void messageHandler(QtMsgType eType, const QMessageLogContext& xContext, const QString& sMsg);

    int nType;
    QStringList vParts;

    // What the messages kept in memory may take together, as costOf counts them: the newest
    // few megabytes. A long session's older messages are in the log file only.
    static constexpr qint64 kMemoryBound = qint64(4) << 20;
    // A message's share of the bound: its text's UTF-16 bytes and the item that holds it.
    static qint64 costOf(const _CEventLogItem& x);
    // Empties the messages kept in memory (the viewer's Clear); the log file keeps its lines.
    static void clear();

    // The messages since start-up or the last clear, oldest first, but for the oldest ones
    // the bound dropped.
    // Cache: docs/caches.md, event log lines
    static QList<_CEventLogItem> s_vEventLogs;
    // How many messages the bound dropped since start-up or the last clear: the message
    // numbered n from there (0 the first) stands at n - s_nEventLogsDropped.
    static qint64 s_nEventLogsDropped;
    // The log file; empty means none.
    static QString s_sAppEventsLogFile;

private:
    // What the kept messages take, as costOf counts them.
    static qint64 s_nEventLogBytes;
};
