// The script database object's parseFile while the program has no full-text index binding,
// which owns the text extraction: the entry's information text is given, the file's text
// is not (nothing can be extracted without the indexer's parsers).
#include "plugins/DbItemScriptable.h"

#include "core/LocalFile.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"

#include <QDebug>

QString _CDbItemScriptable::parseFile(const QString& sQsfPath, const QString& sQsfName, bool bEntryInfo) const
{
    const _CDbItem* p = _boundDb();
    if (!p || !p->isFolder(sQsfPath))
        return QString();
    if (!sQsfName.isEmpty())
        qWarning().noquote() << "parseFile: no text extraction available;" << sQsfPath << sQsfName;
    if (!bEntryInfo)
        return QString();
    if (sQsfName.isEmpty())
        return p->getHint(sQsfPath);
    if (isDefNoteFn(sQsfName, true))
        return QString();
    const QString sHint = p->getHint(_CLocalFile::concatenate(sQsfPath, sQsfName));
    return sHint.isEmpty() ? sQsfName : sQsfName + QLatin1Char('\n') + sHint;
}
