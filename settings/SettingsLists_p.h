// List and map readers of the settings records whose item count is bounded by the
// number of entries, so a damaged count cannot make loading loop for ever.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class _CKeyValEntries;

// "%1.Count" and "%1.Item[%2]"; a missing item reads as an empty string, a missing or
// negative count as the empty list.
void iniGetCappedList(const _CKeyValEntries& xEntries, const QString& sKey, QStringList& vList);
// Items "name=value" split at the first "="; an item without "=", with "=" first or with
// an empty value is skipped; a repeated name replaces the earlier pair.
void iniGetCappedMap(const _CKeyValEntries& xEntries, const QString& sKey, QMap<QString, QString>& mMap);
// The item count under sKey, bounded by the number of entries (-1 when missing).
int iniCappedCount(const _CKeyValEntries& xEntries, const QString& sKey);
