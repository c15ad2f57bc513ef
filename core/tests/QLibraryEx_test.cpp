// The run-time loader against the real qsf5.so: suffix retries in their order, look-up
// on every call, the warning for a missing export, absolute paths only.
#include "core/QLibraryEx.h"

#include "core/DeferCppObjDeletionList.h"
#include "core/tests/CoreTestUtil.h"
#include "storage/qsf5.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <dlfcn.h>

using core_test::qs;

namespace {

// Must stay above kQsf, which is built from it: constants in one source file are initialized in
// the order they are written.
const QString kRunDir = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR");
// Has no .so on purpose, so that a loader given this path has to find the suffix itself.
const QString kQsf = kRunDir + QStringLiteral("/qsf5");

// The file the loaded library came from, found through one of its exports.
QString fileOfExport(QLibraryEx& xLib, const char* pszName)
{
    // dladdr tells which file an address was mapped from. It is needed because path() returns the
    // path as given, without the suffix that worked. An empty result means the export or its file
    // was not found.
    Dl_info xInfo{};
    void* p = xLib.resolve(pszName);
    if (!p || !dladdr(p, &xInfo) || !xInfo.dli_fname)
        return QString();
    return QString::fromUtf8(xInfo.dli_fname);
}

bool isOpenInProcess(const QString& sPath)
{
    // RTLD_NOLOAD gives a handle only if the library is already open and does not load it, so
    // asking does not change the answer.
    void* h = dlopen(sPath.toUtf8().constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (!h)
        return false;
    // The successful dlopen above added a reference. Without this call the library would stay open
    // and later checks would be true for the wrong reason.
    dlclose(h);
    return true;
}

TEST(QLibraryEx, OpensRealLibraryFromPathWithoutSuffix)
{
    ASSERT_TRUE(QFileInfo(kQsf + QStringLiteral(".so")).isFile());
    QLibraryEx xLib(kQsf, true);
    ASSERT_TRUE(xLib.isLoaded());
    EXPECT_EQ(xLib.path(), kQsf);
    EXPECT_EQ(QFileInfo(fileOfExport(xLib, "destroy_stream")).canonicalFilePath(),
              QFileInfo(kQsf + QStringLiteral(".so")).canonicalFilePath());
    // decltype takes the signature from the header without using the function, so the test need
    // not be linked with the library.
    auto fnCreate = xLib.resolveAs<decltype(&create_stream_memory_buffer)>("create_stream_memory_buffer");
    auto fnDestroy = xLib.resolveAs<decltype(&destroy_stream)>("destroy_stream");
    ASSERT_TRUE(fnCreate && fnDestroy);
    qsf5_stream* p = fnCreate(nullptr, -1);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(fnDestroy(p));
}

// Copies of the library under several suffixes show which attempt opened it.
TEST(QLibraryEx, SuffixRetryOrder)
{
    // Declared before the loaders, so it is destroyed after them and the copies outlast their use.
    tarnel_test::TempDir xDir;
    const QString sSo = kQsf + QStringLiteral(".so");
    const QString sBase = qs(xDir.file("lib"));
    ASSERT_TRUE(QFile::copy(sSo, sBase + QStringLiteral(".so")));
    ASSERT_TRUE(QFile::copy(sSo, sBase + QStringLiteral(".bundle")));
    ASSERT_TRUE(QFile::copy(sSo, sBase + QStringLiteral(".dylib")));
    {
        // With all three copies present .dylib wins. The winner is then removed and a new loader
        // tries again, which gives the order .dylib, .bundle, .so.
        QLibraryEx xLib(sBase, true);
        ASSERT_TRUE(xLib.isLoaded());
        EXPECT_TRUE(fileOfExport(xLib, "stream_read").endsWith(QStringLiteral("lib.dylib")));
    }
    ASSERT_TRUE(QFile::remove(sBase + QStringLiteral(".dylib")));
    {
        QLibraryEx xLib(sBase, true);
        ASSERT_TRUE(xLib.isLoaded());
        EXPECT_TRUE(fileOfExport(xLib, "stream_read").endsWith(QStringLiteral("lib.bundle")));
    }
    ASSERT_TRUE(QFile::remove(sBase + QStringLiteral(".bundle")));
    {
        QLibraryEx xLib(sBase, true);
        ASSERT_TRUE(xLib.isLoaded());
        EXPECT_TRUE(fileOfExport(xLib, "stream_read").endsWith(QStringLiteral("lib.so")));
    }
    // a path that already ends in a library suffix (any case) is tried alone
    ASSERT_TRUE(QFile::copy(sSo, sBase + QStringLiteral(".DYLIB.so")));
    // No file lib.DYLIB exists, but lib.DYLIB.so does. It would open if suffixes were still added,
    // so the failure shows that they are not.
    QLibraryEx xSuffixed(sBase + QStringLiteral(".DYLIB"), true);
    EXPECT_FALSE(xSuffixed.isLoaded());
    // a file that is no library fails every attempt
    ASSERT_TRUE(tarnel_test::writeFileBytes(xDir.file("junk.so"), "not a library"));
    EXPECT_FALSE(QLibraryEx(qs(xDir.file("junk")), true).isLoaded());
}

TEST(QLibraryEx, MissingExportWarnsOncePerCall)
{
    QLibraryEx xLib(kQsf, true);
    ASSERT_TRUE(xLib.isLoaded());
    // Starts after the library is loaded, so it holds only what the look-ups write.
    tarnel_test::LogCapture xLog;
    EXPECT_EQ(xLib.resolve("no_such_export"), nullptr);
    EXPECT_EQ(xLib.resolve("no_such_export"), nullptr);
    const QStringList vWarn = xLog.texts(QtWarningMsg);
    // ASSERT, not EXPECT: the lines below read the first entry and must not run on an empty list.
    ASSERT_EQ(vWarn.size(), 2);
    const QString sStart =
        QStringLiteral("Symbol not found: no_such_export[") + kQsf + QStringLiteral("]errno=");
    EXPECT_TRUE(vWarn.at(0).startsWith(sStart)) << vWarn.at(0).toStdString();
    EXPECT_TRUE(vWarn.at(0).contains(QStringLiteral("no_such_export"), Qt::CaseSensitive));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\]errno=\\d+ .*undefined symbol: no_such_export"))
                    .match(vWarn.at(0))
                    .hasMatch())
        << vWarn.at(0).toStdString();

