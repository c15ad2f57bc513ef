// Titles of a database's folders read once for one listing of search hits: every row's
// location text asks for all of its item's ancestors, and the rows share most of them.
#pragma once

#include <QHash>
#include <QString>

class _CDbItem;

class _CFolderTitles
{
public:
    // xDb outlives the cache; the cache is meant for one listing, during which titles are
    // taken as they were when first asked.
    explicit _CFolderTitles(const _CDbItem& xDb) : m_xDb(xDb) {}

    // As _CDbItem::getHint(sPath): empty for an entry not found.
    QString hint(const QString& sPath);
    // Takes sHint as the title of the entry sPath, read by the caller as getHint does, unless
    // the cache has one already.
    void remember(const QString& sPath, const QString& sHint);
    // As _CDbItem::getLocationText(sPath, sSep).
    QString locationText(const QString& sPath, const QString& sSep);

private:
    struct _CTitle
    {
        bool bFound = false;
        QString sHint;
    };
    const _CTitle& titleOf(const QString& sPath);

    const _CDbItem& m_xDb;
    // Cache: docs/caches.md, folder titles of a listing.
    QHash<QString, _CTitle> m_mTitles;
};
