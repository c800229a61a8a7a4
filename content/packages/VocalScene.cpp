// Package 0x308061: the vocal game scene. The upper half holds the head-up display's places,
// the lower half the carpet (with the pitch line, the voice elements and the streak banners
// over it), where the singer taps the four bands.
//   0 the root viewport, 1 the select soft key (hidden: its corner lies on the bottom band),
//   2 the clear soft key (pause)
//   3 the carpet viewport (0, 228, 320 x 247, clipped); the voice elements attach here
//   4 the streak meter box, 6 the animated background, 7 the crowd meter
//   8-15 the streak meter's animations: 8 the box comes in, 9 it goes out, 10 the red glow
//   (a multiplier lost), 11 the white glow, 12 overdrive (the golden halo pulses), 13 the
//   digit feedback's burst, 14 the box comes in after the feedback, 15 the box blinks as
//   its digit changes; 16 its overdrive sprite, 17, 18 its wheel (frame 0 empty, frames
//   1-10 notches) and box, 19, 20 its box atlases (normal, maximum multiplier)
//   21-25 the digit animations of x2, x3, x4, x6 and x8: until 825 ms the feedback (the
//   multiplier large over the display, sliding into the box from 500 ms), from 825 ms the
//   digit in the box (the box part ends at 1056 ms, where a digit shown at once starts)
//   26 the score, 27 the overdrive meter with 28 its ready animation, 29 the animation's
//   key-frame sequence (the meter stretches it to the length), 30 the animation's length,
//   31 its fill bar, 32 its ready indicator
//   33, 34 the song's title and band (filled by the intro), 35 the instrument icon,
//   36 the intro sequence, 37 the second intro sequence (also the saved animation),
//   38-41 the icon frames of guitar, bass, drums and vocals
//   43 the outro sequence, 44 the second outro sequence (also the failed animation)
//   45-48 the head-up display's 3D anchors (star rating, band multiplier, unison bonus, saved
//   bandmates and the overdrive hint) in a 3D view over the whole screen
//   49 the feedback's burst, 50-54 the feedback captions and 55-59 the box's digits of x2,
//   x3, x4, x6 and x8, 60, 61 the red and the white glow

#include <cmath>

#include "content/HudScene.h"
#include "content/SoftKeys.h"
#include "content/VocalLook.h"
#include "graphics/Messages.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;
using namespace vocallook;

