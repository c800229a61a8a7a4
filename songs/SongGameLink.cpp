#include "songs/SongGameLink.h"

namespace {

SongGameLink*& Installed() {
    static SongGameLink* link = nullptr;
    return link;
}

} // namespace

SongGameLink* SongGameLink::Install(SongGameLink* link) {
    SongGameLink* previous = Installed();
    Installed() = link;
    return previous;
}

SongGameLink& SongGameLink::Get() {
    static SongGameLink fallback;
    SongGameLink* link = Installed();
    return link != nullptr ? *link : fallback;
}
