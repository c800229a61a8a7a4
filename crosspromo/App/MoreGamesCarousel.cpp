/*
 * Drives the carousel of the more-games screen on a 480 by 320 landscape layout drawn into a 320
 * by 480 portrait viewport. MoreGames_HandleEvents turns the current touch into a drag, a button
 * press or a card flip. MoreGames_SimulateImages animates the flip, requests pictures one at a
 * time and eases the carousel's position toward its destination. MoreGames_SimulateButtons places
 * the buttons and pulses the info glow, and MoreGames_Render draws the cards and then the buttons.
 * They share gCarousel, the button table built by MoreGames_SetupButtons and the textures handed
 * over by MoreGames_SetRequiredTextures.
 */
#include "crosspromo/App/MoreGamesCarousel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "crosspromo/App/MoreGames.h"
#include "crosspromo/App/MoreGamesResources.h"
#include "crosspromo/App/MoreGamesSession.h"
#include "crosspromo/App/MoreGamesWindowModule.h"
#include "crosspromo/Core/CoreEvents.h"
#include "crosspromo/Core/CoreFatal.h"
#include "crosspromo/Core/CoreFonts.h"
#include "crosspromo/Core/CoreMemory.h"
#include "crosspromo/Core/CoreString.h"
#include "crosspromo/OpenGLSupport/CoreRender.h"

