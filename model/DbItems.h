// The list of open databases, g_vDbItems, which owns every database object in it.
#pragma once

#include <QString>
#include <QVector>

class _CDbItem;

class _CDbItems
{
public:
    _CDbItems() = default;
    // Deletes every database in the list, first to last, without committing.
    virtual ~_CDbItems();
    _CDbItems(const _CDbItems&) = delete;
    _CDbItems& operator=(const _CDbItems&) = delete;

    // Identity of a database file: its canonical path (links and "."/".." resolved),
    // compared case-sensitively; a path that names no file is compared cleaned and
    // absolute. Empty for an empty path.
    static QString identityOf(const QString& sPath);

    // The position of the open database of that file, or -1 (last match wins).
    int indexOf(const QString& sPath) const;
    // The open database of that file, shared when the mode is compatible (a writable
    // request on a read-only database gives null and -5) and, for a protected database,
    // only with its password (else null and -20). Otherwise a new object opened with the
    // arguments and appended; null on failure (nErr as the open left it).
    _CDbItem* open(const QString& sPath, bool bReadonly, qint64 nOffset, const QString& sPasswd, int& nErr);

    // A new database at the path (the UTF-8 marker when bUtf8, the password when not
    // empty), committed and appended; null when the list holds the path already (nothing
    // touched) or the creation failed (nErr as the storage left it).
    _CDbItem* create(const QString& sPath, const QString& sPasswd, bool bUtf8, int& nErr);

    // Appends an object the caller opened or created; the list owns it then.
    void append(_CDbItem* pDb) { m_vItems.append(pDb); }
    // Takes the object out of the list without deleting it; true when it was there.
    bool take(_CDbItem* pDb);
    // Deletes the object and clears its slot; true when it was there.
    bool remove(_CDbItem* pDb);

    int size() const { return m_vItems.size(); }
    _CDbItem* at(int i) const { return m_vItems.value(i); }
    // Deletes every database, first to last, and empties the list.
    void clear();

private:
    QVector<_CDbItem*> m_vItems;
};

extern _CDbItems g_vDbItems;
