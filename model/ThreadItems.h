// A database's thread table "__threads.txt": threads keyed by their main name in upper
// case, the alias map, and the table's modified flag.
#pragma once

#include "model/LinkEntryTable.h"
#include "model/ThreadItem.h"

#include <QMap>
#include <QString>

// Trimmed, with every run of white space (tabs and line breaks included) made one blank.
QString normaliseThreadName(const QString& sName);

class _CThreadItems : public _CLinkEntryTable
{
public:
    // The thread of the resolved name, or null; an empty name finds nothing.
    _CThreadItem* itemOf(const QString& sName);
    const _CThreadItem* itemOf(const QString& sName) const;

    // The normalised name, or the main name it is an alias of.
    QString resolveName(const QString& sName) const;

    // Adds a thread, an alias or a member (nItemId may be -1); false for an empty name.
    // Sets the modified flag.
    bool addThread(const QString& sName, qint64 nItemId);

    // Lets the item leave every thread; returns the number of threads it left. Callers set
    // the modified flag.
    int leaveAll(qint64 nItemId);

    // The thread names that the [[...]] tags of sText name, in text order without
    // duplicates; a part "-" stops collecting and "+" starts it again.
    static QStringList collectTagNames(const QString& sText);
    // Makes nItemId a member of exactly the threads named in vNames (matching any of a
    // thread's names without regard to case), adding threads for unknown names; returns the
    // number of joins, leaves and new threads and sets the modified flag when above 0.
    int updateMemberships(qint64 nItemId, const QStringList& vNames);

    // Every thread with a key: its names joined by "," (bWithAliases) or its key, sorted by
    // the lower-cased texts in the local 8-bit encoding.
    QStringList listThreads(bool bWithAliases) const;
    // The threads of nItemId; single-member threads only with bInclSingle; sorted as above
    // without duplicates.
    QStringList listThreadsOf(qint64 nItemId, bool bInclSingle, bool bWithAliases) const;
    // The members of the threads named by the ","-separated sNames, in order (repeats kept).
    QVector<qint64> membersOf(const QString& sNames) const;
    // Sorts ascending by the lower-cased texts converted to the local 8-bit encoding.
    static void sortThreadNames(QStringList& v);

    // Adds the threads of sText to the table (bad lines are logged and skipped).
    void unserialize(const QString& sText);
    // One line per thread with members, in key order, joined by CR LF.
    [[nodiscard]] QString serialize() const;

    void readLinkEntryText(const QString& sText) override { unserialize(sText); }
    QString linkEntryText() const override { return serialize(); }
    // The item leaves every thread (marking the table modified when it left any); kept as
    // "<place among the members> TAB <the thread's names joined by ",">". A kept line goes
    // back into the thread of its main name, made again (with its aliases) when it went.
    QStringList takeItemRefs(qint64 nItemId) override;
    bool restoreItemRef(qint64 nItemId, const QString& sKept) override;

    QMap<QString, QString> m_mAliases;      // alias in upper case -> main name
    QMap<QString, _CThreadItem> m_mThreads; // main name in upper case -> thread
};
