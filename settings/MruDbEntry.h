// One recently used database as the settings file keeps it, and its key=value record.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>

class _CKeyValEntries;

class _CMruDbEntry
{
public:
    // Same file as sPath (_CLocalFile::isEquivalent): both not empty, same components.
    bool operator==(const QString& sPath) const;

    QString m_sDbFilePath;
    QString m_sLastQsfPath;   // storage path of the item current at the last write
    bool m_bReadonly = false; // run-time only, never stored
    int m_nNavTabPos = -1;    // -1: no layout value stored
    int m_nOutlineViewWidth = -1;
    int m_nLabelTreeViewWidth = -1;
    int m_nInfoItemListWidth = -1;
    int m_nAttachmentListHeight = -1;
    int m_nRelationPaneWidth = -1;
    QStringList m_vVisited; // storage paths, most recent first
    QColor m_clrDbTabColor; // invalid: no colour
};

// Record under the item key sKey: ".DbFilePath", ".LastQsfPath", the six ints,
// ".Visited" (a string list) and ".DbTabColor".
void iniPut(_CKeyValEntries& xEntries, const QString& sKey, const _CMruDbEntry& xEntry);
// Reads each field with xDef's as default; the visited list is cut to its first
// nMaxVisited items (a negative limit cuts nothing).
void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, _CMruDbEntry& xEntry,
            const _CMruDbEntry& xDef, int nMaxVisited);

// The list under "MRU.DBs": "%1.Count" and one record per item key.
void iniPut(_CKeyValEntries& xEntries, const QString& sKey, const QVector<_CMruDbEntry>& vList);
void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, QVector<_CMruDbEntry>& vList,
            int nMaxVisited);
