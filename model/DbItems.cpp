// The open-database list and its file identity.
#include "model/DbItems.h"

#include "model/DbItem.h"

#include <QDir>
#include <QFileInfo>

_CDbItems g_vDbItems;

_CDbItems::~_CDbItems()
{
    clear();
}

void _CDbItems::clear()
{
    for (int i = 0; i < m_vItems.size(); ++i) {
        delete m_vItems[i];
        m_vItems[i] = nullptr;
    }
    m_vItems.clear();
}

QString _CDbItems::identityOf(const QString& sPath)
{
    if (sPath.isEmpty())
        return QString();
    const QFileInfo x(sPath);
    const QString sCanonical = x.canonicalFilePath();
    return sCanonical.isEmpty() ? QDir::cleanPath(x.absoluteFilePath()) : sCanonical;
}

int _CDbItems::indexOf(const QString& sPath) const
{
    if (sPath.isEmpty())
        return -1;
    // The last entry of the same identity, looked for from the end. A path spelt as the
    // entry's own is that identity without asking the file system: the results list asks
    // for the database of each row it fills, and the identity of a path is a walk through
    // its folders with a system call for each.
    QString sKey;
    for (int i = m_vItems.size() - 1; i >= 0; --i) {
        if (!m_vItems[i])
            continue;
        const QString& sItemPath = m_vItems[i]->dbFilePath();
        if (sItemPath == sPath)
            return i;
        if (sKey.isEmpty())
            sKey = identityOf(sPath);
        if (identityOf(sItemPath) == sKey)
            return i;
    }
    return -1;
}

_CDbItem* _CDbItems::open(const QString& sPath, bool bReadonly, qint64 nOffset, const QString& sPasswd,
                          int& nErr)
{
    // The list is asked before the file is touched: a second descriptor on an open
    // database would conflict with its own lock.
    const int i = indexOf(sPath);
    if (i >= 0 && m_vItems[i]) {
        _CDbItem* p = m_vItems[i];
        if (!bReadonly && p->isReadonly()) {
            nErr = -5;
            return nullptr;
        }
        if (!p->matchesPassword(sPasswd)) {
            nErr = -20;
            return nullptr;
        }
        return p;
    }
    auto* p = new _CDbItem();
    if (!p->open(sPath, bReadonly, nOffset, sPasswd, nErr)) {
        delete p;
        return nullptr;
    }
    m_vItems.append(p);
    return p;
}

_CDbItem* _CDbItems::create(const QString& sPath, const QString& sPasswd, bool bUtf8, int& nErr)
{
    if (indexOf(sPath) >= 0)
        return nullptr;
    auto* p = new _CDbItem();
    if (!p->create(sPath, 0, sPasswd, bUtf8, nErr)) {
        delete p;
        return nullptr;
    }
    m_vItems.append(p);
    return p;
}

bool _CDbItems::take(_CDbItem* pDb)
{
    const int i = m_vItems.indexOf(pDb);
    if (!pDb || i < 0)
        return false;
    m_vItems.remove(i);
    return true;
}

bool _CDbItems::remove(_CDbItem* pDb)
{
    if (!take(pDb))
        return false;
    delete pDb;
    return true;
}
