// The user's credential store: secrets go to the desktop's Secret Service (one entry per
// service and account under the program's own schema). Where no Secret Service answers,
// they live in memory for the session only; the first secret that cannot be kept (or
// removed) there logs that once, never the secret.
#pragma once

#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>

class _CCredentialStore
{
public:
    static _CCredentialStore& instance();

    // Keeps the secret under (service, account), replacing what was there: in the Secret
    // Service, or for this session where none answers.
    void store(const QString& sService, const QString& sAccount, const QString& sSecret);
    // The secret kept under (service, account), or empty.
    QString read(const QString& sService, const QString& sAccount);
    void remove(const QString& sService, const QString& sAccount);
    // Forgets the secrets held for this session and asks the Secret Service anew at the
    // next call (tests); entries in the Secret Service stay.
    void clear();

    // Longest wait for one answer of the Secret Service; a service that does not answer in
    // time is not asked again in this session.
    static constexpr int kTimeoutMs = 3000;

private:
    enum class _EService { Unknown, Usable, Missing };

    _CCredentialStore() = default;
    // False once no Secret Service can answer in this session (m_sMissing says why).
    bool serviceReachable();
    // Marks the service unusable for the rest of the session and logs that once.
    void giveUp(const QString& sService, const QString& sReason);

    QMutex m_xLock;
    QMap<QPair<QString, QString>, QString> m_mSecrets;
    _EService m_eService = _EService::Unknown;
    QString m_sMissing;
    bool m_bWarned = false;
};
