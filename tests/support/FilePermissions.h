#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace test {

// While it lives, the calling thread is held to the files' permissions even when it runs as
// the superuser: the two capabilities that pass them by (overriding them, and reading and
// searching any folder) leave its effective set, and come back at the end. A user other than
// the superuser is held to them anyway. Held() is false when the thread's capabilities could
// not be read or changed (the test then cannot make a permission fail).
class FilePermissionsHold {
public:
    FilePermissionsHold() {
        if (::syscall(SYS_capget, &mHeader, mSaved) != 0) {
            return;
        }
        __user_cap_data_struct held[2] = {mSaved[0], mSaved[1]};
        held[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        mHeld = ::syscall(SYS_capset, &mHeader, held) == 0;
    }
    ~FilePermissionsHold() {
        if (mHeld) {
            ::syscall(SYS_capset, &mHeader, mSaved);
        }
    }
    FilePermissionsHold(const FilePermissionsHold&) = delete;
    FilePermissionsHold& operator=(const FilePermissionsHold&) = delete;

    bool Held() const { return mHeld; }

private:
    __user_cap_header_struct mHeader{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct mSaved[2] = {};
    bool mHeld = false;
};

} // namespace test