    // An empty or null name, or a loader with no library, gives null without a warning. Only a
    // real look-up that fails is logged.
    xLog.clear();
    EXPECT_EQ(xLib.resolve(""), nullptr);
    EXPECT_EQ(xLib.resolve(nullptr), nullptr);
    QLibraryEx xEmpty;
    EXPECT_EQ(xEmpty.resolve("stream_read"), nullptr);
    EXPECT_TRUE(xLog.lines().isEmpty());
}

TEST(QLibraryEx, ResolvesOnEveryCallThroughTheInvokerInterface)
{
    QLibraryEx xLib(kQsf, true);
    _CProcInvoker& xInvoker = xLib;
    void* p1 = xInvoker.resolve("stream_get_size");
    ASSERT_NE(p1, nullptr);
    // The address in p1 is dead from here on and is not used again; only new look-ups are compared
    // with null.
    ASSERT_TRUE(xLib.unload());
    EXPECT_EQ(xInvoker.resolve("stream_get_size"), nullptr); // nothing cached
    ASSERT_TRUE(xLib.load());
    EXPECT_NE(xInvoker.resolve("stream_get_size"), nullptr);
}

TEST(QLibraryEx, EmptyPathsTrimmingAndUnload)
{
    QLibraryEx xLib(QStringLiteral("  ") + kQsf + QStringLiteral(" \t"), true);
    ASSERT_TRUE(xLib.isLoaded());
    EXPECT_EQ(xLib.path(), kQsf);
    EXPECT_TRUE(xLib.load()); // reloads the same path
    // An empty path still closes the current library and clears the stored path. The false result
    // says that nothing is loaded afterwards.
    EXPECT_FALSE(xLib.setLibrary(QString(), true));
    EXPECT_FALSE(xLib.isLoaded());
    EXPECT_TRUE(xLib.path().isEmpty());
    EXPECT_FALSE(xLib.load()); // empty path: reports the current state
    EXPECT_FALSE(xLib.unload());
    EXPECT_TRUE(xLib.setLibrary(kQsf, true));
    // One unload is enough to close it, and the second returns false because nothing is loaded any
    // more.
    EXPECT_TRUE(xLib.unload());
    EXPECT_FALSE(xLib.unload());
}

