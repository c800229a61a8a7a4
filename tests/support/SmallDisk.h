#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test {

// A small file system of its own (tmpfs of `bytes`) mounted over a folder for the test's
// lifetime, so that a disk can be filled up for real. Mounting needs the right to mount (the
// superuser, as CI runs): Mounted() is false otherwise, and Error() says why.
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& folder, long bytes) : mFolder(folder) {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0) {
            mMounted = true;
        } else {
            mError = std::strerror(errno);
        }
    }
    ~SmallDisk() {
        if (mMounted) {
            ::umount2(mFolder.c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mMounted; }
    const std::string& Error() const { return mError; }

    // Writes the file until the disk takes no more; the bytes it took.
    static long Fill(const std::filesystem::path& file) {
        std::ofstream out(file, std::ios::binary);
        const std::vector<char> block(4096, 'f');
        long written = 0;
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
            written += static_cast<long>(block.size());
        }
        return written;
    }

private:
    std::filesystem::path mFolder;
    bool mMounted = false;
    std::string mError;
};

} // namespace test
