// A container in a memory stream for the tests that build damaged trees and headers in
// code (the engine's, and the model and program tests' damaged files): made new, or opened
// from the bytes of an earlier one.
#pragma once

#include "storage/FolderTree.h"
#include "storage/Storage.h"
#include "storage/StructStroage.h"
#include "testsupport/ContainerBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace container_test {

struct MemContainer
{
    kestrow_qsf5::_CMemFile xStream;
    kestrow_qsf5::_CStructStroage xStg;
    int iOpen = -999;
    MemContainer() { iOpen = xStg.open(&xStream, false, 0, nullptr, nullptr); }
    explicit MemContainer(const std::string& sBytes)
    {
        EXPECT_EQ(xStream.write(sBytes.data(), int(sBytes.size())), int(sBytes.size()));
        EXPECT_TRUE(xStream.setPosition(0));
        iOpen = xStg.open(&xStream, false, 0, nullptr, nullptr);
    }
    kestrow_qsf5::_CFolderTree& tree() { return *xStg.tree(); }
    long long put(const std::string& sPath, const std::string& s)
    {
        kestrow_qsf5::_CMemFile xView(s.data(), (long long)s.size());
        return tree().streamIn(sPath, &xView, -1);
    }
    std::string get(const std::string& sPath)
    {
        kestrow_qsf5::_CMemFile x;
        return tree().streamOut(sPath, &x) < 0 ? "<failed>" : bytesOf(x);
    }
    std::string bytes() const { return bytesOf(xStream); }
};

// Incompressible contents, different for each seed.
inline std::string noise(size_t n, unsigned nSeed)
{
    std::string s(n, '\0');
    unsigned x = nSeed * 2654435761u + 1u;
    for (char& c : s) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 16);
    }
    return s;
}

// Stores pFolder's table as a chain of the container (as a commit would) and returns
// its record.
inline kestrow_qsf5::_CEntry storeTable(MemContainer& c, kestrow_qsf5::_CFolderEntry* pFolder)
{
    using namespace kestrow_qsf5;
    _CMemFile xMem;
    EXPECT_TRUE(pFolder->_saveToStream(xMem));
    EXPECT_TRUE(xMem.setPosition(0));
    const _CQsfPackOpt2 xOpt{c.tree().descriptor().m_xPackOpt, c.tree().key(),
                             c.tree().descriptor().m_nAuthDigest};
    const long long n = xMem.getSize();
    EXPECT_EQ(pFolder->_streamIn(c.xStg.storage(), &xMem, n, false, "\\DIR", xOpt), n);
    _CEntry x;
    x.assignRecord(*pFolder);
    return x;
}

} // namespace container_test
