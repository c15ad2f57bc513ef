// Ordered key=value entries: the text form of the settings, language and side files,
// and the two string operations (iniGet/iniPut) on which every typed value rests.
// The text format is described in docs/key-value-format.md.
#pragma once

#include <QMap>
#include <QString>

// One key=value entry per line, no sections, no comments. Keys are unique, trimmed,
// never empty and kept in ordinal (case-sensitive) order; on parsing, the first
// occurrence of a key wins.
class _CKeyValEntries
{
public:
    // Parses sText at once when it is not empty. An empty separator means LF.
    explicit _CKeyValEntries(const QString& sText = QString(), const QString& sLineSep = QString());

    // Adds the entries of sText without clearing the existing ones; returns the number of
    // lines that hold a key (entries added plus duplicates dropped).
    int unserialize(const QString& sText);
    // All entries in key order joined by the line separator, no separator after the last.
    [[nodiscard]] QString serialize() const;

    // The raw stored values (line-break values in their escaped form, see iniPut).
    const QMap<QString, QString>& entries() const { return m_mEntries; }
    const QString& lineSeparator() const { return m_sLineSep; }
    bool isEmpty() const { return m_mEntries.isEmpty(); }
    int count() const { return m_mEntries.size(); }

private:
    friend bool iniGet(const _CKeyValEntries& xEntries, const QString& sKey, QString& sVal,
                       const QString& sDef);
    friend bool iniPut(_CKeyValEntries& xEntries, const QString& sKey, const QString& sVal);

    QMap<QString, QString> m_mEntries;
    QString m_sLineSep;
};

// Sets sVal to the value stored under the trimmed key, or to sDef; true when the key exists.
// A value in the line-break escape form (see iniPut) is returned unescaped.
bool iniGet(const _CKeyValEntries& xEntries, const QString& sKey, QString& sVal, const QString& sDef);

// Stores sVal under the trimmed key (an empty key stores nothing and gives false).
// Trailing carriage returns of the value are dropped. A value that still holds a CR or LF
// is stored in one escape form so that it stays on one line of the file:
//   the marker "\:" followed by the value with "\" written "\\", CR "\r" and LF "\n".
// A value that itself begins with the marker is escaped the same way so it reads back
// unchanged; every other value is stored exactly as given.
bool iniPut(_CKeyValEntries& xEntries, const QString& sKey, const QString& sVal);

// Keeps string literals from being taken for QColor or QByteArray by the typed overloads.
inline bool iniPut(_CKeyValEntries& xEntries, const QString& sKey, const char* pszVal)
{
    return iniPut(xEntries, sKey, QString::fromUtf8(pszVal));
}
