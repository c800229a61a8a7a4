/*
 * Reads a sound record by choosing a PCM or Ogg mixer implementation from its kind word; the Sound
 * then owns that implementation and releases it when destroyed or given another one. Registration
 * puts the class in the type table under its id so the object reader can build it.
 */
#include "audio/Sound.h"

#include "audio/MixerOggSound.h"
#include "framework/ObjectManager.h"
#include "framework/ObjectReader.h"
#include "framework/Package.h"

ClassRecord const* Sound::AsClass() {
    return LinkClass(kTypeId, nullptr);
}

ClassRecord const* Sound::GetClass() const {
    return AsClass();
}

Sound::~Sound() {
    if (mImplementation != nullptr) {
        SafeRelease(mImplementation);
    }
}

void Sound::SetImplementation(BaseSoundImp* imp) {
    // Only a different implementation releases the current one, so passing the same pointer again
    // keeps it alive.
    if (mImplementation != nullptr && mImplementation != imp) {
        SafeRelease(mImplementation);
    }
    mImplementation = imp;
}

void Sound::OnSerialize(Package& package) {
    uint32_t kind = 0;
    package.SerializeBytes(&kind, 4);
    // A cut-short kind word fails the load before anything is built, leaving the current
    // implementation in place.
    if (package.IsReadFailing()) {
        package.FailLoad();
        return;
    }
    BaseSoundImp* imp = nullptr;
    if (kind == 0 || kind == 8) {
        imp = new MixerSoundImp;
    } else if (kind == 12) {
        imp = new MixerOGGSoundImp;
    } else {
        // Nothing can read the rest of an unknown record: the package cannot be
        // read past it, so its load fails.
        package.FailLoad();
        return;
    }
    // Installed before it reads the rest, so the sound owns the implementation even when that read
    // fails.
    SetImplementation(imp);
    imp->SetKind(kind);
    imp->OnSerialize(package);
}

void RegisterAudioTypes() {
    TypeTable::RegisterClass<Sound>(Sound::kTypeId);
}
