// The script database object: an item's document, a file's text as indexing takes it,
// document style sheets, and threads.
#include "plugins/DbItemScriptable.h"

#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "settings/AppSettings.h"

// Passes script questions about documents, style sheets and threads to the database item this
// object is bound to, and hands the answers back as strings and string lists. Each method first
// asks _boundDb() for that item, and with none bound the script gets an empty string or list
// rather than an error. The methods keep nothing between calls and do not depend on any order.
QString _CDbItemScriptable::getDefNoteFn(const QString& sQsfPath, bool bRTF) const
{
    const _CDbItem* p = _boundDb();
    return p ? p->getDefNoteFn(sQsfPath, bRTF) : QString();
}

QString _CDbItemScriptable::detectPreferredFile(const QString& sQsfPath, const QString& sExts) const
{
    const _CDbItem* p = _boundDb();
    // A path that is not in the database gives the same empty string as having no database at all.
    if (!p || !p->exists(sQsfPath))
        return QString();
    // A non-empty sExts replaces the user's auto-load list for this call and is not added to it,
    // so passing one extension leaves the configured ones out.
    return _CDbTableOps::detectPreferredFile(*p, sQsfPath,
                                             sExts.isEmpty() ? g_xOpt.m_sFileTypesContentAutoLoad : sExts);
}

QStringList _CDbItemScriptable::cssLinksForDoc(const QString& sQsfFn) const
{
    const _CDbItem* p = _boundDb();
    return p ? p->cssLinksForDoc(sQsfFn) : QStringList();
}

QString _CDbItemScriptable::cssTextForDoc(const QString& sQsfFn) const
{
    const _CDbItem* p = _boundDb();
    return p ? p->cssTextForDoc(sQsfFn) : QString();
}

QStringList _CDbItemScriptable::listThreads(bool bInclAliases) const
{
    const _CDbItem* p = _boundDb();
    return p ? _CDbTableOps::listThreads(*p, bInclAliases) : QStringList();
}

QStringList _CDbItemScriptable::listThreadsByInfoItem(const QString& sQsfPath, bool bOrphan,
                                                      bool bInclAliases) const
{
    const _CDbItem* p = _boundDb();
    return p ? _CDbTableOps::listThreadsByInfoItem(*p, sQsfPath, bOrphan, bInclAliases) : QStringList();
}

QStringList _CDbItemScriptable::listInfoItemsByThread(const QString& sNames) const
{
    const _CDbItem* p = _boundDb();
    return p ? _CDbTableOps::listInfoItemsByThread(*p, sNames) : QStringList();
}