namespace {

constexpr int kTitleFont = MenuFontsEntries::kTitle;
constexpr int kBodyFont = 35;
constexpr int kDigitFont = 99;
constexpr int kPitchLineViewport = 33;
constexpr int kCarpetLookViewport = 8;

// Four 24 x 24 instrument icons: guitar, bass, drums, vocals as simple shapes.
Obj InstrumentIcons() {
    Image strip(4 * 24, 24);
    for (int i = 0; i < 4; ++i) {
        const int x = i * 24;
        strip.Circle(x + 12, 12, 11, Opaque(look::kPanel));
        strip.Circle(x + 12, 12, 6 + i, Opaque(look::kAccent, 200));
    }
    return Atlas(strip, 24, BitmapFormat::kRgba4444);
}

// The streak meter: the box on the screen, the wheel and the multiplier box inside it.
constexpr Box kStreakBox{240, 64, 72, 72};
constexpr int16_t kWheelSize = 64;
constexpr Box kBoxInMeter{18, 18, 36, 36};
constexpr int kMultipliers[5] = {2, 3, 4, 6, 8};
// The digit animations' parts: the feedback until 825 ms, the box part until 1056 ms (the
// times at which the meter starts a digit shown at once); the glows rest at 990 ms.
constexpr int32_t kFeedbackEndMs = 825;
constexpr int32_t kBoxPartEndMs = 1056;
constexpr int32_t kGlowRestMs = 990;
// The feedback caption: large over the middle of the display, then into the box.
constexpr Box kFeedbackCaption{100, 92, 120, 32};
constexpr int16_t kCaptionInBoxX = kStreakBox.x + kStreakBox.width / 2 - kFeedbackCaption.width / 2;
constexpr int16_t kCaptionInBoxY =
    kStreakBox.y + kStreakBox.height / 2 - kFeedbackCaption.height / 2;
constexpr int32_t kCaptionSlideMs = 500;
constexpr Box kBurst{96, 76, 128, 64};

float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// The wheel: frame 0 a dark ring of ten notches, frame k (1-10) with k notches lit clockwise
// from the top.
Obj WheelAtlas() {
    Image strip(11 * kWheelSize, kWheelSize);
    const float c = kWheelSize / 2.0f;
    for (int frame = 0; frame <= 10; ++frame) {
        for (int y = 0; y < kWheelSize; ++y) {
            for (int x = 0; x < kWheelSize; ++x) {
                const float dx = x + 0.5f - c, dy = y + 0.5f - c;
                const float r = std::hypot(dx, dy);
                // Clockwise from the top, in notches of 36 degrees with a 6 degree gap.
                const float turn = std::atan2(dx, -dy) / 6.2831853f;
                const float notches = (turn < 0.0f ? turn + 1.0f : turn) * 10.0f;
                const int notch = static_cast<int>(notches);
                const float inNotch = notches - static_cast<float>(notch);
                const float edge = Clamp01(std::fmin(r - 20.0f, 30.0f - r) + 0.5f);
                const float gap = Clamp01(std::fmin(inNotch, 1.0f - inNotch) * 60.0f - 0.5f);
                if (edge <= 0.0f) {
                    continue;
                }
                const Rgb colour = notch < frame ? look::kAccent : look::kPanelEdge;
                strip.Blend(frame * kWheelSize + x, y, Opaque(look::kShadow, 200), edge);
                strip.Blend(frame * kWheelSize + x, y, Opaque(colour), edge * gap);
            }
        }
    }
    return Atlas(strip, kWheelSize, BitmapFormat::kRgba4444);
}

// The multiplier box: a panel with a light edge, or at the maximum multiplier a deep gold
// one with a thick accent edge.
Obj BoxAtlas(bool maximum) {
    Image box(kBoxInMeter.width, kBoxInMeter.height);
    box.RoundedRect(0, 0, kBoxInMeter.width, kBoxInMeter.height, 7,
                    Opaque(maximum ? Rgb{120, 70, 12} : look::kPanel, 235));
    box.RoundedFrame(0, 0, kBoxInMeter.width, kBoxInMeter.height, 7, maximum ? 3.0f : 2.0f,
                     Opaque(maximum ? look::kAccent : look::kPanelEdge));
    return Atlas(box, kBoxInMeter.width, BitmapFormat::kRgba4444);
}

// A soft ring of light around the wheel, brightest at radius 31 of its 72 x 72 picture.
Image Ring(Rgb colour) {
    Image image(kStreakBox.width, kStreakBox.height);
    const float c = kStreakBox.width / 2.0f;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const float r = std::hypot(x + 0.5f - c, y + 0.5f - c);
            const float strength = Clamp01(1.0f - std::fabs(r - 31.0f) / 5.0f);
            image.Set(x, y, Opaque(colour, static_cast<uint8_t>(std::lround(255.0f * strength))));
        }
    }
    return image;
}

// The feedback's burst: accent rays fading out from the middle.
Obj Burst() {
    Image image(kBurst.width, kBurst.height);
    const float cx = kBurst.width / 2.0f, cy = kBurst.height / 2.0f;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const float dx = (x + 0.5f - cx) / cx, dy = (y + 0.5f - cy) / cy;
            const float r = std::hypot(dx, dy);
            const float rays = 0.55f + 0.45f * std::cos(12.0f * std::atan2(dy, dx));
            const float strength = Clamp01(1.0f - r) * rays;
            image.Set(x, y,
                      Opaque(look::kAccent, static_cast<uint8_t>(std::lround(200.0f * strength))));
        }
    }
    return Bitmap(image, BitmapFormat::kRgba4444);
}

