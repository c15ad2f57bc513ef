// One bookmark: a named jump to an info item's file and an optional anchor in it.
#pragma once

#include <QString>
#include <QtGlobal>

class _CBookmarkItem
{
public:
    // Reads one line: id, item id, file name, anchor, name, split at TAB; a missing field
    // is empty, a missing or non-numeric number is 0.
    void unserialize(const QString& sLine);
    // The five fields joined by TAB, numbers in decimal.
    [[nodiscard]] QString serialize() const;
    // Exchanges all five fields with x.
    void swap(_CBookmarkItem& x);

    qint64 m_nID = -1; // stored bookmarks have 300 and up
    QString m_sName;
    qint64 m_nItemId = -1;
    QString m_sFileName;
    QString m_sAnchor;
};
