/*
 * Plays one trailer at a time through the platform's movie player. Core_PlayMovie and
 * Core_PlayHttpMovie check the request first: it must be a regular file of the bundle, or a web
 * URL. The local Start then creates a controller, records it as the playing one and hands the
 * location to the platform, which later calls NotifyVideoEnd; that clears the record, deletes the
 * controller and reports success. A refusal or a failed start reports failure through the
 * completion at once, except a request made while a movie plays, which returns 0 without calling
 * it.
 */
#include "crosspromo/Core/CoreMovie.h"

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <strings.h>

#include "crosspromo/App/MoreGamesPlatform.h"

namespace moregames {

namespace {

MoreGames_MovieController* gopCore_MovieController = nullptr;

// True for an empty path or one with a ".." component between slashes: "a/../b" climbs out, while
// "a..b" and "..x" do not.
bool ClimbsOut(const std::string& path) {
    if (path.empty()) {
        return true;
    }
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = path.find('/', start);
        // With no further slash the length passed is npos, so the rest of the path becomes the
        // last component.
        const std::string part = path.substr(start, end == std::string::npos ? end : end - start);
        if (part == "..") {
            return true;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return false;
}

bool Start(const char* location, Core_FileIOCallback completion) {
    auto* controller = new MoreGames_MovieController();
    // Recorded before the platform starts the movie so Core_IsMoviePlaying is already true; if the
    // start fails, the record is undone and the controller deleted.
    gopCore_MovieController = controller;
    if (!controller->Start(location, completion)) {
        gopCore_MovieController = nullptr;
        delete controller;
        return false;
    }
    return true;
}

} // namespace

bool MoreGames_MovieController::Start(const char* location, Core_FileIOCallback completed) {
    // The mode is 2 while the platform is being asked to start the movie and 0 once it has taken
    // it.
    mControlMode = 2;
    mCompletedCallback = completed;
    if (!GetPlatform().StartMovie(location, &MoreGames_MovieController::NotifyVideoEnd, this)) {
        return false;
    }
    mControlMode = 0;
    return true;
}

void MoreGames_MovieController::NotifyVideoEnd(void* controller) {
    auto* self = static_cast<MoreGames_MovieController*>(controller);
    // Copied first because the field goes away with the controller deleted below.
    const Core_FileIOCallback completed = self->mCompletedCallback;
    if (gopCore_MovieController == self) {
        gopCore_MovieController = nullptr;
    }
    delete self;
    // Called after the record is cleared, so the completion may start another movie without being
    // refused.
    if (completed != nullptr) {
        completed(Core_FileIO_Success);
    }
}

bool Core_IsMoviePlaying() {
    return gopCore_MovieController != nullptr;
}

bool Core_IsWebURL(const char* url) {
    if (url == nullptr) {
        return false;
    }
    size_t prefix = 0;
    if (strncasecmp(url, "http://", 7) == 0) {
        prefix = 7;
    } else if (strncasecmp(url, "https://", 8) == 0) {
        prefix = 8;
    } else {
        return false;
    }
    if (url[prefix] == 0 || url[prefix] == '/') {
        return false;
    }
    // Scans the whole URL, scheme included, for spaces, control bytes and DEL.
    for (const char* p = url; *p != 0; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c <= 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

int Core_PlayMovie(const char* path, Core_FileIOCallback completion) {
    if (Core_IsMoviePlaying()) {
        return 0;
    }
    bool started = false;
    if (path != nullptr) {
        // Name, extension and folder (only when the path has more than one component).
        const std::string full(path);
        const size_t slash = full.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : full.substr(0, slash);
        const std::string file = slash == std::string::npos ? full : full.substr(slash + 1);
        const size_t dot = file.rfind('.');
        const std::string name = dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
        const std::string extension = dot == std::string::npos || dot == 0 ? "" : file.substr(dot);
        // For "/x.mov" this gives "x.mov", so a leading slash is dropped; for ".mov" the name is
        // ".mov" with no extension; a path ending in "/" has an empty name and is refused.
        const std::string resource = (folder.empty() ? "" : folder + "/") + name + extension;
        if (!name.empty() && !ClimbsOut(resource)) {
            char found[2048];
            struct stat info {};
            // Core_BundlePath fills found, and only an existing regular file is handed to the
            // player.
            if (Core_BundlePath(resource.c_str(), found, sizeof found) && stat(found, &info) == 0 &&
                S_ISREG(info.st_mode)) {
                started = Start(found, completion);
            }
        }
    }
    if (!started && completion != nullptr) {
        completion(Core_FileIO_Failure);
    }
    return started ? 1 : 0;
}

int Core_PlayHttpMovie(const char* url, Core_FileIOCallback completion) {
    if (Core_IsMoviePlaying()) {
        return 0;
    }
    const bool started = Core_IsWebURL(url) && Start(url, completion);
    if (!started && completion != nullptr) {
        completion(Core_FileIO_Failure);
    }
    return started ? 1 : 0;
}

} // namespace moregames
