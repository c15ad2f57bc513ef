// One thread: the names (main name first, then aliases), its times and its member items in
// joining order.
#pragma once

#include <QSet>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <set>

class _CThreadItem
{
public:
    // A thread named sName (no name when empty), created and changed now, no members.
    explicit _CThreadItem(const QString& sName = QString());

    // False for -1 or a member; else appends the id and sets the changed time to now.
    bool join(qint64 nItemId);
    // False for -1 or a non-member; else removes the id and sets the changed time to now.
    bool leave(qint64 nItemId);
    bool isMember(qint64 nItemId) const { return m_setMembers.count(nItemId) > 0; }
    // True when one of the names equals sName without regard to letter case.
    bool hasName(const QString& sName) const;

    QStringList m_vNames;
    qint64 m_tCreated = 0; // seconds since 1970-01-01 UTC
    qint64 m_tChanged = 0;
    QVector<qint64> m_vMembers;
    std::set<qint64> m_setMembers;
};
