// Credential store over the Secret Service (libsecret), with a session-only fallback.
#include "settings/CredentialStore.h"

#include <QDebug>
#include <QFileInfo>
#include <QMutexLocker>

#include <cstring>
#include <functional>
#include <type_traits>

#include <dlfcn.h>

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace {

// The Secret Service library, loaded when a secret is first asked for rather than with the
// program: most starts never ask for one, and the library with the cryptography libraries
// it needs would otherwise be mapped and relocated before main at every start. It stays
// loaded for the rest of the process.
struct _CSecretApi
{
    decltype(&secret_password_storev) pStorev = nullptr;
    decltype(&secret_password_store_finish) pStoreFinish = nullptr;
    decltype(&secret_password_lookupv) pLookupv = nullptr;
    decltype(&secret_password_lookup_finish) pLookupFinish = nullptr;
    decltype(&secret_password_free) pFree = nullptr;
    decltype(&secret_password_clearv) pClearv = nullptr;
    decltype(&secret_password_clear_finish) pClearFinish = nullptr;
    QString sMissing; // why the library is not usable, empty when it is

    bool usable() const { return sMissing.isEmpty(); }
};

const _CSecretApi& secretApi()
{
    static const _CSecretApi s_xApi = [] {
        _CSecretApi x;
        const char* const pszLib = "libsecret-1.so.0";
        void* hLib = dlopen(pszLib, RTLD_NOW | RTLD_LOCAL);
        if (!hLib) {
            x.sMissing = QStringLiteral("%1 not loaded").arg(QLatin1String(pszLib));
            return x;
        }
        bool bAll = true;
        auto fnResolve = [&](auto& pFn, const char* pszName) {
            pFn = reinterpret_cast<std::remove_reference_t<decltype(pFn)>>(dlsym(hLib, pszName));
            bAll = bAll && pFn;
        };
        fnResolve(x.pStorev, "secret_password_storev");
        fnResolve(x.pStoreFinish, "secret_password_store_finish");
        fnResolve(x.pLookupv, "secret_password_lookupv");
        fnResolve(x.pLookupFinish, "secret_password_lookup_finish");
        fnResolve(x.pFree, "secret_password_free");
        fnResolve(x.pClearv, "secret_password_clearv");
        fnResolve(x.pClearFinish, "secret_password_clear_finish");
        if (!bAll)
            x.sMissing = QStringLiteral("%1 lacks a function").arg(QLatin1String(pszLib));
        return x;
    }();
    return s_xApi;
}

// The program's own schema: one item per service and account.
const SecretSchema* credentialSchema()
{
    static const SecretSchema s_xSchema = [] {
        SecretSchema x{};
        x.name = "org.tarnel.kvx8edit.Credential";
        x.flags = SECRET_SCHEMA_NONE;
        x.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        x.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return x;
    }();
    return &s_xSchema;
}

// A session bus can be reached without starting one: GLib would otherwise launch a bus of
// its own for the X display, which holds no Secret Service.
bool sessionBusKnown()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString sRuntime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !sRuntime.isEmpty() && QFileInfo::exists(sRuntime + QStringLiteral("/bus"));
}

// The main context the store's calls run on; the program's own loop never sees them.
GMainContext* storeContext()
{
    static GMainContext* s_pContext = g_main_context_new();
    return s_pContext;
}

// One call in flight. An abandoned call keeps its block, since its callback may still come.
struct _CPending
{
    GAsyncResult* pResult = nullptr;
    GCancellable* pCancel = nullptr;
    bool bExpired = false;
};

void onReady(GObject*, GAsyncResult* pResult, gpointer pData)
{
    static_cast<_CPending*>(pData)->pResult = G_ASYNC_RESULT(g_object_ref(pResult));
}

// First expiry cancels the call, the second gives up waiting for the cancelled call.
gboolean onTimeout(gpointer pData)
{
    auto* pPending = static_cast<_CPending*>(pData);
    if (!g_cancellable_is_cancelled(pPending->pCancel)) {
        g_cancellable_cancel(pPending->pCancel);
        return G_SOURCE_CONTINUE;
    }
    pPending->bExpired = true;
    return G_SOURCE_REMOVE;
}

using _TStart = std::function<void(GCancellable*, GAsyncReadyCallback, gpointer)>;
using _TFinish = std::function<void(GAsyncResult*, GError**)>;

// Runs one asynchronous libsecret call to its end, cancelled after the time limit. False
// with the reason when it failed or did not answer.
bool runBounded(const _TStart& fnStart, const _TFinish& fnFinish, QString* psError)
{
    GMainContext* pContext = storeContext();
    g_main_context_push_thread_default(pContext);
    auto* pPending = new _CPending;
    pPending->pCancel = g_cancellable_new();
    fnStart(pPending->pCancel, onReady, pPending);
    GSource* pTimer = g_timeout_source_new(_CCredentialStore::kTimeoutMs);
    g_source_set_callback(pTimer, onTimeout, pPending, nullptr);
    g_source_attach(pTimer, pContext);
    while (!pPending->pResult && !pPending->bExpired)
        g_main_context_iteration(pContext, TRUE);
    g_source_destroy(pTimer);
    g_source_unref(pTimer);
    g_main_context_pop_thread_default(pContext);

    if (!pPending->pResult) {
        *psError = QStringLiteral("no answer within %1 ms").arg(_CCredentialStore::kTimeoutMs);
        return false;
    }
    const bool bTimedOut = g_cancellable_is_cancelled(pPending->pCancel);
    GError* pError = nullptr;
    fnFinish(pPending->pResult, &pError);
    g_object_unref(pPending->pResult);
    g_object_unref(pPending->pCancel);
    delete pPending;
    if (pError) {
        *psError = bTimedOut ? QStringLiteral("no answer within %1 ms").arg(_CCredentialStore::kTimeoutMs)
                             : QString::fromUtf8(pError->message);
        g_error_free(pError);
        return false;
    }
    return true;
}

