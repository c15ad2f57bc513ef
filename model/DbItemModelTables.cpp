// The tables of a database that the model tables' classes interpret (labels, calendar,
// saved searches, bookmarks, text styles, style references, threads).
#include "model/DbItem.h"

#include "model/DbTableOps.h"

// The model tables hand out their classes; a slot they do not interpret is kept as a raw
// table: read for inspection, never written, so its file survives every commit unchanged.
std::unique_ptr<_CLinkEntryTable> _CDbItem::_makeModelTable(int nTable)
{
    switch (nTable) {
    case TblItemIds:
    case TblItemLinks:
    case TblSymLinks:
    case TblDbRefs:
    case TblRelaPaths:
        return nullptr; // members of the database object
    default:
        if (std::unique_ptr<_CLinkEntryTable> p = _CDbTableOps::makeModelTable(nTable))
            return p;
        return std::make_unique<_CRawLinkEntryTable>();
    }
}
