#pragma once

#include <cstdint>

#include "crosspromo/Core/CoreFileIO.h"

// The trailer movie: one at a time, played by the platform's movie player over the screen.
// A bundle movie is looked up as a regular file of the bundle (a path that climbs out of the
// bundle with ".." is never looked up); a URL movie must be http or https
// with a host. A movie that cannot be found or started calls its completion with 1 at once;
// a movie that ends calls it with 0. A second movie while one plays is refused (0, no call).
namespace moregames {

class MoreGames_MovieController {
public:
    // initWithContentURL:completedCallback: false when the player cannot start it.
    bool Start(const char* location, Core_FileIOCallback completed);
    int GetControlMode() const { return mControlMode; }

private:
    static void NotifyVideoEnd(void* controller);
    Core_FileIOCallback mCompletedCallback = nullptr;
    int mControlMode = 0;
};

int Core_PlayMovie(const char* path, Core_FileIOCallback completion);
int Core_PlayHttpMovie(const char* url, Core_FileIOCallback completion);
bool Core_IsMoviePlaying();
// True when the text is an http or https URL with a host and no control characters or spaces.
bool Core_IsWebURL(const char* url);

} // namespace moregames
