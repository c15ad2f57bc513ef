// Drops the capabilities that pass file permission checks from the calling thread's
// effective set while it lives: a test process run as root then meets file and folder
// permissions as a user does.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tarnel_test {

class NoPermissionOverride
{
public:
    NoPermissionOverride()
    {
        m_bOk = ::syscall(SYS_capget, &m_xHead, m_aOld) == 0;
        __user_cap_data_struct aNew[2] = {m_aOld[0], m_aOld[1]};
        aNew[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        m_bOk = m_bOk && ::syscall(SYS_capset, &m_xHead, aNew) == 0;
    }
    ~NoPermissionOverride() { (void)::syscall(SYS_capset, &m_xHead, m_aOld); }
    NoPermissionOverride(const NoPermissionOverride&) = delete;
    NoPermissionOverride& operator=(const NoPermissionOverride&) = delete;
    bool ok() const { return m_bOk; }

private:
    __user_cap_header_struct m_xHead{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_aOld[2] = {};
    bool m_bOk = false;
};

} // namespace tarnel_test
