// Screen-lock passcode digest, the network proxy built from the settings, and the
// lookup of a recent-database record.
#include "settings/AppSettings.h"

#include "core/LocalFile.h"

#include <algorithm>

#include "core/DigestAlgorithms.h"

#include <QBuffer>
#include <QNetworkProxy>

// Turns a passcode into the text that is stored and compared. Both setting and verifying go
// through here, so a change to the encoding or the algorithm stops digests already stored from
// matching.
QString _CAppSettings::passcodeDigest(const QString& sPasscode)
{
    if (sPasscode.isEmpty())
        return QString();
    QByteArray xBytes = sPasscode.toUtf8();
    const int iZero = xBytes.indexOf('\0');
    if (iZero >= 0)
        xBytes.truncate(iZero);
    QBuffer xBuf(&xBytes);
    if (!xBuf.open(QIODevice::ReadOnly))
        return QString();
    // The storage library computes it; empty when that library is not loaded.
    return _CDigestAlgorithms::_digest(xBuf, QStringLiteral("SHA1"));
}

// An empty passcode removes the lock and counts as success. False means that no digest could be
// computed, and the previous digest is then still in place.
bool _CAppSettings::setScreenLockPasscode(const QString& sPasscode)
{
    if (sPasscode.isEmpty()) {
        m_sAppUIPasscodeToUnlock.clear();
        return true;
    }
    const QString sDigest = passcodeDigest(sPasscode);
    // Storing an empty digest would look the same as having no passcode, so a failure must leave
    // before the assignment.
    if (sDigest.isEmpty())
        return false;
    m_sAppUIPasscodeToUnlock = sDigest;
    return true;
}

bool _CAppSettings::verifyScreenLockPasscode(const QString& sPasscode) const
{
    return passcodeDigest(sPasscode) == m_sAppUIPasscodeToUnlock;
}

// Type names are matched exactly, in lower case; an empty or unknown type gives NoProxy.
QNetworkProxy _CAppSettings::networkProxy() const
{
    const QString& sType = m_sAppNetworkProxyType;
    QNetworkProxy::ProxyType eType = QNetworkProxy::NoProxy;
    if (sType == QLatin1String("socks5"))
        eType = QNetworkProxy::Socks5Proxy;
    else if (sType == QLatin1String("http"))
        eType = QNetworkProxy::HttpProxy;
    else if (sType == QLatin1String("default"))
        eType = QNetworkProxy::DefaultProxy;
    // Only these two types use the host, port and login settings; the others are described by
    // their type alone.
    if (eType == QNetworkProxy::Socks5Proxy || eType == QNetworkProxy::HttpProxy)
        return QNetworkProxy(eType, m_sAppNetworkProxyHostname, static_cast<quint16>(m_nAppNetworkProxyPort),
                             m_sAppNetworkProxyUsername, m_sAppNetworkProxyPasswd);
    return QNetworkProxy(eType);
}

// Copies the first record whose path compares equal; when none does, xEntry is left untouched and
// the result is false.
bool _CAppSettings::getRecentDbInfo(const QString& sDbPath, _CMruDbEntry& xEntry) const
{
    for (const _CMruDbEntry& x : m_vMRUDBs) {
        if (x == sDbPath) {
            xEntry = x;
            return true;
        }
    }
    return false;
}

// Moves or adds a database to the front of the recent list. Older records of the same path are
// removed first, so B recorded into A, B, C gives B, A, C. The entry passed in must not be an
// element of that list, because sDb refers into it while the list is being changed.
void _CAppSettings::recordRecentDb(const _CMruDbEntry& xEntry)
{
    const QString& sDb = xEntry.m_sDbFilePath;
    m_vMRUDBs.erase(
        std::remove_if(m_vMRUDBs.begin(), m_vMRUDBs.end(), [&](const _CMruDbEntry& x) { return x == sDb; }),
        m_vMRUDBs.end());
    m_vMRUDBs.prepend(xEntry);
    // This second list holds paths only and keeps the order of first recording; an equivalent path
    // is not added twice.
    if (std::none_of(m_vMRUDBsRecorded.cbegin(), m_vMRUDBsRecorded.cend(),
                     [&](const QString& s) { return _CLocalFile::isEquivalent(s, sDb); }))
        m_vMRUDBsRecorded << sDb;
}
