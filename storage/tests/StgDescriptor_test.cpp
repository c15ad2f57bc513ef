// The container header: its exact byte image, the refusals on load, and the app-data bound.
#include "storage/StgDescriptor.h"
#include "testsupport/ContainerBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace kestrow_qsf5;
using namespace container_test;

namespace {

// The image of a header with the given parameters and app data, built by hand.
std::string image(const std::vector<long long>& vParams, const std::string& sAppData = "", int nVersion = 1,
                  const std::string& sMagic = "\\QSF")
{
    std::string s = sMagic + std::string(4, '\0') + char(nVersion) + le(~0ull, 8) + le(0, 4);
    s += le(vParams.size(), 8);
    for (long long n : vParams)
        s += le(static_cast<unsigned long long>(n), 8);
    if (!sAppData.empty())
        s += le(sAppData.size(), 2) + sAppData;
    s.resize(std::max<size_t>(s.size(), 512), '\0');
    return s;
}

const std::vector<long long> kDefaults{512, 512, 512, 31, 0, 0, 0, 0, 64};

bool load(_CStgDescriptor& d, const std::string& sImage)
{
    _CMemFile view(sImage.data(), static_cast<long long>(sImage.size()));
    _CLimitedReadStream limited(&view, 512);
    return d.loadFromStream(limited);
}

} // namespace

TEST(StgDescriptor, NewHeaderSavesToTheExactImage)
{
    _CStgDescriptor d;
    _CMemFile out;
    ASSERT_TRUE(d.saveToStream(out));
    EXPECT_EQ(bytesOf(out), image(kDefaults));
    // The fixed part with nine parameters ends at 101.
    EXPECT_EQ(bytesOf(out).substr(93, 8), le(64, 8));
    EXPECT_EQ(bytesOf(out).substr(101), std::string(411, '\0'));
}

TEST(StgDescriptor, LoadRefusesDamagedHeaders)
{
    std::vector<long long> vShortList{512, 512};
    std::vector<long long> vLowStart{512, 511, 512, 31};
    std::vector<long long> vEndBelowStart{512, 1024, 600, 31};
    std::vector<long long> vBadSize{1024, 512, 512, 31};
    std::string sNegativeTable = image(kDefaults);
    sNegativeTable.replace(17, 4, le(0xFFFFFFF0u, 4));
    std::string sHugeCount = image(kDefaults);
    sHugeCount.replace(21, 8, le(0x2000000000000000ull, 8));
    const struct
    {
        const char* pszName;
        std::string sImage;
    } aCases[] = {
        {"bad magic", image(kDefaults, "", 1, "\\QSG")},
        {"bad version", image(kDefaults, "", 2)},
        {"two parameters", image(vShortList)},
        {"data start below 512", image(vLowStart)},
        {"data end below data start", image(vEndBelowStart)},
        {"header size not 512", image(vBadSize)},
        {"negative table length", sNegativeTable},
        {"parameter count beyond the header", sHugeCount},
        {"short header", image(kDefaults).substr(0, 60)},
    };
    for (const auto& c : aCases) {
        _CStgDescriptor d;
        EXPECT_FALSE(load(d, c.sImage)) << c.pszName;
    }
}

// A version above 1 is a later format, told apart from damage; a version below, a bad magic
// or a damaged header after a good version are not. Nothing past the version byte counts
// for a later format (its layout may differ), so even a header that is short after it is
// told as later.
TEST(StgDescriptor, ALaterVersionIsToldApartFromDamage)
{
    const struct
    {
        const char* pszName;
        std::string sImage;
        bool bNewer;
    } aCases[] = {
        {"version 2", image(kDefaults, "", 2), true},
        {"version 255", image(kDefaults, "", 255), true},
        {"version 2, short after it", image(kDefaults, "", 2).substr(0, 9), true},
        {"version 0", image(kDefaults, "", 0), false},
        {"bad magic with version 2", image(kDefaults, "", 2, "\\QSG"), false},
        {"version 1, damaged", image({512, 512}), false},
    };
    for (const auto& c : aCases) {
        _CStgDescriptor d;
        _CMemFile view(c.sImage.data(), static_cast<long long>(c.sImage.size()));
        _CLimitedReadStream limited(&view, 512);
        bool bNewer = !c.bNewer;
        EXPECT_FALSE(d.loadFromStream(limited, &bNewer)) << c.pszName;
        EXPECT_EQ(bNewer, c.bNewer) << c.pszName;
    }
}

