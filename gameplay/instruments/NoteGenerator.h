#pragma once

#include <cstdint>

#include "game/DataPool.h"
#include "gameplay/instruments/Note.h"

// The pool of notes (150), filled at construction. Generate hands out a note for the caller
// to initialise, or null when every note is on the highway; Free takes it back.
// Main thread only.
class NoteGenerator {
public:
    static constexpr int32_t kCapacity = 150;

    explicit NoteGenerator(int32_t capacity = kCapacity) { mPool.Initialize(capacity); }
    virtual ~NoteGenerator() = default;
    NoteGenerator(const NoteGenerator&) = delete;
    NoteGenerator& operator=(const NoteGenerator&) = delete;

    Note* Generate() { return mPool.Acquire(); }
    void Free(Note* note) { mPool.Release(note); }
    const DataPool<Note>& GetPool() const { return mPool; }

private:
    DataPool<Note> mPool;
};