// Attributes of one entry; the byte arrays must outlive the table.
GHashTable* attributesOf(const QByteArray& baService, const QByteArray& baAccount)
{
    GHashTable* pAttrs = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(pAttrs, const_cast<char*>("service"), const_cast<char*>(baService.constData()));
    g_hash_table_insert(pAttrs, const_cast<char*>("account"), const_cast<char*>(baAccount.constData()));
    return pAttrs;
}

} // namespace

_CCredentialStore& _CCredentialStore::instance()
{
    static _CCredentialStore s_xStore;
    return s_xStore;
}

bool _CCredentialStore::serviceReachable()
{
    if (m_eService == _EService::Unknown && !sessionBusKnown()) {
        m_eService = _EService::Missing;
        m_sMissing = QStringLiteral("no session bus");
    }
    if (m_eService == _EService::Unknown && !secretApi().usable()) {
        m_eService = _EService::Missing;
        m_sMissing = secretApi().sMissing;
    }
    return m_eService != _EService::Missing;
}

void _CCredentialStore::giveUp(const QString& sService, const QString& sReason)
{
    m_eService = _EService::Missing;
    m_sMissing = sReason;
    if (m_bWarned)
        return;
    m_bWarned = true;
    qWarning().noquote() << "No credential store available (" + sReason + "): secrets of" << sService
                         << "are kept for this session only and must be entered again after a restart.";
}

void _CCredentialStore::store(const QString& sService, const QString& sAccount, const QString& sSecret)
{
    QMutexLocker xLock(&m_xLock);
    const auto xKey = qMakePair(sService, sAccount);
    if (serviceReachable()) {
        const QByteArray baService = sService.toUtf8();
        const QByteArray baAccount = sAccount.toUtf8();
        const QByteArray baLabel =
            (QStringLiteral("Tarnel: ") + sService + QStringLiteral(" (") + sAccount + QStringLiteral(")"))
                .toUtf8();
        QByteArray baSecret = sSecret.toUtf8();
        GHashTable* pAttrs = attributesOf(baService, baAccount);
        QString sError;
        const bool bOk = runBounded(
            [&](GCancellable* pCancel, GAsyncReadyCallback fnReady, gpointer pData) {
                secretApi().pStorev(credentialSchema(), pAttrs, SECRET_COLLECTION_DEFAULT,
                                    baLabel.constData(), baSecret.constData(), pCancel, fnReady, pData);
            },
            [](GAsyncResult* pResult, GError** ppError) { secretApi().pStoreFinish(pResult, ppError); },
            &sError);
        g_hash_table_unref(pAttrs);
        std::memset(baSecret.data(), 0, size_t(baSecret.size()));
        if (bOk) {
            m_eService = _EService::Usable;
            m_mSecrets.remove(xKey);
            return;
        }
        giveUp(sService, sError);
    } else {
        giveUp(sService, m_sMissing);
    }
    m_mSecrets.insert(xKey, sSecret);
}

QString _CCredentialStore::read(const QString& sService, const QString& sAccount)
{
    QMutexLocker xLock(&m_xLock);
    const auto xKey = qMakePair(sService, sAccount);
    if (m_mSecrets.contains(xKey))
        return m_mSecrets.value(xKey);
    if (!serviceReachable())
        return QString();
    const QByteArray baService = sService.toUtf8();
    const QByteArray baAccount = sAccount.toUtf8();
    GHashTable* pAttrs = attributesOf(baService, baAccount);
    QString sSecret, sError;
    const bool bOk = runBounded(
        [&](GCancellable* pCancel, GAsyncReadyCallback fnReady, gpointer pData) {
            secretApi().pLookupv(credentialSchema(), pAttrs, pCancel, fnReady, pData);
        },
        [&](GAsyncResult* pResult, GError** ppError) {
            if (gchar* pszSecret = secretApi().pLookupFinish(pResult, ppError)) {
                sSecret = QString::fromUtf8(pszSecret);
                secretApi().pFree(pszSecret);
            }
        },
        &sError);
    g_hash_table_unref(pAttrs);
    // A failed read is not logged: nothing is lost yet, and a store that follows says why.
    if (bOk) {
        m_eService = _EService::Usable;
    } else {
        m_eService = _EService::Missing;
        m_sMissing = sError;
    }
    return sSecret;
}

void _CCredentialStore::remove(const QString& sService, const QString& sAccount)
{
    QMutexLocker xLock(&m_xLock);
    m_mSecrets.remove(qMakePair(sService, sAccount));
    if (!serviceReachable())
        return;
    const QByteArray baService = sService.toUtf8();
    const QByteArray baAccount = sAccount.toUtf8();
    GHashTable* pAttrs = attributesOf(baService, baAccount);
    QString sError;
    const bool bOk = runBounded(
        [&](GCancellable* pCancel, GAsyncReadyCallback fnReady, gpointer pData) {
            secretApi().pClearv(credentialSchema(), pAttrs, pCancel, fnReady, pData);
        },
        [](GAsyncResult* pResult, GError** ppError) { secretApi().pClearFinish(pResult, ppError); }, &sError);
    g_hash_table_unref(pAttrs);
    if (bOk)
        m_eService = _EService::Usable;
    else
        giveUp(sService, sError);
}

void _CCredentialStore::clear()
{
    QMutexLocker xLock(&m_xLock);
    m_mSecrets.clear();
    m_eService = _EService::Unknown;
    m_sMissing.clear();
    m_bWarned = false;
}