// The program's own libraries are never looked up through the system's search path.
TEST(QLibraryEx, RefusesBareAndRelativeNames)
{
    // Each refused name logs one warning, hence three: a bare name, one that the system's search
    // would find, and one relative to the current folder.
    tarnel_test::LogCapture xLog;
    EXPECT_FALSE(QLibraryEx(QStringLiteral("qsf5"), true).isLoaded());
    EXPECT_FALSE(QLibraryEx(QStringLiteral("libz.so.1"), true).isLoaded()); // present on the system
    EXPECT_FALSE(QLibraryEx(QStringLiteral("./qsf5"), true).isLoaded());
    EXPECT_EQ(xLog.texts(QtWarningMsg).size(), 3);
}

TEST(QLibraryEx, AutoUnloadDecidesWhetherDestructionCloses)
{
    tarnel_test::TempDir xDir;
    // Two separate files are needed because dlopen counts references per file. With one shared
    // file, the loader that does not close would keep it open for the other as well.
    const QString sOn = qs(xDir.file("on.so")), sOff = qs(xDir.file("off.so"));
    ASSERT_TRUE(QFile::copy(kQsf + QStringLiteral(".so"), sOn));
    ASSERT_TRUE(QFile::copy(kQsf + QStringLiteral(".so"), sOff));
    {
        QLibraryEx xOn(sOn, true);
        QLibraryEx xOff(sOff, false);
        ASSERT_TRUE(xOn.isLoaded() && xOff.isLoaded());
    }
    EXPECT_FALSE(isOpenInProcess(sOn));
    // The library of xOff stays open after its loader is gone, and nothing in this test closes it.
    EXPECT_TRUE(isOpenInProcess(sOff));
}

TEST(QLibraryEx, GlobalLoadersStartEmptyAndListsOwnLoaders)
{
    // Only the zip and gmp loaders are expected to be empty. g_xQsfDll is checked for its unload
    // flag alone.
    EXPECT_FALSE(g_xZipDll.isLoaded());
    EXPECT_FALSE(g_xGmpDll.isLoaded());
    EXPECT_TRUE(g_xZipDll.autoUnload() && g_xGmpDll.autoUnload() && g_xQsfDll.autoUnload());

    tarnel_test::TempDir xDir;
    const QString sCopy = qs(xDir.file("listed.so"));
    ASSERT_TRUE(QFile::copy(kQsf + QStringLiteral(".so"), sCopy));
    {
        // The list deletes its loaders when it goes out of scope, and that closes the library. A
        // null entry is allowed in it.
        _CDeferCppObjDeletionList<QLibraryEx> vLoaders;
        vLoaders.push_back(new QLibraryEx(sCopy, true));
        vLoaders.push_back(nullptr);
        // Checked while the list still lives; otherwise a library that was never opened would also
        // pass the check after the block.
        ASSERT_TRUE(isOpenInProcess(sCopy));
    }
    EXPECT_FALSE(isOpenInProcess(sCopy));
}

} // namespace