// Keys that hold `value` from `from` on, after `before` until then.
std::vector<Key> Step(int32_t before, int32_t from, int32_t value) {
    return {{0, before}, {from - 1, before}, {from, value}};
}

// Visibility keys: shown from `from` until just before `until`, hidden before and after.
std::vector<Key> Shown(int32_t from, int32_t until) {
    std::vector<Key> keys = Step(0, from, 1);
    if (from == 1) {
        keys.erase(keys.begin()); // the key at 0 is the one before `from`
    }
    keys.push_back({until - 1, 1});
    keys.push_back({until, 0});
    return keys;
}

// The overdrive halo's pulse, long enough for any overdrive.
std::vector<Key> Pulse() {
    std::vector<Key> keys;
    for (int32_t t = 0; t <= 32000; t += 400) {
        keys.push_back({t, t % 800 == 0 ? 255 : 130});
    }
    return keys;
}

} // namespace

TARNWICK_PACKAGE(vocal_scene) {
    Description p("vocal-scene", packages::kVocalScene);
    // The game library loads these with the vocal scene.
    p.DependsOn({packages::kAppTexts, packages::kSoftKeys, packages::kPackage135,
                 packages::kMenuFonts, packages::kGameplayHud, packages::kPackage137,
                 packages::kPitchLine, packages::kVoiceCarpet, packages::kVoiceElements,
                 packages::kVocalStreakBanners, packages::kGameplayTexts});

    const Obj icons = InstrumentIcons();
    const auto background = Viewport({0, 0, look::kScreenWidth, kCarpet.y});
    const auto crowd = Viewport({4, 8, 56, 184});
    const auto score = Viewport({200, 8, 112, 28});
    const auto fill = Viewport({0, 0, 124, 12});
    const auto ready = IndexedSprite({230, 0, 24, 24}, icons, 3);
    const auto overdrive = Viewport({56, 196, 256, 24});
    overdrive->Add(Shape({0, 6, 256, 12}, look::kPanel))->Add(fill)->Add(ready);
    // The streak meter: the glows and the overdrive halo around the wheel, the box in its
    // middle with the multiplier's digit; the feedback over the display's middle.
    const Obj normalBox = BoxAtlas(false);
    const Obj maximumBox = BoxAtlas(true);
    const auto redGlow = Hidden(Sprite({0, 0, kStreakBox.width, kStreakBox.height},
                                       Bitmap(Ring({255, 40, 30}), BitmapFormat::kRgba4444)));
    const auto whiteGlow = Hidden(Sprite({0, 0, kStreakBox.width, kStreakBox.height},
                                         Bitmap(Ring(look::kText), BitmapFormat::kRgba4444)));
    const auto overdriveSprite = Hidden(
        IndexedSprite({0, 0, kStreakBox.width, kStreakBox.height},
                      Atlas(Ring(kCueOverdrive), kStreakBox.width, BitmapFormat::kRgba4444), 0));
    const int16_t wheelAt = (kStreakBox.width - kWheelSize) / 2;
    const auto wheel = IndexedSprite({wheelAt, wheelAt, kWheelSize, kWheelSize}, WheelAtlas(), 0);
    const auto box = Hidden(IndexedSprite(kBoxInMeter, normalBox, 0));
    const auto streakBox = Viewport(kStreakBox);
    streakBox->Add(redGlow)->Add(whiteGlow)->Add(overdriveSprite)->Add(wheel)->Add(box);
    const auto burst = Hidden(PassThrough(Sprite(kBurst, Burst())));
    std::vector<std::shared_ptr<TextNode>> captions, digits;
    for (int m : kMultipliers) {
        const Obj text = bundle::String("x" + std::to_string(m));
        captions.push_back(Hidden(PassThrough(TextObj(
            kFeedbackCaption, text, {From(packages::kMenuFonts, kTitleFont)}, {1, false}))));
        digits.push_back(
            Hidden(PassThrough(TextObj({kBoxInMeter.x, 24, kBoxInMeter.width, 24}, text,
                                       {From(packages::kMenuFonts, kDigitFont)}, {1, false}))));
        streakBox->Add(digits.back());
    }

    const auto carpet = Viewport(kCarpet)->Clip();
    carpet->Add(From(packages::kVoiceCarpet, kCarpetLookViewport));

    const auto title = TextObj({0, 96, look::kScreenWidth, 28}, nullptr,
                               {From(packages::kMenuFonts, kTitleFont)}, {1, false});
    const auto band = TextObj({0, 128, look::kScreenWidth, 22}, nullptr,
                              {From(packages::kMenuFonts, kBodyFont)}, {1, false});
    const auto icon = IndexedSprite({148, 156, 24, 24}, icons, 3);
    const auto veil = PassThrough(Shape(look::kScreen, look::kShadow, 0));

    const auto select = softkeys::UnusedKey(softkeys::kSelect);
    const auto pause = softkeys::Key(softkeys::kClear, -18);

    std::vector<Obj> anchors;
    for (int i = 0; i < 4; ++i) {
        anchors.push_back(hudscene::Group());
    }

    auto root = Viewport(look::kScreen);
    root->Add(Shape(look::kScreen, look::kBackground))
        ->Add(background)
        ->Add(crowd)
        ->Add(score)
        ->Add(overdrive)
        ->Add(streakBox)
        ->Add(burst);
    for (const auto& caption : captions) {
        root->Add(caption);
    }
    root->Add(carpet)
        ->Add(From(packages::kPitchLine, kPitchLineViewport))
        ->Add(From(packages::kVocalStreakBanners, 0))
        ->Add(hudscene::ScreenView(hudscene::Group(anchors)))
        ->Add(title)
        ->Add(band)
        ->Add(icon)
        ->Add(select)
        ->Add(pause)
        ->Add(veil);

    p.Add(root);      // 0
    p.Add(select);    // 1
    p.Add(pause);     // 2
    p.Add(carpet);    // 3
    p.Add(streakBox); // 4
    p.Set(6, background);
    p.Add(crowd); // 7
    // The box comes in and goes out in the time of the digit's box part.
    constexpr int32_t kBoxMs = kBoxPartEndMs - kFeedbackEndMs;
    p.Add(Clock({Animate(box, Channel::kVisibility, {{0, 1}}),
                 Animate(box, Channel::kOpacity, {{0, 0}, {kBoxMs, 255}})})); // 8
    p.Add(Clock({Animate(box, Channel::kVisibility, {{0, 1}, {kBoxMs - 1, 1}, {kBoxMs, 0}}),
                 Animate(box, Channel::kOpacity, {{0, 255}, {kBoxMs, 0}})})); // 9
    // The glows flare and fade to their rest at 990 ms, hidden there. Their first pose is
    // hidden too: starting the red glow resets the white one to 0.
    for (const auto& glow : {redGlow, whiteGlow}) {
        p.Add(Clock({Animate(glow, Channel::kVisibility, Shown(1, kGlowRestMs)),
                     Animate(glow, Channel::kOpacity, {{0, 230}, {kGlowRestMs, 0}})})); // 10, 11
    }
    p.Add(Clock({Animate(overdriveSprite, Channel::kOpacity, Pulse())})); // 12
    // The burst behind the feedback: out of sight at 0, so a feedback skipped leaves none.
    const auto burstKeys = [&] {
        return std::vector<Obj>{
            Animate(burst, Channel::kVisibility, Shown(1, kFeedbackEndMs)),
            Animate(burst, Channel::kOpacity, {{0, 0}, {1, 255}, {300, 180}, {kFeedbackEndMs, 0}})};
    };
    p.Add(Clock(burstKeys())); // 13
    std::vector<Obj> boxAfterFeedback = burstKeys();
    boxAfterFeedback.push_back(Animate(box, Channel::kVisibility, Step(0, kFeedbackEndMs, 1)));
    boxAfterFeedback.push_back(
        Animate(box, Channel::kOpacity, {{0, 0}, {kFeedbackEndMs, 0}, {kBoxPartEndMs, 255}}));
    p.Add(Clock(boxAfterFeedback)); // 14
    p.Add(Clock({Animate(box, Channel::kVisibility, {{0, 1}}),
                 Animate(box, Channel::kOpacity,
                         {{0, 255},
                          {kFeedbackEndMs, 255},
                          {(kFeedbackEndMs + kBoxPartEndMs) / 2, 110},
                          {kBoxPartEndMs, 255}})})); // 15
    p.Add(overdriveSprite);                          // 16
    p.Add(wheel);                                    // 17
    p.Add(box);                                      // 18
    p.Add(normalBox);                                // 19
    p.Add(maximumBox);                               // 20
    // Each digit: its caption shows large, slides into the box and goes as the digit shows
    // in the box. At 0 nothing shows, so a digit animation reset leaves nothing behind.
    for (size_t i = 0; i < captions.size(); ++i) {
        const int16_t x = kFeedbackCaption.x, y = kFeedbackCaption.y;
        p.Add(
            Clock({Animate(captions[i], Channel::kVisibility, Shown(1, kFeedbackEndMs)),
                   Animate(captions[i], Channel::kPosition,
                           {{0, x, y},
                            {kCaptionSlideMs, x, y},
                            {kFeedbackEndMs, kCaptionInBoxX, kCaptionInBoxY}},
                           2),
                   Animate(digits[i], Channel::kVisibility, Step(0, kFeedbackEndMs, 1))})); // 21-25
    }
    p.Add(score);     // 26
    p.Add(overdrive); // 27
    const Obj readyKeys = KeyFrames({{0, 3}, {300, 2}, {600, 3}});
    p.Add(Clock({AnimateWith(ready, Channel::kFrame, readyKeys)})); // 28
    p.Add(readyKeys);                                               // 29
    p.Add(Int(600));                                                // 30
    p.Add(fill);                                                    // 31
    p.Add(ready);                                                   // 32
    p.Add(title);                                                   // 33
    p.Add(band);                                                    // 34
    p.Add(icon);                                                    // 35
    // The intro shows the title, band and icon for 3.5 s; the outro darkens the screen.
    p.Add(Sequence({Animate(title, Channel::kVisibility, {{0, 1}, {3500, 1}, {3501, 0}}),
                    Animate(band, Channel::kVisibility, {{0, 1}, {3500, 1}, {3501, 0}}),
                    Animate(icon, Channel::kVisibility, {{0, 1}, {3500, 1}, {3501, 0}})},
                   {{0, 4000}, {0, 4000}, {0, 4000}}));                                // 36
    p.Add(Sequence({Animate(icon, Channel::kFrame, {{0, 3}, {500, 3}})}, {{0, 500}})); // 37
    for (int i = 0; i < 4; ++i) {
        p.Add(Int(i)); // 38-41
    }
    p.Set(43, Sequence({Animate(veil, Channel::kOpacity, {{0, 0}, {967, 200}})}, {{0, 967}}));
    p.Add(Sequence({Animate(icon, Channel::kFrame, {{0, 3}, {500, 3}})}, {{0, 500}})); // 44
    for (const Obj& anchor : anchors) {
        p.Add(anchor); // 45-48
    }
    p.Add(burst); // 49
    for (const auto& caption : captions) {
        p.Add(caption); // 50-54
    }
    for (const auto& digit : digits) {
        p.Add(digit); // 55-59
    }
    p.Add(redGlow);   // 60
    p.Add(whiteGlow); // 61
    return p;
}
