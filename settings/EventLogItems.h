// The event log: every message of the program kept in memory, echoed to standard error
// and, when a log file was named, appended to it as one time-stamped line.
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

    // Every message since start-up or the viewer's last clear, oldest first.
    static QList<_CEventLogItem> s_vEventLogs;
    // The log file; empty means none.
    static QString s_sAppEventsLogFile;
};
