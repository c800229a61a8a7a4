#pragma once

#include <cstdint>

class MetaPackage;
class Sound;

// Turns a sound id into the Sound of its entry point in one of three sound packages: menu
// (ids 0 to 26 and the random ids 52 to 54, drawn anew on every call), gameplay (27 to 29)
// and the current instrument's (30 to 48). The handles are not owned; a package not set, not
// loaded, or an id without a package entry gives null.
class SoundResourcesHandler {
public:
    SoundResourcesHandler() = default;
    virtual ~SoundResourcesHandler() = default;

    void SetMenuSoundsPackage(MetaPackage* handle) { mMenu = handle; }
    void SetGameSoundsPackage(MetaPackage* handle) { mGameplay = handle; }
    void SetInstrumentSoundsPackage(MetaPackage* handle) { mInstrument = handle; }

    Sound* GetSound(int32_t id) const;

private:
    MetaPackage* mMenu = nullptr;
    MetaPackage* mGameplay = nullptr;
    MetaPackage* mInstrument = nullptr;
};
