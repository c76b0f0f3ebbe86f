#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

/**
    Makes the calling thread respect file permissions for as long as it lives,
    even when the tests run as root (whose override would write into a
    write-protected file or folder as if it were not). Does nothing for other
    users, who respect them anyway.
*/
struct WithoutFileOverride
{
    WithoutFileOverride()
    {
        if (::geteuid() != 0 || ::syscall (SYS_capget, &header, previous) != 0)
            return;

        __user_cap_data_struct lowered[2] = { previous[0], previous[1] };
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        active = ::syscall (SYS_capset, &header, lowered) == 0;
    }

    ~WithoutFileOverride()
    {
        if (active)
            ::syscall (SYS_capset, &header, previous);
    }

    WithoutFileOverride (const WithoutFileOverride&) = delete;
    WithoutFileOverride& operator= (const WithoutFileOverride&) = delete;

    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct previous[2] {};
    bool active = false;
};
