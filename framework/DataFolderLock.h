#pragma once

#include <cstdint>
#include <string>

// The data folder belongs to one program at a time. The program that takes it holds an
// advisory lock (flock) on the file "lock" in the folder for as long as it runs; the kernel
// lets it go when the process ends, however it ends, so a crash leaves nothing to clear. A
// second program started on a held folder must write nothing into it: the profile, the
// events not yet sent, the login and the packs are the holder's, and two programs saving
// over each other would lose one player's progress. It may still be played.
//
// The lock file is opened without following a link, without waiting (a named pipe at its
// name), close-on-exec (no program the game starts inherits it), and is never deleted: a
// file deleted while another program opens it would let two programs hold two locks.
// Process-wide state; main thread only.
class DataFolderLock {
public:
    enum State : int32_t {
        kNotTaken = 0,      // no folder was asked for (tools, tests in process): writes go on
        kHeld = 1,          // this program holds the folder until it ends
        kHeldElsewhere = 2, // another program holds it: nothing is written into the folder
        // The lock cannot be taken: the lock file can neither be created nor opened (a
        // read-only folder that has none, no right to create it), something other than a
        // file stands at its name, or the file system has no locks. The program writes as it
        // would have without a lock, unguarded against a second program on the folder.
        kNotLockable = 3,
    };

    static constexpr const char* kFileName = "lock";

    // Takes the lock of `folder` (with or without its final "/"), giving up one taken before
    // on another folder; the same folder again keeps what was found. The error number behind
    // kNotLockable in `error` (kErrorNotAPlainFile for something other than a file), else 0.
    static State Take(const std::string& folder, int& error);
    static State GetState();
    // Whether this program may write into its data folder: false only while another program
    // holds it.
    static bool MayWrite() { return GetState() != kHeldElsewhere; }
    // Lets the lock go and forgets the folder (kNotTaken). The end of the process does the
    // same; tests call it to start again.
    static void Release();
};
