// The texts the document parser gave, kept so that a document read again (the next search
// that scans texts, an index walk) is not parsed again; bounded in bytes, the least
// recently used going first (docs/caches.md, parsed texts).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <list>

// A document has at most one entry: its key names the database and the document, and its
// version the modification time and a fingerprint of the bytes it was parsed from. A look-up
// with another version (the document stored again, also within the second of its time, or
// written by another program with the same time) misses, and the new text replaces the old
// one, so that a long session's saves do not pile up versions nobody can ask for again.
// Nothing else drops an entry but the bound and clear().
class _CParsedTextCache
{
public:
    // What the entries may take together unless setBound says otherwise: a few thousand
    // notes' texts.
    static constexpr qint64 kDefaultBound = qint64(64) << 20;

    _CParsedTextCache() = default;
    _CParsedTextCache(const _CParsedTextCache&) = delete;
    _CParsedTextCache& operator=(const _CParsedTextCache&) = delete;

    // The fingerprint of a document's bytes; empty for no bytes (a parser that reads the
    // file itself: the time then stands alone for the version).
    static QByteArray fingerprintOf(const QByteArray& vData);

    // The version of a document modified at tMod whose bytes have that fingerprint.
    static QByteArray versionOf(unsigned long long tMod, const QByteArray& xPrint);

    // The text kept under the key for that version, or null; a hit becomes the most recently
    // used entry. The pointer is good until the next change of the cache.
    const QString* find(const QString& sKey, const QByteArray& xVersion);
    // Keeps the text under the key (what the key held, of any version, goes), then drops the
    // least recently used entries until the bound holds. A text that alone would pass the
    // bound is not kept.
    void put(const QString& sKey, const QByteArray& xVersion, const QString& sText);
    // Drops every entry; how many there were.
    int clear();

    // The bound in bytes (at least 0); lowering it drops entries at once.
    void setBound(qint64 nBytes);
    qint64 bound() const { return m_nBound; }
    // What the entries take now, as the bound counts it, and how many there are.
    qint64 bytes() const { return m_nBytes; }
    int count() const { return int(m_mByKey.size()); }

private:
    struct _CEntry
    {
        QString sKey;
        QByteArray xVersion;
        QString sText;
    };
    using _TList = std::list<_CEntry>;
    // The text's and the key's UTF-16 bytes, the version and a share for the two nodes that
    // hold an entry.
    static qint64 costOf(const _CEntry& x);
    void erase(_TList::iterator it);
    void trimTo(qint64 nBytes);

    _TList m_vByUse; // the most recently used first
    QHash<QString, _TList::iterator> m_mByKey;
    qint64 m_nBytes = 0;
    qint64 m_nBound = kDefaultBound;
};
