// What the recycle bin keeps of trashed items ("__trashkeeping.txt"): the entries trashing
// took out of the other link-entry tables (labels, links, calendar, bookmarks ...), held
// until the item comes back or goes for good. The file's form: docs/trash-kept-refs.md.
#pragma once

#include "model/LinkEntryTable.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class _CTrashKeptRefs : public _CLinkEntryTable
{
public:
    // One entry taken out of a table.
    struct _CRef
    {
        qint64 nItemId = -1;
        // Empty: taken with the item itself; else taken with one of its files, named as
        // it is in the recycle bin ("report.pdf.~.1").
        QString sEntry;
        // The file name of the table it came from ("__labelling.txt").
        QString sTable;
        // The entry in that table's kept form (_CLinkEntryTable::takeItemRefs).
        QString sLine;
    };

    // Keeps the lines that one table gave for the item (nothing for no lines).
    void keep(qint64 nItemId, const QString& sEntry, const QString& sTable, const QStringList& vLines);
    // Takes out and returns, in the order they were kept, the entries fn picks.
    QVector<_CRef> takeIf(const std::function<bool(const _CRef&)>& fn);
    // Lets fn change each kept line of the table sTable; fn returns whether it did.
    void rewriteLines(const QString& sTable, const std::function<bool(QString&)>& fn);
    // Forgets the entries fn picks; the number forgotten.
    int forgetIf(const std::function<bool(const _CRef&)>& fn);

    // Every kept entry, in the order it was kept.
    const QVector<_CRef>& refs() const { return m_vRefs; }
    bool isEmpty() const { return m_vRefs.isEmpty(); }
    void clear() { m_vRefs.clear(); }

    // ---- read at its first need (_CDbItem::trashKept) ----
    // Whether the table has been read from its file: a table not read yet holds no change
    // and is never written. True while no database is open: there is nothing to read.
    bool isRead() const { return m_bRead; }
    // At the open: empty, to be read when first needed.
    void leaveToFirstNeed()
    {
        m_vRefs.clear();
        m_bRead = false;
    }
    // Its first need reads it now: empty, the file's text to follow.
    void beginRead()
    {
        m_vRefs.clear();
        m_bRead = true;
    }
    // At the close: empty and clean, with nothing left to read.
    void reset()
    {
        m_vRefs.clear();
        m_bModified = false;
        m_bRead = true;
    }

    // One line "item id TAB entry TAB table TAB kept line" per entry, in the order kept,
    // joined by CR LF. A line that cannot be read is skipped with a warning.
    void readLinkEntryText(const QString& sText) override;
    QString linkEntryText() const override;

private:
    QVector<_CRef> m_vRefs;
    bool m_bRead = true;
};
