// Session-only credential store.
#include "settings/CredentialStore.h"

#include <QDebug>

_CCredentialStore& _CCredentialStore::instance()
{
    static _CCredentialStore s_xStore;
    return s_xStore;
}

void _CCredentialStore::store(const QString& sService, const QString& sAccount, const QString& sSecret)
{
    if (!m_bWarned) {
        qWarning() << "No credential store available: secrets are kept for this session only and must be "
                      "entered again"
                   << "after a restart; service:" << sService;
        m_bWarned = true;
    }
    m_mSecrets.insert(qMakePair(sService, sAccount), sSecret);
}

QString _CCredentialStore::read(const QString& sService, const QString& sAccount) const
{
    return m_mSecrets.value(qMakePair(sService, sAccount));
}

void _CCredentialStore::remove(const QString& sService, const QString& sAccount)
{
    m_mSecrets.remove(qMakePair(sService, sAccount));
}

void _CCredentialStore::clear()
{
    m_mSecrets.clear();
    m_bWarned = false;
}
