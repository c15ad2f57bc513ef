// Export look-up of the run-time library loader and the program-wide loaders.
#include "core/QLibraryEx.h"

#include <QDebug>

#include <cerrno>
#include <dlfcn.h>

QLibraryEx g_xQsfDll(QString(), true);
QLibraryEx g_xZipDll(QString(), true);
QLibraryEx g_xGmpDll(QString(), true);

void* QLibraryEx::resolveOptional(const char* pszName) const
{
    return pszName && *pszName && isLoaded() ? dlsym(handle(), pszName) : nullptr;
}

void* QLibraryEx::resolve(const char* pszName)
{
    if (!pszName || !*pszName || !isLoaded())
        return nullptr;
    {
        const std::lock_guard<std::mutex> xLock(m_xFoundLock);
        if (m_hFound != handle()) {
            m_mFound.clear();
            m_hFound = handle();
        }
        const auto it = m_mFound.find(pszName);
        if (it != m_mFound.end() && it->second.sName == pszName)
            return it->second.pAddress;
    }
    dlerror(); // forget any earlier error so the text below is this look-up's
    void* p = dlsym(handle(), pszName);
    if (p) {
        const std::lock_guard<std::mutex> xLock(m_xFoundLock);
        if (m_hFound == handle())
            m_mFound[pszName] = _CFound{pszName, p};
        return p;
    }
    const int nErrno = errno;
    const char* pszErr = dlerror();
    qWarning().noquote()
        << QStringLiteral("Symbol not found: ") + QString::fromUtf8(pszName) + QStringLiteral("[") + path() +
               QStringLiteral("]") +
               QStringLiteral("errno=%1 %2").arg(nErrno).arg(QString::fromUtf8(pszErr ? pszErr : ""));
    return nullptr;
}

bool QLibraryEx::load()
{
    forgetFound();
    return _CLibraryLoader::load();
}

bool QLibraryEx::unload()
{
    forgetFound();
    return _CLibraryLoader::unload();
}

void QLibraryEx::forgetFound()
{
    const std::lock_guard<std::mutex> xLock(m_xFoundLock);
    m_mFound.clear();
    m_hFound = nullptr;
}