namespace moregames {

namespace {

// Layout size in points. Button rectangles, touch tests and text positions use it, while the
// viewport is portrait.
constexpr float kW = 480.0f;
constexpr float kH = 320.0f;
// The room the info button's caption keeps from the button and from the screen's edge.
constexpr float kCaptionGap = 6.0f;

MoreGames_CarouselState gCarousel;
// Holds kButtonCount entries from Core_MemAlloc. It is null before setup, after
// MoreGames_FreeButtons, or when the allocation failed, and every user checks for null.
MoreGames_Button* gspMoreGames_Buttons = nullptr;
_Core_Texture* gTexDefault = nullptr;
_Core_Texture* gTexGlow = nullptr;
// The default info texture. The info button falls back to it whenever the centred game has no
// button picture of its own.
_Core_Texture* gTexInfo = nullptr;

bool Contains(const MoreGames_Button& b, float x, float y) {
    return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
}

// Negative indices give null here; larger ones are left to MoreGames_GetEntry.
const MoreGames_Entry* EntryAt(int32_t index) {
    return index >= 0 ? MoreGames_GetEntry(static_cast<uint32_t>(index)) : nullptr;
}

bool IsMovFile(const char* link) {
    const char* extension = Core_GetFileExtension(link);
    return extension != nullptr && stricmp(extension, ".mov") == 0;
}

void TexturedQuad(float left, float top, float right, float bottom) {
    crBegin(kCrQuads);
    crTexCoord2f(0.0f, 0.0f);
    crVertex2f(left, top);
    crTexCoord2f(1.0f, 0.0f);
    crVertex2f(right, top);
    crTexCoord2f(1.0f, 1.0f);
    crVertex2f(right, bottom);
    crTexCoord2f(0.0f, 1.0f);
    crVertex2f(left, bottom);
    crEnd();
}

void SetRepeat(_Core_Texture* texture) {
    // Skips a missing texture and one without a GL name. Otherwise it binds the texture through GL
    // directly and sets repeat wrapping on both axes.
    if (texture != nullptr && texture->glName != 0) {
        glBindTexture(GL_TEXTURE_2D, texture->glName);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
}

void DrawTexts(const MoreGames_Entry& entry) {
    const float B = MoreGames_Window_GetBounds().height;
    Core_SetFont(Core_Font_ArialBold);
    // Text fades as the centre card turns: opacity 1 at flip 0, 0 at flip 1.
    Core_SetFontOpacity(1.0f - gCarousel.flip);
    Core_SetFontDropShadow(0.75f, 0.5f);
    Core_SetFontColor(255, 255, 255);
    Core_SetFontAlignment(Core_Align_Center);
    Core_SetFontSize(14.0f);
    Core_MoveFontPenTo(kW / 2.0f, kH - 80.0f);
    const float titleBox[2] = {B, 20.0f};
    Core_DrawStringUTF16(entry.title, 0xFFFF, titleBox);
    Core_SetFontSize(12.0f);
    Core_MoveFontPenTo(kW / 2.0f, kH - 59.0f);
    const float descriptionBox[2] = {0.6f * B, 48.0f};
    Core_DrawStringUTF16(entry.description, 0xFFFF, descriptionBox);
    const MoreGames_Button* info = MoreGames_GetButton(kButtonInfo);
    if (info != nullptr && info->visible != 0) {
        Core_SetFontColor(0, 255, 0);
        Core_SetFontSize(14.0f);
        Core_SetFontAlignment(Core_Align_Right);
        const float w = 0.3f * B;
        const float width = Core_GetStringWidthUTF16(entry.infoCaption, 0);
        // E.g. B = 320 gives w = 96. A caption 150 points wide gives 150 / 96 + 1 = 2.56,
        // truncated to 2 lines, so the box is 96 by 28.
        const int lines = static_cast<int>(width / std::round(w) + 1.0f);
        const float box[2] = {w, static_cast<float>(lines) * 14.0f};
        // The caption's lines stand kCaptionGap points above the button, by the height its
        // font really takes (a line is taller than the 14 points of the box), and its box
        // ends kCaptionGap points short of the screen's right edge.
        const float lineHeight = std::max(Core_GetFontState().measuredHeight, 14.0f);
        const float y = info->top - kCaptionGap - static_cast<float>(lines) * lineHeight;
        Core_MoveFontPenTo(0.85f * kW - kCaptionGap,
                           static_cast<float>(static_cast<uint32_t>(std::max(y, 0.0f))));
        Core_DrawStringUTF16(entry.infoCaption, 0xFFFF, box);
    }
}

} // namespace

void MoreGames_ResetCarousel() {
    gCarousel = MoreGames_CarouselState{};
}

MoreGames_CarouselState& MoreGames_GetCarousel() {
    return gCarousel;
}

void MoreGames_SetRequiredTextures(_Core_Texture* fallback, _Core_Texture* glow) {
    gTexDefault = fallback;
    gTexGlow = glow;
}

void MoreGames_ForgetTextures() {
    gTexDefault = nullptr;
    gTexGlow = nullptr;
    gTexInfo = nullptr;
}

void MoreGames_SetupButtons() {
    // Any earlier table is freed first. On allocation failure the table stays null, so no button
    // is drawn or pressed.
    MoreGames_FreeButtons();
    gspMoreGames_Buttons =
        static_cast<MoreGames_Button*>(Core_MemAlloc(sizeof(MoreGames_Button) * kButtonCount));
    if (gspMoreGames_Buttons == nullptr) {
        return;
    }
    // All fields start at zero: hidden, not pressed, no pressed texture and an empty rectangle.
    // Only the exit button is made visible, in the corner from (5, 283) to (37, 315).
    std::memset(gspMoreGames_Buttons, 0, sizeof(MoreGames_Button) * kButtonCount);
    gTexInfo = Core_GetTexture("info");
    gspMoreGames_Buttons[kButtonArrowLeft].texture = Core_GetTexture("arrow");
    gspMoreGames_Buttons[kButtonArrowRight].texture = Core_GetTexture("arrow");
    gspMoreGames_Buttons[kButtonPlay].texture = Core_GetTexture("play");
    gspMoreGames_Buttons[kButtonInfo].texture = gTexInfo;
    gspMoreGames_Buttons[kButtonPlay2].texture = Core_GetTexture("play");
    MoreGames_Button& exit = gspMoreGames_Buttons[kButtonExit];
    exit.texture = Core_GetTexture("exit");
    exit.visible = 1;
    exit.left = 5.0f;
    exit.top = kH - 37.0f;
    exit.right = 37.0f;
    exit.bottom = kH - 5.0f;
}

void MoreGames_FreeButtons() {
    if (gspMoreGames_Buttons != nullptr) {
        Core_MemFree(gspMoreGames_Buttons);
        gspMoreGames_Buttons = nullptr;
    }
}

const MoreGames_Button* MoreGames_GetButton(uint32_t index) {
    return gspMoreGames_Buttons != nullptr && index < kButtonCount ? &gspMoreGames_Buttons[index]
                                                                   : nullptr;
}

int32_t MoreGames_GetIndexCenter() {
    // Rounds by adding 0.5 and truncating: position 2.4 centres game 2, and 2.6 centres game 3.
    return static_cast<int32_t>(gCarousel.position + 0.5f);
}

void MoreGames_HandleEvents(float duration) {
    const Core_EventInfo event = Core_GetCurrentEventInfo();
    const float x = event.x;
    const float y = event.y;
    MoreGames_CarouselState& c = gCarousel;
    switch (event.type) {
    case kCoreEventTouchDown:
        // A touch starts a drag from the rounded position and arms every visible button under the
        // finger.
        c.dragActive = true;
        c.downX = x;
        c.previousX = x;
        c.baseGame = static_cast<int32_t>(std::lround(c.position));
        c.velocity = 0.0f;
        if (gspMoreGames_Buttons != nullptr) {
            for (uint32_t i = 0; i < kButtonCount; ++i) {
                MoreGames_Button& b = gspMoreGames_Buttons[i];
                if (b.visible != 0 && Contains(b, x, y)) {
                    b.pressed = 1;
                }
            }
        }
        break;
    case kCoreEventTouchMoved:
        if (gspMoreGames_Buttons != nullptr) {
            for (uint32_t i = 0; i < kButtonCount; ++i) {
                // Any movement cancels all presses, so a button acts only on a tap.
                gspMoreGames_Buttons[i].pressed = 0;
            }
        }
        break;
    case kCoreEventTouchUp:
        // Only a tap passes: velocity and drag distance must both be zero, as they are right after
        // a touch-down on an unflipped card.
        if (c.velocity == 0.0f && c.dragActive && c.dragDistance == 0.0f) {
            // A tap with y of 230 or more never flips the card, and neither does a tap that
            // released a button.
            bool flipAllowed = y < kH - 90.0f;
            const int32_t centre = MoreGames_GetIndexCenter();
            for (uint32_t i = 0; i < kButtonCount && gspMoreGames_Buttons != nullptr; ++i) {
                MoreGames_Button& b = gspMoreGames_Buttons[i];
                if (b.pressed == 0) {
                    continue;
                }
                MoreGames_Events_Send(MoreGames_Event_ButtonReleased, nullptr);
                flipAllowed = false;
                // Each pressed button reports its release, but only one still under the finger
                // acts, always on the centred game.
                if (b.visible != 0 && Contains(b, x, y)) {
                    if (i == kButtonPlay) {
                        MoreGames_PlayMovieOf(static_cast<uint32_t>(centre));
                    } else if (i == kButtonInfo) {
                        MoreGames_ChooseStoreLink(static_cast<uint32_t>(centre));
                    } else if (i == kButtonExit) {
                        MoreGames_Stop();
                    }
                }
                // The table is gone when the action ended the session at once.
                if (gspMoreGames_Buttons == nullptr) {
                    break;
                }
            }
            if (gspMoreGames_Buttons != nullptr) {
                for (uint32_t i = 0; i < kButtonCount; ++i) {
                    gspMoreGames_Buttons[i].pressed = 0;
                }
            }
            const MoreGames_Entry* entry = EntryAt(centre);
            // A flip starts only for a game with a back picture. Clearing backRequested makes
            // MoreGames_SimulateImages request that picture.
            if (flipAllowed && entry != nullptr && (entry->flags & kGameHasBack) != 0) {
                MoreGames_Events_Send(MoreGames_Event_ImageFlip, nullptr);
                c.flipRunning = true;
                c.backRequested = false;
            }
        }
        c.dragActive = false;
        break;
    default:
        break;
    }
    if (c.dragActive) {
        // A jump of over 200 points between two events ends the drag instead of moving the
        // carousel.
        if (std::fabs(x - c.previousX) > 200.0f) {
            c.dragActive = false;
        } else if (c.flip == 0.0f) {
            c.dragDistance = c.downX - x;
            c.velocity = (x - c.previousX) / duration;
            c.previousX = x;
        }
    }
}

void MoreGames_SimulateImages(float duration) {
    MoreGames_CarouselState& c = gCarousel;
    const int32_t centre = MoreGames_GetIndexCenter();
    if (c.flipRunning) {
        // The flip eases over 0.5 s. E.g. at flipTime 0.3 s, s = sin(0.6 * pi / 2) is about 0.81,
        // so a forward flip is already past the middle.
        const float s = std::sin(c.flipTime / 0.5f * static_cast<float>(M_PI) / 2.0f);
        c.flip = c.flipForward ? s : 1.0f - s;
        // The frame that crosses the middle swaps the visible face and holds flip at exactly 0.5,
        // where the card stands edge-on.
        if ((c.frontVisible && c.flip > 0.5f) || (!c.frontVisible && c.flip < 0.5f)) {
            c.frontVisible = c.flip < 0.5f;
            c.flip = 0.5f;
        }
        if (c.flipTime <= 0.5f) {
            c.flipTime += duration;
        } else {
            c.flip = c.frontVisible ? 0.0f : 1.0f;
            c.flipForward = !c.flipForward;
            c.flipTime = 0.0f;
            c.flipRunning = false;
        }
        // The back picture is requested once per flip, and retried each frame until the resources
        // are ready.
        if (!c.backRequested && MoreGames_Resources_IsReady()) {
            if (EntryAt(centre) != nullptr) {
                MoreGames_LoadImageData(static_cast<uint32_t>(centre), kImageBack);
            }
            c.backRequested = true;
        }
    }
    if (!c.flipRunning) {
        // Streaming: at most one picture per frame, the centred game first.
        if (!MoreGames_Resources_IsLoading() && !(c.dragActive && std::fabs(c.velocity) >= 0.5f)) {
            const MoreGames_Entry* entry = EntryAt(centre);
            if (entry != nullptr && entry->frontTexture == nullptr) {
                MoreGames_LoadImageData(static_cast<uint32_t>(centre), kImageFront);
            } else {
                // Nearer neighbours come first, and the loop stops at the first one whose request
                // starts.
                for (int32_t offset : {1, -1, 2, -2}) {
                    const MoreGames_Entry* other = EntryAt(centre + offset);
                    if (other != nullptr && other->frontTexture == nullptr &&
                        MoreGames_LoadImageData(static_cast<uint32_t>(centre + offset),
                                                kImageFront) != 0) {
                        break;
                    }
                }
            }
        }
        // On a new centre the game's button picture is requested. The info button takes whatever
        // button texture the game has at that moment, else the default one.
        if (centre != c.lastCentred) {
            c.lastCentred = centre;
            if (EntryAt(centre) != nullptr) {
                MoreGames_LoadImageData(static_cast<uint32_t>(centre), kImageButton);
            }
            const MoreGames_Entry* entry = EntryAt(centre);
            if (gspMoreGames_Buttons != nullptr) {
                gspMoreGames_Buttons[kButtonInfo].texture =
                    entry != nullptr && entry->buttonTexture != nullptr ? entry->buttonTexture
                                                                        : gTexInfo;
            }
        }
        if (c.dragActive) {
            // A drag of 100 points moves one game. E.g. base game 2 and a drag of 130 points to
            // the left give 3.3; that is more than 0.5 from destination 2, so the destination
            // becomes 3.
            const float dragPosition = static_cast<float>(c.baseGame) + c.dragDistance * 0.01f;
            const float count = static_cast<float>(MoreGames_GetEntryCount());
            if (std::fabs(dragPosition - static_cast<float>(c.destination)) > 0.5f &&
                dragPosition > -0.5f && dragPosition < count - 0.5f) {
                MoreGames_Events_Send(MoreGames_Event_CarouselMoved, nullptr);
                c.destination = static_cast<int32_t>(std::lround(dragPosition));
            }
        }
    }
    // Each frame closes the gap to the destination by 8 times the frame time: with 1/60 s frames,
    // about 13 % of the remaining distance.
    c.position += (static_cast<float>(c.destination) - c.position) * duration * 8.0f;
}

void MoreGames_SimulateButtons(float duration) {
    if (gspMoreGames_Buttons == nullptr) {
        return;
    }
    const MoreGames_Entry* entry = EntryAt(MoreGames_GetIndexCenter());
    MoreGames_Button& play = gspMoreGames_Buttons[kButtonPlay];
    MoreGames_Button& info = gspMoreGames_Buttons[kButtonInfo];
    MoreGames_Button& exit = gspMoreGames_Buttons[kButtonExit];
    const bool online = MoreGames_IsOnline();
    // Play shows for a game with a movie link that is a .mov file, or any movie link while online.
    // Info needs a store URL and a connection.
    play.visible =
        entry != nullptr && entry->movieLink[0] != 0 && (IsMovFile(entry->movieLink) || online);
    info.visible = entry != nullptr && entry->storeURL[0] != 0 && online;
    exit.left = 5.0f;
    exit.top = kH - 37.0f;
    exit.right = 37.0f;
    exit.bottom = kH - 5.0f;
    const float s = (MoreGames_GetOptionFlags() & kOptionLargeButtons) != 0 ? 64.0f : 32.0f;
    // Right-hand button corner: s 32 gives bx 443 and by 283, s 64 gives 411 and 251. Either way
    // the info button sits 5 points from the bottom and right edges.
    const float bx = static_cast<float>(static_cast<int>(kW - s - 5.0f));
    const float by = static_cast<float>(static_cast<int>(kH - 5.0f - s));
    if (info.visible != 0) {
        info.left = bx;
        info.top = by;
        info.right = bx + s;
        info.bottom = by + s;
    }
    MoreGames_CarouselState& c = gCarousel;
    // Unpressed, the glow pulses as 0.5 + 0.5 cos at 2 radians per second, a period of pi seconds.
    // Pressed, it climbs 1 per second to full, and on release the pulse restarts from full.
    if (info.pressed == 0) {
        c.pulseTimer += 2.0f * duration;
        c.glowOpacity = std::cos(c.pulseTimer) * 0.5f + 0.5f;
    } else {
        c.glowOpacity = std::min(c.glowOpacity + duration, 1.0f);
        c.pulseTimer = 0.0f;
    }
    if (play.visible != 0) {
        // Play sits left of the info button, 32 points square in the bottom row even with large
        // buttons.
        play.left = bx - 38.0f;
        play.top = kH - 37.0f;
        play.right = bx - 6.0f;
        play.bottom = kH - 5.0f;
    }
}

void MoreGames_Render() {
    // Portrait viewport for the landscape layout. The card projection in MoreGames_RenderGame
    // rotates by -90 degrees to fit it.
    glViewport(0, 0, 320, 480);
    crSetClipRect(nullptr);
    MoreGames_Window_MakeCurrent();
    glDisable(GL_CULL_FACE);
    crDisable(GL_LIGHTING);
    glClear(GL_COLOR_BUFFER_BIT);
    const int32_t centre = MoreGames_GetIndexCenter();
    // Side cards dim as the centre card turns, down to 0.35 of their alpha at flip 1.
    const float sideAlpha = 1.0f - 0.65f * gCarousel.flip;
    // Far cards are drawn before near ones and the centre card last, so with depth testing off,
    // nearer cards cover farther ones.
    for (int32_t index : {centre - 2, centre - 1, centre + 2, centre + 1}) {
        if (EntryAt(index) != nullptr) {
            MoreGames_RenderGame(index, sideAlpha, 0);
        }
    }
    if (EntryAt(centre) != nullptr) {
        MoreGames_RenderGame(centre, 1.0f, 1);
    }
    for (uint32_t i = 0; i < kButtonCount; ++i) {
        MoreGames_RenderButton(i);
    }
}

void MoreGames_RenderGame(int32_t index, float alpha, uint8_t centred) {
    const MoreGames_Entry* entry = EntryAt(index);
    if (entry == nullptr) {
        return;
    }
    const MoreGames_CarouselState& c = gCarousel;
    const bool isCentre = index == MoreGames_GetIndexCenter();
    // Each card sets up its own projection, rotated -90 degrees about the view axis for the
    // portrait viewport, and starts its model view 2.2 units down that axis.
    crMatrixMode(GL_PROJECTION);
    crLoadIdentity();
    crRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
    crPerspective(40.0f, 1.5f, 0.5f, 128.0f);
    crMatrixMode(GL_MODELVIEW);
    crLoadIdentity();
    crTranslatef(0.0f, 0.0f, -2.2f);

    const float d = static_cast<float>(index) - c.position;
    const float ad = std::fabs(d);
    float yaw = std::clamp(-55.0f * d, -55.0f, 55.0f);
    // Placement follows the card's offset d from the position. E.g. d = 0.5 gives x 0.35; d = 2
    // gives x 1.3, yaw -55 (clamped) and z -1.
    const float x = 0.6f * d + (ad < 1.0f ? 0.1f * d : (d >= 0.0f ? 0.1f : -0.1f));
    float y = 0.16f;
    const float z = -std::min(0.7f * ad, 1.0f);
    if (isCentre) {
        // The centre card turns half a turn over the flip, and an upright back also drops 0.05
        // units.
        yaw += 180.0f * c.flip;
        if ((entry->flags & kGameBackUpright) != 0) {
            y += -0.05f * c.flip;
        }
    }
    crTranslatef(x, y, z);
    crRotatef(yaw, 0.0f, 1.0f, 0.0f);
    // Cards fade beyond one step from the centre: d = 2 keeps half its alpha, d = 3 none.
    const float cardAlpha = alpha * (1.0f - std::max(0.0f, ad - 1.0f) / 2.0f);

    crDisable(GL_DEPTH_TEST);
    crEnable(GL_TEXTURE_2D);
    crSetTexture(gTexDefault);
    const bool backShown = c.flip >= 0.5f && isCentre;
    MoreGames_ImageSlot* slot =
        MoreGames_GetImageInfo(static_cast<uint16_t>(index), backShown ? 0 : 1);
    if (isCentre) {
        crTranslatef(0.0f, -0.1f * c.flip, 0.0f);
    }
    if (!backShown) {
        if (entry->frontTexture != nullptr) {
            crSetTexture(entry->frontTexture);
        }
    } else {
        if ((entry->flags & kGameBackUpright) != 0) {
            // The back is mirrored in x so it reads the right way round after the half turn. It is
            // stretched 1.5 times, in height for upright backs and in width for others.
            crScalef(-1.0f, 1.5f, 1.0f);
        } else {
            crScalef(-1.5f, 1.0f, 1.0f);
        }
        if (entry->backTexture != nullptr) {
            crSetTexture(entry->backTexture);
        }
    }
    // Without an image slot the card draws no picture at all. u and v bound the texture
    // coordinates used for the picture.
    if (slot != nullptr) {
        const float u = slot->u;
        const float v = slot->v;
        SetRepeat(crGetState().texture);
        crBegin(kCrQuads);
        // The first quad is the reflection: it hangs below the card, mirrored about the card's
        // bottom edge, and fades from grey to black at 0.6 of the card's alpha.
        crColor4f(0.65f, 0.65f, 0.65f, 0.6f * cardAlpha);
        crTexCoord2f(0.0f, 1.0f);
        crVertex3f(-0.5f, -0.5f, 0.0f);
        crTexCoord2f(u, 1.0f);
        crVertex3f(0.5f, -0.5f, 0.0f);
        crColor4f(0.0f, 0.0f, 0.0f, 0.6f * cardAlpha);
        crTexCoord2f(u, 1.0f - v);
        crVertex3f(0.5f, -1.5f, 0.0f);
        crTexCoord2f(0.0f, 1.0f - v);
        crVertex3f(-0.5f, -1.5f, 0.0f);
        crEnd();

        crBegin(kCrQuads);
        crColor4f(1.0f, 1.0f, 1.0f, cardAlpha);
        crTexCoord2f(0.0f, 1.0f);
        crVertex3f(-0.5f, -0.5f, 0.0f);
        crTexCoord2f(u, 1.0f);
        crVertex3f(0.5f, -0.5f, 0.0f);
        crTexCoord2f(u, 1.0f - v);
        crVertex3f(0.5f, 0.5f, 0.0f);
        crTexCoord2f(0.0f, 1.0f - v);
        crVertex3f(-0.5f, 0.5f, 0.0f);
        crEnd();
    }
    if (backShown && (MoreGames_GetOptionFlags() & kOptionBackOutline) != 0) {
        crDisable(GL_TEXTURE_2D);
        crBegin(GL_LINE_LOOP);
        // The outline fades in over the second half of the flip: alpha 0 at flip 0.5, 1 at flip 1.
        crColor4f(0.85f, 0.85f, 0.85f, (c.flip - 0.5f) * 2.0f);
        crVertex3f(-0.5f, -0.5f, 0.0f);
        crVertex3f(0.5f, -0.5f, 0.0f);
        crVertex3f(0.5f, 0.5f, 0.0f);
        crVertex3f(-0.5f, 0.5f, 0.0f);
        crEnd();
        crEnable(GL_TEXTURE_2D);
    }
    if (centred != 0) {
        DrawTexts(*entry);
    }
}

void MoreGames_RenderButton(uint32_t index) {
    if (index > 5) {
        Core_FatalAlert("Error in MoreGames_RenderButton!");
    }
    const MoreGames_Button* button = MoreGames_GetButton(index);
    if (button == nullptr || button->visible == 0) {
        return;
    }
    // Buttons are drawn inside the 2D frustum, which is switched off again at the end.
    Core_Set2DFrustum(true);
    crEnable(GL_TEXTURE_2D);
    if (index == kButtonInfo) {
        // The glow's margin is fixed at the first drawing of the info button in the process.
        static const float sMargin =
            (MoreGames_GetOptionFlags() & kOptionLargeButtons) != 0 ? 40.0f : 20.0f;
        crSetTexture(gTexGlow);
        SetRepeat(gTexGlow);
        // The info glow is drawn first, behind the button, 20 points larger on each side (40 with
        // large buttons), at the pulsing opacity.
        crColor4f(1.0f, 1.0f, 1.0f, gCarousel.glowOpacity);
        TexturedQuad(button->left - sMargin, button->top - sMargin, button->right + sMargin,
                     button->bottom + sMargin);
    }
    // A pressed button uses its pressed texture when it has one; the table starts with none.
    _Core_Texture* texture = button->pressed != 0 && button->pressedTexture != nullptr
                                 ? button->pressedTexture
                                 : button->texture;
    crSetTexture(texture);
    SetRepeat(texture);
    crColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    TexturedQuad(button->left, button->top, button->right, button->bottom);
    // A pressed button gets a glow 10 points wider on each side, drawn over it at full opacity.
    if (button->pressed != 0 && gTexGlow != nullptr) {
        crSetTexture(gTexGlow);
        TexturedQuad(button->left - 10.0f, button->top - 10.0f, button->right + 10.0f,
                     button->bottom + 10.0f);
    }
    Core_Set2DFrustum(false);
}

} // namespace moregames
