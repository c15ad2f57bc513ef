// Stand-in for the platform's credential store, which this system does not have: secrets
// live in memory for the session only. Storing one logs (once) that it cannot be kept,
// never the secret itself.
#pragma once

#include <QMap>
#include <QPair>
#include <QString>

class _CCredentialStore
{
public:
    static _CCredentialStore& instance();

    // Keeps the secret under (service, account) for this session.
    void store(const QString& sService, const QString& sAccount, const QString& sSecret);
    // The secret kept under (service, account), or empty.
    QString read(const QString& sService, const QString& sAccount) const;
    void remove(const QString& sService, const QString& sAccount);
    // Forgets every secret (tests, and the end of a session).
    void clear();

private:
    _CCredentialStore() = default;

    QMap<QPair<QString, QString>, QString> m_mSecrets;
    bool m_bWarned = false;
};
