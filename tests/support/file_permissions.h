// File modes as a normal user meets them, also when the tests run as root:
// root's capabilities to override them (read, search and write whatever the
// mode says) are dropped, so a read-only file or folder refuses root too.
#pragma once

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace file_permissions {

inline constexpr int kOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

// While one exists, this thread's file accesses obey the modes: the
// overrides leave its effective capabilities (they stay permitted, and come
// back with its end). Nothing changes for a user who never had them.
class ModesObeyed {
public:
    ModesObeyed()
    {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &header_, saved_) != 0) {
            return;
        }
        __user_cap_data_struct dropped[2] = {saved_[0], saved_[1]};
        for (const int cap : kOverrides) {
            dropped[cap / 32].effective &= ~(1u << (cap % 32));
        }
        restore_ = ::syscall(SYS_capset, &header_, dropped) == 0;
    }
    ~ModesObeyed()
    {
        if (restore_) {
            ::syscall(SYS_capset, &header_, saved_);
        }
    }
    ModesObeyed(const ModesObeyed&) = delete;
    ModesObeyed& operator=(const ModesObeyed&) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool restore_ = false;
};

// In a child before it runs another program: the overrides are given up for
// good (out of the bounding set, so root's next program never gets them, and
// access() answers by the modes too). False when they could not be given up
// while still held.
inline bool GiveUpModeOverrides()
{
    for (const int cap : kOverrides) {
        if (::prctl(PR_CAPBSET_READ, cap) == 1 && ::prctl(PR_CAPBSET_DROP, cap) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace file_permissions
