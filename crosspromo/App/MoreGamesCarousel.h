#pragma once

#include <cstdint>

#include "crosspromo/OpenGLSupport/CoreTextures.h"

// The screen itself, run once per tick: touch handling (drags move the carousel of game
// cards, taps press the buttons or flip the centred card to its back picture), the flip and
// easing of the carousel with the streaming of pictures into their slots (one per frame), the
// three buttons (play the trailer, info/store link, exit), and the drawing of the cards in
// perspective, their texts and the buttons. Coordinates are the screen's: landscape 480 by
// 320, y down. An out-of-range button index is fatal ("Error in MoreGames_RenderButton!").
namespace moregames {

struct MoreGames_Button {
    uint8_t visible;
    uint8_t pressed;
    float left, top, right, bottom;
    _Core_Texture* texture;
    _Core_Texture* pressedTexture;
};

constexpr uint32_t kButtonCount = 6;
enum : uint32_t {
    kButtonArrowLeft = 0,
    kButtonArrowRight = 1,
    kButtonPlay = 2,
    kButtonInfo = 3,
    kButtonPlay2 = 4,
    kButtonExit = 5,
};

struct MoreGames_CarouselState {
    float position = 0.0f;   // gfMoreGames_CurIndex
    int32_t destination = 0; // guiMoreGames_ImageDestination
    int32_t lastCentred = -1;
    bool dragActive = false;
    float dragDistance = 0.0f;
    float downX = 0.0f;
    float previousX = 0.0f;
    int32_t baseGame = 0;
    float velocity = 0.0f;
    float flip = 0.0f; // gfMoreGames_Rotation
    bool flipRunning = false;
    bool flipForward = true;
    bool frontVisible = true;
    float flipTime = 0.0f;
    bool backRequested = false;
    float glowOpacity = 0.0f;
    float pulseTimer = 0.0f;
};

void MoreGames_ResetCarousel();
MoreGames_CarouselState& MoreGames_GetCarousel();
void MoreGames_SetRequiredTextures(_Core_Texture* fallback, _Core_Texture* glow);
void MoreGames_ForgetTextures();
void MoreGames_SetupButtons();
void MoreGames_FreeButtons();
const MoreGames_Button* MoreGames_GetButton(uint32_t index);

int32_t MoreGames_GetIndexCenter();
void MoreGames_HandleEvents(float duration);
void MoreGames_SimulateImages(float duration);
void MoreGames_SimulateButtons(float duration);
void MoreGames_Render();
void MoreGames_RenderGame(int32_t index, float alpha, uint8_t centred);
void MoreGames_RenderButton(uint32_t index);

} // namespace moregames
