// A search definition as key=value entries under a prefix (saved searches and the
// default search options), and a list of them under a list key.
#pragma once

#include "core/KeyValEntries.h"
#include "core/QueryItem.h"

#include <QList>
#include <QString>

// Writes the record keys sPrefix + ".ID", ".Time", ... in their fixed order; the label
// list and the range bounds only when their filter is on.
void iniPut(_CKeyValEntries& xEntries, const QString& sPrefix, const _CQueryItem& xQuery);
// Reads the record into xQuery; a missing key takes xDef's value. Keys that the record
// skips (label options with no labels and the flag off, bounds of a range that is off)
// leave xQuery's previous values.
void iniGet(const _CKeyValEntries& xEntries, const QString& sPrefix, _CQueryItem& xQuery,
            const _CQueryItem& xDef);

// "<key>.Count" and one record per query under "<key>.Item[i]".
void iniPut(_CKeyValEntries& xEntries, const QString& sKey, const QList<_CQueryItem>& vQueries);
// Replaces vQueries; a missing record reads as a query with all defaults. Each query and
// its default are made from an empty phrase with nDeepScanPolicy (the setting
// "Query.DeepScanPolicy"; 1 makes deep scan the default).
void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, QList<_CQueryItem>& vQueries,
            int nDeepScanPolicy = 0);