TEST(StgDescriptor, LoadAcceptsOddButValidHeaders)
{
    // Only the low 16 bits of the header size are compared.
    std::vector<long long> vWideSize = kDefaults;
    vWideSize[0] = 512 + 65536 * 3;
    _CStgDescriptor d;
    EXPECT_TRUE(load(d, image(vWideSize)));

    // Three parameters are padded to nine; more than nine are kept and written back.
    _CStgDescriptor d3;
    ASSERT_TRUE(load(d3, image({512, 512, 2048})));
    EXPECT_EQ(d3.m_vParams, std::vector<int64_t>({512, 512, 2048, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(d3.getTagSize(), 0);

    std::vector<long long> vTen = kDefaults;
    vTen.push_back(77);
    _CStgDescriptor d10;
    ASSERT_TRUE(load(d10, image(vTen, "abc")));
    EXPECT_EQ(d10.m_vParams.size(), 10u);
    _CMemFile out;
    ASSERT_TRUE(d10.saveToStream(out));
    EXPECT_EQ(bytesOf(out), image(vTen, "abc"));

    // A zero or negative app-data length loads as no app data.
    for (unsigned nLen : {0u, 0x8001u}) {
        std::string s = image(kDefaults);
        s.replace(101, 2, le(nLen, 2));
        _CStgDescriptor dl;
        ASSERT_TRUE(load(dl, s)) << nLen;
        EXPECT_TRUE(dl.m_vAppData.empty()) << nLen;
    }
}

TEST(StgDescriptor, AppDataBoundIs398Bytes)
{
    _CStgDescriptor d;
    d.setParam(_CStgDescriptor::paramFlags, 31 & ~_CStgDescriptor::flagPackAppData);
    const std::vector<uint8_t> v398(398, 'x');
    const std::vector<uint8_t> v399(399, 'y');
    ASSERT_EQ(d.setAppData(v398), 398);
    EXPECT_EQ(d.setAppData(v399), -1);
    EXPECT_EQ(d.m_vAppData, v398) << "a refused store keeps the old app data";

    _CMemFile out;
    ASSERT_TRUE(d.saveToStream(out));
    ASSERT_EQ(out.getStoredLength(), 512);
    _CStgDescriptor back;
    ASSERT_TRUE(load(back, bytesOf(out)));
    std::vector<uint8_t> vRead;
    EXPECT_EQ(back.getAppData(vRead), 398);
    EXPECT_EQ(vRead, v398);

    // Saving enforces the same bound.
    d.m_vAppData = v399;
    _CMemFile refused;
    EXPECT_FALSE(d.saveToStream(refused));

    EXPECT_EQ(d.setAppData({}), 0);
    EXPECT_TRUE(d.m_vAppData.empty());
}

TEST(StgDescriptor, PackedAppDataIsBoundedAfterDeflate)
{
    _CStgDescriptor d; // flag bit 3 is set by default
    std::vector<uint8_t> vLarge(4000);
    for (size_t i = 0; i < vLarge.size(); ++i)
        vLarge[i] = uint8_t(i % 7);
    const int nStored = d.setAppData(vLarge);
    ASSERT_GT(nStored, 0);
    EXPECT_LT(nStored, 399);
    std::vector<uint8_t> vBack;
    EXPECT_EQ(d.getAppData(vBack), 4000);
    EXPECT_EQ(vBack, vLarge);

    // Incompressible data deflates to more than the bound.
    std::vector<uint8_t> vNoise(1000);
    uint32_t n = 12345;
    for (uint8_t& c : vNoise)
        c = uint8_t((n = n * 1103515245u + 12345u) >> 24);
    EXPECT_EQ(d.setAppData(vNoise), -1);

    // Stored bytes that are not a zlib stream cannot be unpacked.
    d.m_vAppData = {1, 2, 3, 4};
    EXPECT_EQ(d.getAppData(vBack), -1);
}

TEST(StgDescriptor, OversizedParameterListIsNotWrittenPastTheHeader)
{
    // Eleven parameters leave less room than the documented bound promises.
    _CStgDescriptor d;
    d.setParam(_CStgDescriptor::paramFlags, 31 & ~_CStgDescriptor::flagPackAppData);
    d.m_vParams.push_back(0);
    d.m_vParams.push_back(0);
    EXPECT_EQ(d.setAppData(std::vector<uint8_t>(398, 'z')), -1);
    EXPECT_EQ(d.setAppData(std::vector<uint8_t>(393, 'z')), 393);
    d.m_vAppData.assign(398, 'z');
    _CMemFile out;
    EXPECT_FALSE(d.saveToStream(out));
    EXPECT_EQ(out.getStoredLength(), 0) << "nothing is written";
}
