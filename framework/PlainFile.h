#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

// The one way the framework and the game open a file to read it. What stands at a path may be
// anything: a folder, a named pipe (whose open waits for a writer, and whose reads wait for
// data), a device that never ends (/dev/zero), a socket, or a link to any of these. Only a
// plain file is read; a link to a plain file is that file. Anything else is refused at once,
// without waiting, and its reader takes it as a file that cannot be read.

// The error number of a path where something other than a plain file stands. It lies outside
// the system's error numbers; FileStream::DescribeError names it.
constexpr int kErrorNotAPlainFile = 0x10000;

// Opens the plain file at `path` for reading (close-on-exec) and returns its descriptor; -1
// when it cannot be opened, with `error` set to the system's error number (ENOENT for nothing
// there or a link that leads nowhere, ELOOP for a link loop, ...) or kErrorNotAPlainFile. The
// open never waits: a named pipe is opened without waiting for a writer and closed unread.
// `info`, when given, receives what fstat says of the file (its size, owner, permissions).
// `extraFlags` are added to the open (O_NOFOLLOW for a file that must not be a link).
int OpenPlainFileForReading(const char* path, int& error, struct stat* info = nullptr,
                            int extraFlags = 0);

// Reads the whole plain file at `path` into `bytes`; false when it cannot be opened (`error`
// as above), holds more than `maxBytes`, or a read fails (`error` then EFBIG or the read's
// error number).
bool ReadWholePlainFile(const char* path, std::string& bytes, int64_t maxBytes, int& error);
