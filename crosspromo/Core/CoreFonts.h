#pragma once

#include <cstdint>

// The font state of the screen's texts (font, size, colour, alignment, shadow, pen) with its
// setters, text measuring with the measuring label, and the drawing of a text, which queues a
// string view (CoreStringView.h) at the pen. An illegal font id is fatal ("Illegal font_id
// requested."), and so is measuring without the measuring label ("Core_GetStringWidthUTF16:
// error"). The state's values persist between sessions; the measuring label is made at every
// start and released at clean-up.
namespace moregames {

enum Core_FontID : uint32_t {
    Core_Font_Arial = 0,
    Core_Font_ArialBold = 1,
    Core_Font_Helvetica = 2,
    Core_Font_HelveticaBold = 3,
    Core_Font_Times = 4,
    Core_Font_TimesBold = 5,
};

enum Core_FontAlignment : uint32_t {
    Core_Align_Left = 0,
    Core_Align_Center = 1,
    Core_Align_Right = 2,
};

struct Core_FontState {
    uint32_t font = 1;
    float size = 12.0f;
    float colour[4] = {1, 1, 1, 1};
    uint32_t alignment = 0;
    float shadowDistance = 0.0f;
    float shadowColour[4] = {0, 0, 0, 0};
    float penX = 0.0f;
    float penY = 0.0f;
    float scaleDivisor = 1.0f;
    float measuredWidth = 0.0f;
    float measuredHeight = 0.0f;
};

// The platform's standard label font size.
constexpr float kCoreStandardLabelFontSize = 17.0f;

void Core_Fonts_Setup();
void Core_Fonts_Cleanup();
const Core_FontState& Core_GetFontState();
// Puts the state back to its initial values (for a fresh process or test).
void Core_ResetFontState();

void Core_SetFont(uint32_t font);
uint32_t Core_GetFont();
void Core_SetFontSize(float size);
void Core_SetFontColor(uint8_t r, uint8_t g, uint8_t b);
void Core_SetFontAlignment(uint32_t alignment);
void Core_SetFontOpacity(float opacity);
void Core_SetFontDropShadow(float distance, float alpha);
void Core_MoveFontPenTo(float x, float y);
// The text's width (count 0: the whole text); its size is kept as the last measured size.
float Core_GetStringWidthUTF16(const char16_t* text, uint32_t count);
// Queues the text (count 0xFFFF: the whole text) at the pen in the box, or in its measured
// size when box is null (two floats: width, height).
void Core_DrawStringUTF16(const char16_t* text, uint32_t count, const float* box);

} // namespace moregames
