#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"

class FileHandler;

// The save-file store, created once by the game's registry and reached through Get(). For now
// nothing is read or written: loading finishes at once (every record keeps its defaults),
// saving writes nothing and there is no current file.
class FileManager : public SingleInstance<FileManager> {
public:
    // What OnLoad answers once the load has finished.
    static constexpr int32_t kLoadFinished = 3;

    FileManager() = default;
    virtual ~FileManager() = default;

    // 2 or 3 when the load has finished; the boot polls it every tick until then.
    int32_t OnLoad() { return kLoadFinished; }
    void OnSave() {}
    void WriteApplicationObjects() {}
    void EnableWriteObject() {}
    void ResetSegmentStream() {}
    FileHandler* GetGameFile() const { return nullptr; }
};
