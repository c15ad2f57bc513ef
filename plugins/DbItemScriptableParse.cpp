// The script database object: a note's or attachment's text as the full-text index takes it.
#include "plugins/DbItemScriptable.h"

#include "model/DbItem.h"

QString _CDbItemScriptable::parseFile(const QString& sQsfPath, const QString& sQsfName, bool bEntryInfo) const
{
    const _CDbItem* p = _boundDb();
    return p ? p->parseQsfEntry(sQsfPath, sQsfName, bEntryInfo) : QString();
}
