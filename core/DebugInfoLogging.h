// A plain append-only diagnostic log beside the executable, apart from the event log.
#pragma once

#include <QString>

class _CDebugInfoLogging
{
public:
    // Appends CR LF and the text (UTF-8, no byte-order mark); a failure loses the entry.
    static void log(const QString& sText);
    // Deletes the log file when it is a regular file.
    static void clear();
    // The executable's path with the extension "log", unless another path was set.
    static QString logFilePath();
    // Replaces the log file path (empty restores the default); for tests and tools.
    static void setLogFilePath(const QString& sPath);
};
