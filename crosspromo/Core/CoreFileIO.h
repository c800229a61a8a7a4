#pragma once

#include <cstdint>

// Synchronous file loading for the screen: a file of the application bundle (location 0) or
// of the user's documents folder (any other location) is read into the caller's buffer, and
// the completion (when not null) gets 0 when exactly the byte count was read, else 1 (missing
// file, short file, a path that cannot be formed). The completion has run when the call
// returns.
namespace moregames {

enum Core_FileIOResult : int32_t { Core_FileIO_Success = 0, Core_FileIO_Failure = 1 };
using Core_FileIOCallback = void (*)(Core_FileIOResult result);

void Core_FileIO_LoadFile(const char* path, void* buffer, uint32_t count,
                          Core_FileIOCallback completion, uint8_t location);
// False when a load of count bytes of the file is bound to fail: the file is missing, or is a
// plain file shorter than count (true when it cannot tell). A loader asks it before taking a
// buffer of a size that a file's own header declares.
bool Core_FileIO_Holds(const char* path, uint32_t count, uint8_t location);
// The full path of a bundle file; false when it does not fit.
bool Core_BundlePath(const char* path, char* out, uint32_t size);

} // namespace moregames
