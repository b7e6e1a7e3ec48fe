#pragma once
// For tests of what a file's permissions refuse: the superuser reads and writes every file whatever
// its permissions, so such a test holds the permissions to this thread while it checks them.
//
//   const win::testing::PermissionsApplyToThisThread permissions;
//   EXPECT_EQ(ReadTheFile(unreadable), "refused");
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>

namespace win::testing {

// While this lives, the thread that made it (and every thread it starts meanwhile) reads, writes
// and searches as the permissions say: it drops its capabilities to override them, and takes them
// back when it goes. Nothing changes for a user who never had them.
class PermissionsApplyToThisThread {
public:
    PermissionsApplyToThisThread() {
        if (::syscall(SYS_capget, &m_header, m_saved.data()) != 0)
            return;
        auto dropped = m_saved;
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            dropped[0].effective &= ~(1u << capability); // both below 32: in the first word
        m_dropped = ::syscall(SYS_capset, &m_header, dropped.data()) == 0;
    }
    ~PermissionsApplyToThisThread() {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_saved.data()); // capset applies to the calling thread only
    }
    PermissionsApplyToThisThread(const PermissionsApplyToThisThread&) = delete;
    PermissionsApplyToThisThread& operator=(const PermissionsApplyToThisThread&) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> m_saved{};
    bool m_dropped = false;
};

} // namespace win::testing
