// Opening and closing run-time libraries with dlopen.
#include "core/LibraryLoader.h"

#include <QDebug>
#include <QDir>
#include <QRegularExpression>

#include <dlfcn.h>

// Opens a library by absolute path and holds its dlopen handle, one at a time. Loading closes the
// library already held before it opens the stored path, so a failed load leaves the loader empty,
// not on the previous library.
_CLibraryLoader::_CLibraryLoader(const QString& sPath, bool bAutoUnload)
    : m_bAutoUnload(bAutoUnload), m_sPath(sPath.trimmed())
{
    _CLibraryLoader::load();
}

_CLibraryLoader::~_CLibraryLoader()
{
    if (m_bAutoUnload && isLoaded())
        _CLibraryLoader::unload();
}

bool _CLibraryLoader::setLibrary(const QString& sPath, bool bAutoUnload)
{
    unload();
    m_sPath = sPath.trimmed();
    m_bAutoUnload = bAutoUnload;
    return load();
}

bool _CLibraryLoader::load()
{
    if (m_sPath.isEmpty())
        return isLoaded();
    if (isLoaded())
        unload();
    if (!QDir::isAbsolutePath(m_sPath)) {
        qWarning() << "Refused to load a library by a relative path:" << m_sPath;
        return false;
    }
    const QByteArray xPath = m_sPath.toUtf8();
    void* h = dlopen(xPath.constData(), RTLD_LAZY);
    static const QRegularExpression s_reExt(
        QStringLiteral("^(.+)\\.(%1)$").arg(QStringLiteral("dylib|bundle|so")),
        QRegularExpression::CaseInsensitiveOption);
    // A path that has one of the endings gets no second try: "/p/x.so" is opened once, while
    // "/p/x" goes on to "/p/x.dylib".
    if (!h && !s_reExt.match(m_sPath).hasMatch()) {
        for (const char* pszExt : {".dylib", ".bundle", ".so"}) {
            h = dlopen((xPath + pszExt).constData(), RTLD_LAZY);
            if (h)
                break;
        }
    }
    m_hLib = h ? h : m_hNull;
    return isLoaded();
}

bool _CLibraryLoader::unload()
{
    if (!isLoaded())
        return false;
    const bool bOk = dlclose(m_hLib) == 0;
    // The handle is dropped even when dlclose reports a failure, so it is not closed a second
    // time.
    m_hLib = m_hNull;
    return bOk;
}
