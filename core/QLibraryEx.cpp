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
    dlerror(); // forget any earlier error so the text below is this look-up's
    void* p = dlsym(handle(), pszName);
    if (p)
        return p;
    const int nErrno = errno;
    const char* pszErr = dlerror();
    qWarning().noquote()
        << QStringLiteral("Symbol not found: ") + QString::fromUtf8(pszName) + QStringLiteral("[") + path() +
               QStringLiteral("]") +
               QStringLiteral("errno=%1 %2").arg(nErrno).arg(QString::fromUtf8(pszErr ? pszErr : ""));
    return nullptr;
}
