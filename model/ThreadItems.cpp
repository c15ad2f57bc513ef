// Thread table: name resolution through the alias map, adding threads, aliases and members,
// and the table reader and writer.
#include "model/ThreadItems.h"

#include "core/StrUtils.h"

#include <QDebug>
#include <QTextCodec>
#include <QRegularExpression>

#include <algorithm>

// Holds threads in a map by upper-cased main name, with a second map leading from upper-cased
// aliases to main names. A lookup normalises the name, follows at most one alias and then searches
// the thread map, so restoring and reading fill both maps. Membership changes go through the
// thread items, which keep their list and set in step. The text form has one line per thread with
// its names, two times and member ids, and the aliases are rebuilt from the names on reading.
QString normaliseThreadName(const QString& sName)
{
    static const QRegularExpression reBlanks(QStringLiteral("[\\r\\n\\t\\s]+"));
    QString s = sName.trimmed();
    s.replace(reBlanks, QStringLiteral(" "));
    return s;
}

QString _CThreadItems::resolveName(const QString& sName) const
{
    const QString s = normaliseThreadName(sName);
    // One step only: the value found is not looked up again, so an alias has to lead straight to a
    // main name.
    auto it = m_mAliases.constFind(s.toUpper());
    return it != m_mAliases.constEnd() ? it.value() : s;
}

_CThreadItem* _CThreadItems::itemOf(const QString& sName)
{
    return const_cast<_CThreadItem*>(static_cast<const _CThreadItems*>(this)->itemOf(sName));
}

const _CThreadItem* _CThreadItems::itemOf(const QString& sName) const
{
    if (sName.isEmpty())
        return nullptr;
    // Upper-cased like the map's keys, which makes the lookup ignore letter case.
    auto it = m_mThreads.constFind(resolveName(sName).toUpper());
    return it != m_mThreads.constEnd() ? &it.value() : nullptr;
}

bool _CThreadItems::addThread(const QString& sName, qint64 nItemId)
{
    if (sName.isEmpty())
        return false;
    const QString n = normaliseThreadName(sName);
    // n is the cleaned name asked for, m the main name behind it (the same text when n is no
    // alias) and k the map key of m.
    const QString m = resolveName(n);
    const QString k = m.toUpper();

    auto it = m_mThreads.find(k);
    if (it == m_mThreads.end()) {
        _CThreadItem xThread(m);
        // With -1 the thread starts without members, and serialize leaves it out as long as it has
        // none.
        if (nItemId != -1)
            xThread.join(nItemId);
        qDebug() << "New thread/item added:" << xThread.m_vNames.join(QLatin1Char(',')) << "nID=" << nItemId;
        m_mThreads.insert(k, xThread);
    } else {
        _CThreadItem& xThread = it.value();
        if (!xThread.hasName(sName)) {
            if (!m.isEmpty() && !xThread.m_vNames.contains(m))
                xThread.m_vNames << m;
            qDebug() << "Alias added to thread:" << sName;
        }
        if (nItemId != -1) {
            // join refuses an id that is already a member, so a repeated call leaves the member
            // list and the changed time as they are, though the table is still marked modified
            // below.
            xThread.join(nItemId);
            qDebug() << "Item added to thread:" << xThread.m_vNames.join(QLatin1Char(','))
                     << "nID=" << nItemId;
        }
    }
    if (n != m)
        m_mAliases.insert(n.toUpper(), m);
    m_bModified = true;
    return true;
}

int _CThreadItems::leaveAll(qint64 nItemId)
{
    int n = 0;
    for (auto it = m_mThreads.begin(); it != m_mThreads.end(); ++it) {
        if (it.value().leave(nItemId))
            ++n;
    }
    return n;
}

