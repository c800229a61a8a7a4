#pragma once

#include <cstdint>

#include "framework/ClassRecord.h"

class Package;
class BaseSoundImp;

// A playable sound: a package object (type 83) holding its implementation, which
// it owns. Reading it builds the implementation its kind word names (0 and 8 a
// PCM mixer sound, 12 an Ogg Vorbis sound); any other kind, or a record cut
// short, fails the package load and leaves the sound without implementation.
class Sound {
public:
    static constexpr int kTypeId = 83;

    Sound() = default;
    Sound(Sound const&) = delete;
    Sound& operator=(Sound const&) = delete;
    virtual int GetTypeID() const { return kTypeId; }
    virtual ClassRecord const* GetClass() const;
    virtual ~Sound();
    static ClassRecord const* AsClass();

    // Reads a sound record: its kind word chooses the implementation, which reads
    // the rest. An unknown kind fails the package load.
    void OnSerialize(Package& package);

    BaseSoundImp* GetImplementation() const { return mImplementation; }
    // Takes ownership of an implementation built in code (the song streams).
    void SetImplementation(BaseSoundImp* imp);

private:
    BaseSoundImp* mImplementation = nullptr;
};

// Registers Sound in the object reader's type table (call once at start-up).
void RegisterAudioTypes();
