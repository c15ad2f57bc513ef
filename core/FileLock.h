// Cooperative locks between program instances: an empty-looking marker file per locked
// file name, refreshed by its holder; a marker older than 30 seconds is abandoned.
#pragma once

#include <QString>
#include <QtGlobal>

// Markers live in a folder of the user's own ("<temp>/kvx8edit-locks-<uid>", mode 0700,
// refused when it is a link, someone else's or open to others). A marker is created
// exclusively, never through a link, readable by its owner only, and holds the decimal
// process id of its holder.
class _CFileLock
{
public:
    // The marker of a path: the lock folder joined to the path's file name + ".lock".
    static QString makeLockFile(const QString& sPath);
    // True when the caller now holds the lock (no live marker, or a stale one replaced).
    [[nodiscard]] static bool lock(const QString& sPath);
    // Refreshes this process's marker; false when it is missing or held by another process.
    [[nodiscard]] static bool update(const QString& sPath);
    // True when the marker existed and was removed.
    static bool release(const QString& sPath);
    // The process id recorded in the marker; -1 when there is no readable marker.
    static qint64 holderOf(const QString& sPath);
    // The lock folder, created when missing; empty when it cannot be made safe.
    static QString lockFolder();

    static constexpr int kStaleSeconds = 30;
};