QStringList _CThreadItems::takeItemRefs(qint64 nItemId)
{
    QStringList v;
    // The places are read before the item leaves, since indexOf finds it only while it is a
    // member. Item 7 among the members 5,7,9 of a thread with the names A and B is kept as "1 TAB
    // A,B".
    for (auto it = m_mThreads.cbegin(); it != m_mThreads.cend(); ++it)
        if (it.value().isMember(nItemId))
            v << QString::number(it.value().m_vMembers.indexOf(nItemId)) + QLatin1Char('\t') +
                     it.value().m_vNames.join(QLatin1Char(','));
    if (leaveAll(nItemId) > 0)
        setModified();
    return v;
}

bool _CThreadItems::restoreItemRef(qint64 nItemId, const QString& sKept)
{
    const int iTab = sKept.indexOf(QLatin1Char('\t'));
    bool bOk = false;
    // iTab > 0 rules out both a missing TAB (-1) and an empty place (0); bOk then stays false and
    // the line is refused below.
    const int nPos = iTab > 0 ? sKept.left(iTab).toInt(&bOk) : -1;
    const QStringList vNames = sKept.mid(iTab + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (!bOk || nItemId == -1 || vNames.isEmpty())
        return false;
    // The kept main name is resolved through the aliases, so the thread is also found when that
    // name is an alias by now.
    _CThreadItem* p = itemOf(vNames.first());
    if (!p) {
        const QString sMain = normaliseThreadName(vNames.first());
        if (sMain.isEmpty())
            return false;
        // p points at the thread held by the map, not at a copy, so the aliases and the member
        // added below land in the table.
        p = &m_mThreads.insert(sMain.toUpper(), _CThreadItem(sMain)).value();
        for (int i = 1; i < vNames.size(); ++i) {
            const QString sAlias = normaliseThreadName(vNames.at(i));
            // An alias that meanwhile leads to another thread stays with that thread. The same
            // test skips repeats and the main name itself, as both already resolve to the new
            // thread.
            if (!sAlias.isEmpty() && !itemOf(sAlias)) {
                p->m_vNames << sAlias;
                m_mAliases.insert(sAlias.toUpper(), sMain);
            }
        }
    }
    // join appends the id and also updates the set and the changed time; the id is then moved to
    // its old place. With members 5,9, item 7 and place 1 the list becomes 5,9,7, then 5,9, then
    // 5,7,9. A place beyond the end is cut to the list's size.
    if (p->join(nItemId)) {
        p->m_vMembers.removeLast();
        p->m_vMembers.insert(qBound(0, nPos, p->m_vMembers.size()), nItemId);
    }
    setModified();
    return true;
}

void _CThreadItems::unserialize(const QString& sText)
{
    const QString sAll = sText.trimmed();
    if (sAll.isEmpty())
        return;
    static const QRegularExpression reBlanks(QStringLiteral("[\\s]+"));
    const QStringList vLines = sAll.split(QStringLiteral("\r\n"));
    for (const QString& sLine : vLines) {
        if (sLine.trimmed().isEmpty())
            continue;
        const QStringList vFields = sLine.split(QLatin1Char('\t'));
        // Fields missing at the end of a short line read as empty, so a line without a member
        // field is dropped by the check on vMembers.
        auto field = [&vFields](int n) { return n < vFields.size() ? vFields.at(n) : QString(); };

        const QStringList vNames = normaliseThreadName(field(0)).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (vNames.isEmpty()) {
            qWarning() << "Invalid thread entry:" << _CStrUtils::ellipsis(sLine, 256);
            continue;
        }
        QString sMembers = field(3);
        sMembers.remove(reBlanks);
        const QStringList vMembers = sMembers.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (vMembers.isEmpty()) {
            qWarning() << "No info items joined into thread:" << vNames.join(QLatin1Char(',')) << "[Dropped]";
            continue;
        }

        const QString m = vNames.first().trimmed();
        const QString k = m.toUpper();
        _CThreadItem xThread;
        // A second line for the same main name is merged into the first: the times already held
        // stay, the line's own times are ignored, and ids not yet present are added.
        auto itOld = m_mThreads.constFind(k);
        if (itOld != m_mThreads.constEnd()) {
            xThread = itOld.value();
            qWarning() << "Duplicate thread entry:" << _CStrUtils::ellipsis(sLine, 256);
        } else {
            const qint64 tCreated = field(1).toUInt();
            const qint64 tChanged = field(2).toUInt();
            // A missing, unreadable or zero time gives 0 here and leaves the current time set by
            // the constructor.
            if (tCreated)
                xThread.m_tCreated = tCreated;
            if (tChanged)
                xThread.m_tChanged = tChanged;
        }
        xThread.m_vNames << vNames;

        for (const QString& sId : vMembers) {
            const qint64 nId = sId.toInt();
            if (nId == -1) {
                qWarning() << "Invalid info item in thread:" << vNames.join(QLatin1Char(','))
                           << "nID=" << nId;
            } else if (xThread.isMember(nId)) {
                qWarning() << "Duplicate info item in thread:" << vNames.join(QLatin1Char(','))
                           << "nID=" << nId;
            } else {
                // Filled directly and not through join, which would set the changed time to now
                // and lose the one just read.
                xThread.m_vMembers.push_back(nId);
                xThread.m_setMembers.insert(nId);
            }
        }

        // Reached when a new thread's ids were all -1. Both map inserts come later, so such a line
        // leaves neither a thread nor an alias behind.
        if (xThread.m_vMembers.isEmpty()) {
            qCritical() << "Invalid thread data:" << _CStrUtils::ellipsis(sText, 256);
            continue;
        }
        for (int i = 1; i < vNames.size(); ++i)
            m_mAliases.insert(vNames.at(i).toUpper(), m);
        m_mThreads.insert(k, xThread);
    }
}

QString _CThreadItems::serialize() const
{
    QStringList vLines;
    const QChar cTab = QLatin1Char('\t');
    for (auto it = m_mThreads.constBegin(); it != m_mThreads.constEnd(); ++it) {
        const _CThreadItem& x = it.value();
        if (it.key().isEmpty() || x.m_vMembers.isEmpty())
            continue;
        QStringList vIds;
        for (qint64 nId : x.m_vMembers)
            vIds << QString::number(nId);
        // A thread with the names A and B, the times 100 and 200 and the members 5 and 7 gives
        // "A,B TAB 100 TAB 200 TAB 5,7", the field order unserialize expects.
        vLines << x.m_vNames.join(QLatin1Char(',')) + cTab +
                      QString::number(static_cast<quint64>(x.m_tCreated)) + cTab +
                      QString::number(static_cast<quint64>(x.m_tChanged)) + cTab +
                      vIds.join(QLatin1Char(','));
    }
    return vLines.join(QStringLiteral("\r\n"));
}

QStringList _CThreadItems::collectTagNames(const QString& sText)
{
    static const QRegularExpression reTag(QStringLiteral("\\[\\[([^\\[\\]]+)\\]\\]"));
    static const QRegularExpression reSep(QStringLiteral("[,;]"));
    static const QRegularExpression reBlanks(QStringLiteral("\\s+"));
    QStringList vNames;
    // The switch carries over from tag to tag: "[[a;-;b]] [[c,+,d]]" gives a and d.
    bool bOn = true;
    auto it = reTag.globalMatch(sText);
    while (it.hasNext()) {
        const QStringList vParts = it.next().captured(1).trimmed().split(reSep, Qt::SkipEmptyParts);
        // Repeats are compared exactly, so "A" and "a" are both collected; updateMemberships later
        // matches them to the same thread.
        for (const QString& sRaw : vParts) {
            QString s = sRaw.trimmed();
            s.replace(reBlanks, QStringLiteral(" "));
            if (s == QLatin1String("-"))
                bOn = false;
            else if (s == QLatin1String("+"))
                bOn = true;
            else if (!s.isEmpty() && bOn && !vNames.contains(s))
                vNames << s;
        }
    }
    if (vNames.isEmpty())
        qDebug() << "No threads detected.";
    else
        qDebug() << "Threads detected:" << vNames.join(QLatin1Char(','));
    return vNames;
}

int _CThreadItems::updateMemberships(qint64 nItemId, const QStringList& vNames)
{
    if (nItemId == -1)
        return 0;
    int nChanges = 0;
    // Existing threads are settled first, each by whether it is named and whether it has the item;
    // a thread where both agree is left alone and keeps its changed time.
    for (auto it = m_mThreads.begin(); it != m_mThreads.end(); ++it) {
        _CThreadItem& xThread = it.value();
        const bool bNamed = std::any_of(vNames.cbegin(), vNames.cend(),
                                        [&xThread](const QString& s) { return xThread.hasName(s); });
        const bool bMember = xThread.isMember(nItemId);
        if (bNamed && !bMember) {
            xThread.join(nItemId);
            qDebug() << "Item inserted to thread:" << xThread.m_vNames.join(QLatin1Char(','))
                     << "nID=" << nItemId;
            ++nChanges;
        } else if (!bNamed && bMember) {
            // A thread that loses its last member stays in the map with its names and aliases, but
            // serialize writes no line for it.
            xThread.leave(nItemId);
            qDebug() << "Item removed from thread:" << xThread.m_vNames.join(QLatin1Char(','))
                     << "nID=" << nItemId;
            ++nChanges;
        }
    }
    // addThread joins the item itself. A second spelling of a new name finds the thread just made,
    // so it is neither added nor counted again.
    for (const QString& sName : vNames) {
        if (!itemOf(sName) && addThread(sName, nItemId))
            ++nChanges;
    }
    // join and leave change just the thread item, so the table's flag has to be set here.
    if (nChanges > 0)
        m_bModified = true;
    return nChanges;
}

void _CThreadItems::sortThreadNames(QStringList& v)
{
    QTextCodec* pCodec = QTextCodec::codecForLocale();
    auto local = [pCodec](const QString& s) {
        return pCodec ? pCodec->fromUnicode(s.toLower()) : s.toLower().toLocal8Bit();
    };
    // Compares bytes, so letters outside ASCII follow the encoding and not an alphabet. Texts that
    // differ only in case compare equal and keep their order through the stable sort.
    std::stable_sort(v.begin(), v.end(), [&local](const QString& a, const QString& b) {
        return qstrcmp(local(a), local(b)) < 0;
    });
}

QStringList _CThreadItems::listThreads(bool bWithAliases) const
{
    QStringList v;
    for (auto it = m_mThreads.constBegin(); it != m_mThreads.constEnd(); ++it) {
        if (it.key().isEmpty())
            continue;
        if (!bWithAliases) {
            v << it.key();
        } else {
            const QString s = it.value().m_vNames.join(QLatin1Char(','));
            if (!s.isEmpty())
                v << s;
        }
    }
    sortThreadNames(v);
    return v;
}

QStringList _CThreadItems::listThreadsOf(qint64 nItemId, bool bInclSingle, bool bWithAliases) const
{
    QStringList v;
    if (nItemId == -1)
        return v;
    for (auto it = m_mThreads.constBegin(); it != m_mThreads.constEnd(); ++it) {
        const _CThreadItem& x = it.value();
        // A thread with this item as its only member connects it to nothing else, hence the
        // separate switch.
        if (!x.isMember(nItemId) || (x.m_vMembers.size() <= 1 && !bInclSingle))
            continue;
        // The key is the main name in upper case: a thread with the names Alpha and B is listed as
        // "ALPHA", or as "Alpha,B" with aliases.
        const QString s = bWithAliases ? x.m_vNames.join(QLatin1Char(',')) : it.key();
        if (!s.isEmpty())
            v << s;
    }
    sortThreadNames(v);
    v.removeDuplicates();
    return v;
}

QVector<qint64> _CThreadItems::membersOf(const QString& sNames) const
{
    QVector<qint64> v;
    const QStringList vParts = sNames.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // itemOf normalises each part, so blanks after a comma do no harm; unknown names add nothing,
    // and two names of one thread give its members twice.
    for (const QString& s : vParts) {
        if (const _CThreadItem* p = itemOf(s))
            v += p->m_vMembers;
    }
    return v;
}
