#pragma once

#include <cstdint>

class Selection;

// One of a scene's two soft keys: the selection of the scene package it is bound to (entry 1
// for select, type 26; entry 2 for clear, type 27), which it gives a command, an enabled state
// and a label. The selection stays owned by its package. Every operation on an unbound soft key
// does nothing (getters answer 0, the label frame -1).
//
// The label is child 1 of the selection, an indexed sprite whose frame names the key (pause,
// home, select, left-right, back, add); a selection without one has no label frame.
class Softkey {
public:
    enum Type : int32_t { kSelect = 26, kClear = 27 };

    Softkey() = default;
    virtual ~Softkey() = default;
    Softkey(const Softkey&) = delete;
    Softkey& operator=(const Softkey&) = delete;

    // Binds the selection (the type is not stored).
    void Initialize(Type type, Selection* selection);
    void Uninitialize() { mSelection = nullptr; }
    Selection* GetSelection() const { return mSelection; }

    // The bound selection's command, sign-extended from its 16 bits.
    int32_t GetCommand() const;
    // Stores the command's low 16 bits.
    void SetCommand(int32_t command);
    // The selection's enabled state, and its visibility with it.
    void SetEnabled(bool enabled);
    bool IsEnabled() const;
    // The pushed look, only while bound and enabled.
    void SetPushed(bool pushed);
    void BringToFront();
    void SetIndexedSpriteFrameIndex(int32_t frame);
    int32_t GetIndexedSpriteFrameIndex() const;

    // Command, enabled state and visibility in one call; a null soft key is ignored.
    static void Update(Softkey* softkey, int32_t command, bool enabled);

private:
    Selection* mSelection = nullptr;
};
