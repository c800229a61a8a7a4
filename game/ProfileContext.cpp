#include "game/ProfileContext.h"

namespace {

ProfileContext* gInstalled = nullptr;

} // namespace

ProfileContext& ProfileContext::Get() {
    static ProfileContext neutral;
    return gInstalled != nullptr ? *gInstalled : neutral;
}

void ProfileContext::Install(ProfileContext* context) {
    gInstalled = context;
}
