// A small file system of the test's own at a folder, which can then be made read-only: the
// calling thread moves into a mount namespace of its own while the object lives, so nothing
// outside the test sees the mount. Needs the right to mount (root in the build container);
// ok() tells whether it was granted.
#pragma once

#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace tarnel_test {

class ReadonlyMount
{
public:
    // sFolder must exist; it is covered by an empty writable file system until readonly().
    explicit ReadonlyMount(const std::string& sFolder) : m_sFolder(sFolder)
    {
        m_nOldNs = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
        if (m_nOldNs < 0 || ::unshare(CLONE_NEWNS) != 0)
            return;
        m_bMoved = true;
        m_bOk = ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                ::mount("tarnel-test", sFolder.c_str(), "tmpfs", 0, "size=64m") == 0;
        m_bMounted = m_bOk;
    }
    ~ReadonlyMount()
    {
        if (m_bMounted)
            (void)::umount2(m_sFolder.c_str(), MNT_DETACH);
        if (m_bMoved)
            (void)::setns(m_nOldNs, CLONE_NEWNS);
        if (m_nOldNs >= 0)
            ::close(m_nOldNs);
    }
    ReadonlyMount(const ReadonlyMount&) = delete;
    ReadonlyMount& operator=(const ReadonlyMount&) = delete;

    bool ok() const { return m_bOk; }
    // Remounts the file system read-only: every open for writing fails with EROFS.
    bool readonly()
    {
        return m_bOk && ::mount(nullptr, m_sFolder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    std::string m_sFolder;
    int m_nOldNs = -1;
    bool m_bMoved = false;
    bool m_bMounted = false;
    bool m_bOk = false;
};

} // namespace tarnel_test
