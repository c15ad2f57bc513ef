// Stored form of the folder-tree descriptor.
#include "storage/FtDescriptor.h"

namespace kestrow_qsf5 {

// Sized from the class constant because m_vStatInfo is declared, and so initialised, before
// m_nStatCount, which holds no value yet here.
_CFtDescriptor::_CFtDescriptor() : m_vStatInfo(size_t(_CFolderEntry::kStatCount), 0)
{
    m_xPackOpt.nCompressMethod = _CQsfPackOpt::methodDeflate;
    m_xPackOpt.nCompressLevel = 9;
}

bool _CFtDescriptor::saveToStream(_CStream& stream) const
{
    try {
        stream << int8_t(1) << m_xPackOpt << m_nAuthDigest << m_xRoot << m_vStatInfo;
        return true;
    } catch (...) {
        return false;
    }
}

bool _CFtDescriptor::loadFromStream(_CStream& stream)
{
    try {
        int8_t nVersion = 0;
        stream >> nVersion;
        if (nVersion != 1)
            throw _CExceptionBadStreamVersion("Bad version number in _CFtDescriptor");
        stream >> m_xPackOpt >> m_nAuthDigest;
        // Read into a local first: a record that throws halfway leaves m_xRoot as it was.
        _CEntry xRoot;
        stream >> xRoot;
        m_xRoot = xRoot;
        m_vStatInfo.clear();
        stream >> m_vStatInfo;
        // A shorter list is padded with zeros up to m_nStatCount; a longer one keeps its extra
        // counters.
        if (m_vStatInfo.size() < size_t(m_nStatCount))
            m_vStatInfo.resize(size_t(m_nStatCount), 0);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace kestrow_qsf5
