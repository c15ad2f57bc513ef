// The container handle of a database and its release.
#include "model/QsfDb.h"

#include "model/DbLayout.h"
#include "model/QsfCall_p.h"

#include <QDebug>

// Forwards questions about one owned or borrowed container handle to the storage library. Each
// call looks its export up afresh and goes through only when export and handle are both there;
// otherwise a fixed fallback comes back.
_CQsfDb::~_CQsfDb()
{
    _CQsfDb::close();
}

bool _CQsfDb::close()
{
    if (!m_hStg || !m_bOwnsHandle)
        return false;
    auto fn = QSF_FN(close_storage);
    if (fn && fn(m_hStg)) {
        // With the handle null, a second close, such as the destructor's after an explicit one,
        // stops at the first test.
        m_hStg = nullptr;
        return true;
    }
    qCritical() << "Failed to close the storage;"
                << "hStg=" << static_cast<const void*>(m_hStg);
    return false;
}

bool _CQsfDb::isReadonly() const
{
    return m_bReadonlyLock || reportsReadonly();
}

bool _CQsfDb::reportsReadonly() const
{
    auto fn = QSF_FN(get_readonly);
    return fn && m_hStg && fn(m_hStg);
}

bool _CQsfDb::reportsDirty() const
{
    auto fn = QSF_FN(get_dirty);
    return fn && m_hStg && fn(m_hStg);
}

quint32 _CQsfDb::defaultAuthDigest() const
{
    auto fn = QSF_FN(get_default_auth_digest);
    return (fn && m_hStg) ? fn(m_hStg) : 0;
}

int _CQsfDb::defaultEncryptAlgorithm() const
{
    auto fn = QSF_FN(get_default_encrypt_algorithm);
    return (fn && m_hStg) ? fn(m_hStg) : -1;
}

int _CQsfDb::defaultCompressLevel() const
{
    auto fn = QSF_FN(get_default_compress_level);
    // The byte 0xFF becomes -1 here, not 255, which is also the fallback's answer.
    return (fn && m_hStg) ? int(static_cast<qint8>(fn(m_hStg))) : -1;
}

bool _CQsfDb::setDefaultCompression(int nMethod, int nLevel)
{
    auto fn = QSF_FN(set_default_compression);
    return fn && m_hStg && fn(m_hStg, nMethod, nLevel);
}

bool _CQsfDb::func_callbackDetectChild(const char*, const char*, int64_t nAttr, void* pUser)
{
    auto* p = static_cast<_CDetectChild*>(pUser);
    if (!p)
        return false;
    // True asks for the next entry, so a folder holding only uncounted trashed entries ends with
    // bFound still false.
    if ((quint64(nAttr) & _CDbLayout::nTrashedBit) && !p->bCountTrashed)
        return true;
    p->bFound = true;
    return false;
}
