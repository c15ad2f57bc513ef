// One row of a storage folder listing.
#pragma once

#include <QString>
#include <QtGlobal>

struct _CQsfEntryEx
{
    quint8 nType = 0;  // 0 file, 1 folder
    QString sName;     // decoded as the database's paths are
    QString sHint;     // a file's comment, a folder's item title
    quint64 nAttr = 0; // attribute word; bit value 4 = trashed

    bool isTrashed() const { return (nAttr & 4) != 0; }
};
