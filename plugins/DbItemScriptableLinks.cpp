// The script database object: item ids, item links, symbolic links and calendar entries.
#include "plugins/DbItemScriptable.h"

#include "model/DbItem.h"
#include "widgets/CalendarItem.h"

#include <QList>

namespace {
// The local date of a script Date; invalid for any other value.
QDate dateOf(const QJSValue& v)
{
    // A script Date is a moment in time, so it is moved to local time before the day is taken:
    // 23:00 UTC on 1 May is 2 May for a user at UTC+2. A string such as "2024-05-01" is not a Date
    // and gives an invalid QDate.
    return v.isDate() ? v.toDateTime().toLocalTime().date() : QDate();
}
} // namespace

// With bAdd the item may be given an id if it has none, which is why the method is not const;
// without it the table is only read. No database gives -1.
int _CDbItemScriptable::getItemIDByPath(const QString& sQsfPath, bool bAdd)
{
    _CDbItem* p = _boundDb();
    if (!p)
        return -1;
    return int(bAdd ? p->idOfQsfPathEnsure(sQsfPath) : p->idOfQsfPathReadonly(sQsfPath));
}

QString _CDbItemScriptable::getPathByItemID(double nItemID) const
{
    const _CDbItem* p = _boundDb();
    // Script numbers are doubles, so the id is converted to a whole number and any fraction is
    // dropped: 12.9 looks up item 12.
    return p ? p->itemIds().pathOf(qint64(nItemID)) : QString();
}

QString _CDbItemScriptable::listItemIDs() const
{
    const _CDbItem* p = _boundDb();
    return p ? p->itemIds().serialize() : QString();
}

bool _CDbItemScriptable::makeItemLink(const QString& sQsfPath1, const QString& sQsfPath2)
{
    _CDbItem* p = _boundDb();
    return p && p->makeItemLink(sQsfPath1, sQsfPath2);
}

int _CDbItemScriptable::removeItemLink(const QString& sQsfPath1, const QString& sQsfPath2)
{
    _CDbItem* p = _boundDb();
    return p ? p->removeItemLink(sQsfPath1, sQsfPath2) : -1;
}

QStringList _CDbItemScriptable::listRelated(const QString& sQsfPath, bool bItemIDs, bool bRecursive) const
{
    const _CDbItem* p = _boundDb();
    QStringList vOut;
    if (!p)
        return vOut;
    // The type of the list passed selects the overload of selectItemLinks(): a list of qint64
    // collects ids, a QStringList collects paths. Ids are turned into decimal strings so that the
    // script gets the same kind of list either way.
    if (bItemIDs) {
        QList<qint64> vIds;
        p->selectItemLinks(sQsfPath, vIds, bRecursive);
        for (qint64 n : vIds)
            vOut << QString::number(n);
    } else {
        p->selectItemLinks(sQsfPath, vOut, bRecursive);
    }
    return vOut;
}

// A second script name for listRelated(); both give the same list.
QStringList _CDbItemScriptable::listItemLinks(const QString& sQsfPath, bool bItemIDs, bool bRecursive) const
{
    return listRelated(sQsfPath, bItemIDs, bRecursive);
}

bool _CDbItemScriptable::makeSymLink(const QString& sQsfPath1, const QString& sQsfPath2)
{
    _CDbItem* p = _boundDb();
    return p && p->makeSymLink(sQsfPath1, sQsfPath2);
}

int _CDbItemScriptable::removeSymLink(const QString& sQsfPath1, const QString& sQsfPath2)
{
    _CDbItem* p = _boundDb();
    return p ? p->removeSymLink(sQsfPath1, sQsfPath2) : -1;
}

QString _CDbItemScriptable::getSymLinkDestination(const QString& sQsfPath, bool bRecursive) const
{
    const _CDbItem* p = _boundDb();
    return p ? p->seekDstPath(sQsfPath, bRecursive) : QString();
}

// A second script name for getSymLinkDestination(), with the same meaning of bRecursive.
QString _CDbItemScriptable::getSymLinkTarget(const QString& sQsfPath, bool bRecursive) const
{
    return getSymLinkDestination(sQsfPath, bRecursive);
}

QString _CDbItemScriptable::getCalendarAttr(const QString& sQsfPath) const
{
    const _CDbItem* p = _boundDb();
    _CCalendarItem x;
    // The entry x is read only after the lookup has filled it, so an item without a calendar entry
    // gives an empty string and not the text of a blank entry.
    return (p && p->selectCalendarByInfoItem(sQsfPath, x)) ? x.displayText() : QString();
}

bool _CDbItemScriptable::linkCalendar(const QString& sQsfPath, const QJSValue& tStart, const QJSValue& tEnd,
                                      int iRepeat, int iReminder)
{
    _CDbItem* p = _boundDb();
    // Any argument that is not a script Date, such as an omitted tEnd, goes on as an invalid QDate
    // and is not replaced by today.
    return p && p->linkWithCalendar(sQsfPath, dateOf(tStart), dateOf(tEnd), iRepeat, iReminder);
}
