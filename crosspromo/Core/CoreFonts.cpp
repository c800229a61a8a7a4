/*
 * Holds one global text state that the setters change and that measuring and drawing read.
 * Measuring runs the text through a hidden label in the current font size. Drawing copies the
 * state, the pen and a box into a string view that it queues. Setup must come before any
 * measuring, and before drawing without a box.
 */
#include "crosspromo/Core/CoreFonts.h"

#include <algorithm>
#include <cmath>

#include "crosspromo/Core/CoreFatal.h"
#include "crosspromo/Core/CoreLabel.h"
#include "crosspromo/Core/CoreString.h"
#include "crosspromo/Core/CoreStringView.h"

namespace moregames {

namespace {

Core_FontState gFont;
MoreGames_Label* gMeasuringLabel = nullptr;

} // namespace

void Core_Fonts_Setup() {
    if (gMeasuringLabel == nullptr) {
        gMeasuringLabel = new MoreGames_Label();
        gMeasuringLabel->SetFont(Core_Font_Arial, kCoreStandardLabelFontSize);
    }
}

void Core_Fonts_Cleanup() {
    delete gMeasuringLabel;
    gMeasuringLabel = nullptr;
}

const Core_FontState& Core_GetFontState() {
    return gFont;
}

void Core_ResetFontState() {
    gFont = Core_FontState{};
}

void Core_SetFont(uint32_t font) {
    if (font > Core_Font_TimesBold) {
        // Core_FatalAlert does not return, so an id above 5 never reaches the state.
        Core_FatalAlert("Illegal font_id requested.");
    }
    gFont.font = font;
}

uint32_t Core_GetFont() {
    return gFont.font;
}

void Core_SetFontSize(float size) {
    if (gFont.size > 0.0f) {
        gFont.size = size;
    }
}

void Core_SetFontColor(uint8_t r, uint8_t g, uint8_t b) {
    // Channels become 0 to 1, so 128 gives about 0.502; the alpha is left to Core_SetFontOpacity.
    gFont.colour[0] = r / 255.0f;
    gFont.colour[1] = g / 255.0f;
    gFont.colour[2] = b / 255.0f;
}

void Core_SetFontAlignment(uint32_t alignment) {
    // Values of 3 and above are ignored, and the previous alignment stays.
    if (alignment < 3) {
        gFont.alignment = alignment;
    }
}

void Core_SetFontOpacity(float opacity) {
    gFont.colour[3] = std::clamp(opacity, 0.0f, 1.0f);
}

void Core_SetFontDropShadow(float distance, float alpha) {
    gFont.shadowDistance = distance;
    gFont.shadowColour[3] = std::clamp(alpha, 0.0f, 1.0f);
}

void Core_MoveFontPenTo(float x, float y) {
    gFont.penX = x;
    gFont.penY = y;
}

float Core_GetStringWidthUTF16(const char16_t* text, uint32_t count) {
    // Null or empty text also zeroes the stored measured size, so a caller reading it afterwards
    // sees 0.
    if (text == nullptr || text[0] == 0) {
        gFont.measuredWidth = 0.0f;
        gFont.measuredHeight = 0.0f;
        return 0.0f;
    }
    if (gMeasuringLabel == nullptr) {
        Core_FatalAlert("Core_GetStringWidthUTF16: error");
    }
    if (count == 0) {
        count = Core_StrLen(text);
    }
    if (kCoreStandardLabelFontSize != gFont.size) {
        gMeasuringLabel->SetFont(gMeasuringLabel->GetFontId(), gFont.size);
    }
    gMeasuringLabel->SetText(text, count);
    // With unbounded width and height only newlines break lines; the size is written into the
    // state and the width is returned.
    gMeasuringLabel->SizeWithFont(INFINITY, INFINITY, gFont.measuredWidth, gFont.measuredHeight);
    return gFont.measuredWidth;
}

void Core_DrawStringUTF16(const char16_t* text, uint32_t count, const float* box) {
    if (count == 0xFFFF) {
        count = Core_StrLen(text);
    }
    Core_StringView view{};
    view.x = gFont.penX;
    view.y = gFont.penY;
    // The same scaled distance offsets the shadow on both axes.
    view.shadowOffsetX = gFont.shadowDistance * gFont.scaleDivisor;
    view.shadowOffsetY = gFont.shadowDistance * gFont.scaleDivisor;
    if (box != nullptr) {
        view.boxWidth = box[0];
        view.boxHeight = box[1];
    } else {
        // Measuring fills the state's measured size, which then becomes the box.
        Core_GetStringWidthUTF16(text, count);
        view.boxWidth = gFont.measuredWidth;
        view.boxHeight = gFont.measuredHeight;
    }
    view.alignment = gFont.alignment;
    view.r = gFont.colour[0];
    view.g = gFont.colour[1];
    view.b = gFont.colour[2];
    view.a = gFont.colour[3];
    view.shadowR = gFont.shadowColour[0];
    view.shadowG = gFont.shadowColour[1];
    view.shadowB = gFont.shadowColour[2];
    view.shadowA = gFont.shadowColour[3];
    view.font = gFont.font;
    view.text = text;
    view.fontSize = gFont.size;
    Core_StringViewAdd(view, count);
}

} // namespace moregames
