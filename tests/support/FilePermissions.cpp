/*
 * Makes the process obey file permission bits by dropping, from its effective Linux capability
 * set, the two capabilities that bypass read, write and search checks, for as long as a
 * TObeyFilePermissions lives; the destructor turns back on only those it dropped. CanWrite and
 * CanRead test a path by really opening it.
 */
#include "FilePermissions.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Both capability numbers are below 32, so the first data word alone holds them.
constexpr unsigned kBits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool Capabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool SetEffective(unsigned bits, bool on)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (!Capabilities(data))
        return false;
    // Turning on grants only bits that are also permitted.
    if (on)
        data[0].effective |= bits & data[0].permitted;
    else
        data[0].effective &= ~bits;
    return ::syscall(SYS_capset, &header, data) == 0;
}

bool CanOpen(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

TObeyFilePermissions::TObeyFilePermissions()
{
    __user_cap_data_struct data[2]{};
    if (!Capabilities(data))
        return;
    // Only capabilities in effect at construction are dropped and recorded in restore_, so the
    // destructor never raises one the process lacked.
    const unsigned held = data[0].effective & kBits;
    if (held == 0) {
        available_ = true;  // permission bits already count
        return;
    }
    if (SetEffective(held, false)) {
        available_ = true;
        restore_ = held;
    }
}

TObeyFilePermissions::~TObeyFilePermissions()
{
    if (restore_)
        SetEffective(restore_, true);
}

bool CanWrite(const std::string& path) { return CanOpen(path, O_WRONLY); }

bool CanRead(const std::string& path) { return CanOpen(path, O_RDONLY); }
