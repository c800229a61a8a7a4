/*
 * Takes the data folder's lock and, on standard error and naming the folder, reports the two
 * outcomes that leave it unprotected: the folder held by another program, or a folder that cannot
 * be locked. Any other state passes through silently, and the caller gets the state in every case.
 */
#include "host/DataFolder.h"

#include <cstdio>

#include "framework/FileStream.h"

DataFolderLock::State TakeDataFolder(const std::string& data) {
    // Take fills error; it is read only for the kNotLockable message.
    int error = 0;
    const DataFolderLock::State state = DataFolderLock::Take(data, error);
    switch (state) {
    case DataFolderLock::kHeldElsewhere:
        std::fprintf(stderr,
                     "tarnwick: the data folder %s is in use by another tarnwick program: this "
                     "one writes nothing into it while it runs, so its progress and settings "
                     "are not kept; start it with its own folder, --data DIR\n",
                     data.c_str());
        break;
    case DataFolderLock::kNotLockable:
        std::fprintf(stderr,
                     "tarnwick: the data folder %s cannot be locked (%s): a second tarnwick "
                     "program started on it would not be kept from saving over this one's "
                     "profile\n",
                     data.c_str(), FileStream::DescribeError(error).c_str());
        break;
    default:
        break;
    }
    return state;
}
