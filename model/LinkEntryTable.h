// The common frame of the link-entry tables kept in a database's data root: what the
// database object needs to load, save and clean every one of them the same way.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// One table in memory. The database object reads it once after opening (the text of its
// file, empty for a missing or empty file), writes it whole at a commit when it is marked
// modified, and asks it to drop an item's entries when the item is removed.
// Text fields never carry TAB, CR or LF: whatever stores a name, anchor, path or title in
// a table replaces them with a blank (cleanTableField), and readers reject lines that
// still break the format.
class _CLinkEntryTable
{
public:
    virtual ~_CLinkEntryTable() = default;

    // Fills the table from its file's text (bad lines are skipped with the table's own
    // warnings). Called on an empty table; leaves the modified flag alone.
    virtual void readLinkEntryText(const QString& sText) = 0;
    // The text of the table's file.
    virtual QString linkEntryText() const = 0;
    // Whether the database object may write this table. A table it does not interpret is
    // kept as its file holds it and is never written.
    virtual bool isWritable() const { return true; }

    // Drops every entry that refers to the info item; the number dropped (the table marks
    // itself modified when above 0).
    int removeItemRefs(qint64 nItemId) { return takeItemRefs(nItemId).size(); }
    // Drops the entries that point into one file of the item (bookmarks); a file name "*"
    // (any case) stands for every file of the item. The number dropped.
    int removeFileRefs(qint64 nItemId, const QString& sFileName)
    {
        return takeFileRefs(nItemId, sFileName).size();
    }

    // ---- what an item in the recycle bin keeps (see _CDbItem::trashFolder) ----
    // The same removals, giving back what went as kept lines, one per entry, that
    // restoreItemRef reads back: text without CR or LF, in a form of the table's own
    // (docs/trash-kept-refs.md).
    virtual QStringList takeItemRefs(qint64 nItemId) { return QStringList(); }
    virtual QStringList takeFileRefs(qint64 nItemId, const QString& sFileName) { return QStringList(); }
    // Puts one kept line of the item back as it was taken (the table marks itself
    // modified); false, with nothing changed, when it cannot go back (its label or its
    // target went meanwhile, the line is not the table's).
    virtual bool restoreItemRef(qint64 nItemId, const QString& sKept) { return false; }
    // The items other than nItemId that a kept line names (the other end of a link): the
    // line goes back only while they are out of the recycle bin too.
    virtual QList<qint64> keptOtherItems(qint64 nItemId, const QString& sKept) const { return {}; }
    // The kept line of a file put back under another name, naming that name.
    virtual QString renameKeptFile(const QString& sKept, const QString& sFileName) const { return sKept; }

    bool isModified() const { return m_bModified; }
    void setModified(bool bModified = true) { m_bModified = bModified; }

    // The field with every TAB, CR and LF replaced by a blank.
    static QString cleanTableField(const QString& sField);

protected:
    bool m_bModified = false;
};

// A table this build does not interpret: holds the file's text for reading and is never
// marked modified, so no commit rewrites (or loses) its file.
class _CRawLinkEntryTable : public _CLinkEntryTable
{
public:
    void readLinkEntryText(const QString& sText) override { m_sText = sText; }
    QString linkEntryText() const override { return m_sText; }
    bool isWritable() const override { return false; }

private:
    QString m_sText;
};
