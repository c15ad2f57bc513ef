// Shared helpers of the model tests: the storage library loaded by absolute path, scratch
// databases, and the lock-holding helper process.
#pragma once

#include "model/DbItem.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace model_test {
// Loads qsf5.so of the run-time folder into g_xQsfDll (once); false when it is missing.
bool loadQsf5();
// Loads a test copy of qsf5 with exports hidden ("nocommit", "noclose" or "noentryinfo") into
// g_xQsfDll; restoreQsf5 returns to the real one.
bool loadHiddenQsf5(const char* pszVariant);
void restoreQsf5();

QString qs(const std::string& s);

// The settings' defaults, the file-type lists of the source tree and index.so of the
// run-time folder in g_xIndexEngine (once per process); false when the library is missing.
bool initIndexing();

// A new database at the path, open read-write; null on failure.
std::unique_ptr<_CDbItem> createDb(const QString& sPath, const QString& sPasswd = QString());
std::unique_ptr<_CDbItem> openDb(const QString& sPath, bool bReadonly, int* pnErr = nullptr,
                                 const QString& sPasswd = QString());

// A second process holding an OFD lock on a file ("r" shared, "w" exclusive) until
// stopped; started() is true once the lock is held (or refused: see locked()).
class _CLockHolder
{
public:
    _CLockHolder(const QString& sPath, const char* pszMode);
    ~_CLockHolder();
    // "locked" or "refused" as the helper reported it.
    QString state() const { return m_sState; }

private:
    QProcess m_xProc;
    QString m_sState;
};
// Whether another process could take the lock now ("r" or "w").
bool otherProcessCanLock(const QString& sPath, const char* pszMode);
} // namespace model_test
