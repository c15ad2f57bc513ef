// The program's layout inside a database container: the data root, the marker files,
// default-note names and the recycle-bin naming of entries.
#pragma once

#include <QString>

namespace _CDbLayout {
// Every entry of the program lies below this folder.
inline const QString sDataRoot = QStringLiteral("/Viduruvid/data/");
// Empty file in the data root: storage paths are UTF-8.
inline const QString sUtf8Marker = QStringLiteral("__encoding.utf8");
// Attribute bit of a trashed entry.
constexpr quint64 nTrashedBit = 4;
// Application-attribute bit of a shortcut attachment.
constexpr quint64 nShortcutBit = 1;
} // namespace _CDbLayout

// "_~_~_notes." + html, qrich, txt or md (and rtf when allowed); case-sensitive.
bool isDefNoteFn(const QString& sName, bool bAllowRtf);
// The name (or path) ends in ".~." and decimal digits, starting after its first
// character; a path ending in "/" never does.
bool isTrashedName(const QString& sName);
// Some entry on the storage path is trashed: one of its names is a trashed name, so the
// path lies in the recycle bin (at or below a trashed entry).
bool isInRecycleBin(const QString& sPath);
// The storage path names an entry below the data root as it is written: it begins with the
// data root (in any case, as the library reads names), names something after it, and holds
// no "." or ".." segment nor a backslash (which the library would read as a way to
// somewhere else).
bool isBelowDataRoot(const QString& sPath);
// The value written in base 36 (0-9, a-z), least significant digit first; 0 gives "0".
QString base36LsdFirst(quint32 nValue);
