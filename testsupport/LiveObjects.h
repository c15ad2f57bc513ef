// Counts the QObjects alive in the process, through the object hooks QtCore offers to
// tools (the table below is QtCore's own, version 1 of its layout). While a counter lives,
// every QObject made or destroyed changes its count; objects older than it do not count.
#pragma once

#include <QObject>
#include <QtGlobal>

#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <set>

extern quintptr Q_CORE_EXPORT qtHookData[];

namespace tarnel_test {

class LiveObjects
{
public:
    LiveObjects()
    {
        s_nLive = 0;
        s_vMade.clear();
        m_pOldAdd = qtHookData[kAddQObject];
        m_pOldRemove = qtHookData[kRemoveQObject];
        s_pOldAdd = reinterpret_cast<Hook>(m_pOldAdd);
        s_pOldRemove = reinterpret_cast<Hook>(m_pOldRemove);
        qtHookData[kAddQObject] = reinterpret_cast<quintptr>(&added);
        qtHookData[kRemoveQObject] = reinterpret_cast<quintptr>(&removed);
    }
    ~LiveObjects()
    {
        qtHookData[kAddQObject] = m_pOldAdd;
        qtHookData[kRemoveQObject] = m_pOldRemove;
    }
    LiveObjects(const LiveObjects&) = delete;
    LiveObjects& operator=(const LiveObjects&) = delete;

    // Objects made since the counter started less those destroyed since.
    long long count() const { return s_nLive; }
    // The class names of the objects made since the counter started that are still alive,
    // with their numbers ("QTimer x3, QAction x1").
    QString survivors() const
    {
        QMap<QString, int> m;
        {
            std::lock_guard<std::mutex> xLock(s_xMutex);
            for (QObject* p : s_vMade)
                ++m[QString::fromLatin1(p->metaObject()->className())];
        }
        QStringList v;
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            v << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
        return v.join(QStringLiteral(", "));
    }

private:
    using Hook = void (*)(QObject*);
    enum { kAddQObject = 3, kRemoveQObject = 4 };
    static void added(QObject* p)
    {
        ++s_nLive;
        {
            std::lock_guard<std::mutex> xLock(s_xMutex);
            s_vMade.insert(p);
        }
        if (s_pOldAdd)
            s_pOldAdd(p);
    }
    static void removed(QObject* p)
    {
        --s_nLive;
        {
            std::lock_guard<std::mutex> xLock(s_xMutex);
            s_vMade.erase(p);
        }
        if (s_pOldRemove)
            s_pOldRemove(p);
    }
    static inline std::atomic<long long> s_nLive{0};
    static inline std::mutex s_xMutex;
    static inline std::set<QObject*> s_vMade;
    static inline Hook s_pOldAdd = nullptr;
    static inline Hook s_pOldRemove = nullptr;
    quintptr m_pOldAdd = 0;
    quintptr m_pOldRemove = 0;
};

} // namespace tarnel_test
