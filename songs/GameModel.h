#pragma once

#include "framework/SingleInstance.h"

class FileSegmentStream;

// The game model, created once by the game's registry and reached through Get(). It holds no
// data: save segment 3 is its own, but it reads and writes nothing there (so it never marks
// the segment valid), and Reset has nothing to do.
class GameModel : public SingleInstance<GameModel> {
public:
    GameModel() = default;
    virtual ~GameModel() = default;

    void Reset() {}
    void Read(FileSegmentStream*) {}
    void Write(FileSegmentStream*) const {}
};
