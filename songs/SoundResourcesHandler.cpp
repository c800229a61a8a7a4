/*
 * Maps a sound id to a Sound in one of three package handles: the id is resolved first, its source
 * picks the handle, and the resolved id's fixed entry-point index is read from that package.
 */
#include "songs/SoundResourcesHandler.h"

#include "audio/SoundId.h"
#include "framework/Package.h"
#include "songs/MetaPackage.h"

Sound* SoundResourcesHandler::GetSound(int32_t id) const {
    const int32_t resolved = SoundId::Resolve(id);
    const MetaPackage* handle = nullptr;
    switch (SoundId::GetSource(resolved)) {
    case SoundId::kMenuPackage:
        handle = mMenu;
        break;
    case SoundId::kGameplayPackage:
        handle = mGameplay;
        break;
    case SoundId::kInstrumentPackage:
        handle = mInstrument;
        break;
    // A source other than the three packages gives null straight away.
    default:
        return nullptr;
    }
    Package* package = handle != nullptr ? handle->GetPackage() : nullptr;
    if (package == nullptr || !package->IsLoaded()) {
        return nullptr;
    }
    return static_cast<Sound*>(package->GetEntryPoint(SoundId::GetFixedEntryPointIndex(resolved)));
}
