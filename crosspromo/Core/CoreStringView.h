#pragma once

#include <cstdint>

// The texts of a frame: each drawn text is queued as a string view (ten per frame at most;
// an eleventh is dropped), and the next tick brings the ten labels over the GL view up to
// date: a slot whose text is the very same text (same address) only takes the new colour,
// others take the new text and are placed again. Labels of slots not queued in a frame keep
// what they show. A failed allocation of the slots is fatal ("Core_StringViewAdd: Core_MemAlloc
// failed").
namespace moregames {

class MoreGames_Label;
class MoreGames_EAGLView;

struct Core_StringView {
    float x, y;
    float shadowOffsetX, shadowOffsetY;
    float boxWidth, boxHeight;
    uint32_t alignment;
    float r, g, b, a;
    float shadowR, shadowG, shadowB, shadowA;
    uint32_t font;
    uint32_t unused;
    const char16_t* text;
    float fontSize;
    // Kept by the slot.
    MoreGames_Label* label;
    char16_t* string;
    uint32_t stringLength;
    uint8_t dirty;
};

constexpr uint32_t kCoreStringViewSlots = 10;

void Core_StringViewSetup();
void Core_StringViewAdd(const Core_StringView& view, uint32_t count);
void Core_StringViewUpdate(MoreGames_EAGLView* view);
void Core_StringViewCleanup();
uint32_t Core_GetStringViewCount();
// The slot (null without slots or out of range).
const Core_StringView* Core_GetStringViewSlot(uint32_t index);

} // namespace moregames
