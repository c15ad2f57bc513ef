// Test helper of the model and script tests: every link-entry table of a database as its
// file would hold it, to compare whole states of the tables.
#pragma once

#include "model/DbItem.h"

#include <QString>
#include <QStringList>

namespace tarnel_test {
// One "file name: text" per table in the table order; the item ids left out unless
// bItemIds (they name the items where they now are). The pair tables' lines sorted, since a
// pair put back comes last in its table.
inline QStringList tablesAsWritten(const _CDbItem& xDb, bool bItemIds)
{
    QStringList v;
    for (int i = 0; i < _CDbItem::TblCount; ++i) {
        if (i == _CDbItem::TblItemIds && !bItemIds)
            continue;
        QString s = xDb.linkEntryTable(i)->linkEntryText();
        if (i == _CDbItem::TblItemLinks || i == _CDbItem::TblSymLinks) {
            QStringList vLines = s.split(QStringLiteral("\r\n"));
            vLines.sort();
            s = vLines.join(QLatin1Char('|'));
        }
        v << QString::fromLatin1(_CDbItem::linkTableInfo(i).pszFileName) + QStringLiteral(": ") + s;
    }
    return v;
}
} // namespace tarnel_test
