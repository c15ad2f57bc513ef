// Thread membership and names.
#include "model/ThreadItem.h"

#include "core/Clock.h"

namespace {
// Keeps a thread's members twice, as a list in joining order and as a set for the membership test;
// join and leave change both together and stamp the changed time in whole seconds.
qint64 nowSecs()
{
    return _CClock::now().toSecsSinceEpoch();
}
} // namespace

_CThreadItem::_CThreadItem(const QString& sName)
{
    if (!sName.isEmpty())
        m_vNames << sName;
    // One clock reading serves both times, so a new thread starts with them equal.
    m_tCreated = m_tChanged = nowSecs();
}

bool _CThreadItem::join(qint64 nItemId)
{
    if (nItemId == -1 || isMember(nItemId))
        return false;
    m_vMembers.push_back(nItemId);
    m_setMembers.insert(nItemId);
    m_tChanged = nowSecs();
    return true;
}

bool _CThreadItem::leave(qint64 nItemId)
{
    if (nItemId == -1 || !isMember(nItemId))
        return false;
    m_setMembers.erase(nItemId);
    m_vMembers.removeAll(nItemId);
    m_tChanged = nowSecs();
    return true;
}

bool _CThreadItem::hasName(const QString& sName) const
{
    for (const QString& s : m_vNames) {
        if (s.compare(sName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
