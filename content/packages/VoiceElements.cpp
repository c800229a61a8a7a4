// Package 0x320064: the pictures of the voice elements.
//   0 the cue atlas, 21 elements: head, middle slice and tail of the body and the gem, by
//     look: 0-2 active, 3-6 waiting, 7-9 active in overdrive, 10-13 waiting in overdrive,
//     14-16 released early, 17-20 missed (heads and tails 18 x 44, slices 1 x 44, gems 52 x 52)
//   1 the clap atlas: 0 waiting, 1 missed (44 x 44)

#include "content/VocalLook.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;
using namespace vocallook;

namespace {

// A rounded body piece of a colour: the left cap, one slice, the right cap.
void DrawBody(Image& image, int x, Rgb colour, std::vector<Box>& cells) {
    Image pill(2 * kCapWidth, kBodyHeight);
    pill.RoundedRect(0, 0, 2 * kCapWidth, kBodyHeight, kBodyHeight / 2.0f, Opaque(colour));
    pill.FillRect(2, kBodyHeight / 2 - 2, 2 * kCapWidth - 4, 4, Opaque(look::kText, 90));
    for (int y = 0; y < kBodyHeight; ++y) {
        for (int c = 0; c < kCapWidth; ++c) {
            image.Set(x + c, y, pill.At(c, y));
            image.Set(x + kCapWidth + 1 + c, y, pill.At(kCapWidth + c, y));
        }
        image.Set(x + kCapWidth, y, pill.At(kCapWidth, y));
    }
    cells.push_back({static_cast<int16_t>(x), 0, kCapWidth, kBodyHeight});
    cells.push_back({static_cast<int16_t>(x + kCapWidth), 0, 1, kBodyHeight});
    cells.push_back({static_cast<int16_t>(x + kCapWidth + 1), 0, kCapWidth, kBodyHeight});
}

void DrawGem(Image& image, int x, Rgb colour, std::vector<Box>& cells) {
    const float c = kGemSize / 2.0f;
    image.Circle(x + c, c, c - 1, Opaque(look::kShadow, 200));
    image.Circle(x + c, c, c - 4, Opaque(colour));
    image.Circle(x + c, c - 6, c / 3, Opaque(look::kText, 110));
    cells.push_back({static_cast<int16_t>(x), 0, kGemSize, kGemSize});
}

Obj CueAtlas() {
    constexpr int kBodyWidth = 2 * kCapWidth + 1;
    Image image(6 * kBodyWidth + 3 * kGemSize, kGemSize);
    std::vector<Box> cells;
    int x = 0;
    const auto body = [&](Rgb colour) {
        DrawBody(image, x, colour, cells);
        x += kBodyWidth;
    };
    const auto gem = [&](Rgb colour) {
        DrawGem(image, x, colour, cells);
        x += kGemSize;
    };
    body(kCueActive);          // 0-2
    body(kCue);                // 3-5
    gem(kCue);                 // 6
    body(kCueOverdriveActive); // 7-9
    body(kCueOverdrive);       // 10-12
    gem(kCueOverdrive);        // 13
    body(kCueReleased);        // 14-16
    body(kCueMissed);          // 17-19
    gem(kCueMissed);           // 20
    return AtlasOf(image, cells, BitmapFormat::kRgba4444);
}

Image Clap(Rgb colour) {
    Image image(kClapSize, kClapSize);
    const float c = kClapSize / 2.0f;
    image.Triangle(c, 0, kClapSize, c, 0, c, Opaque(colour));
    image.Triangle(c, kClapSize, kClapSize, c, 0, c, Opaque(colour));
    image.Circle(c, c, 6, Opaque(look::kText, 200));
    return image;
}

} // namespace

TARNWICK_PACKAGE(voice_elements) {
    Description p("voice-elements", packages::kVoiceElements);
    p.Add(CueAtlas());
    Image claps(2 * kClapSize, kClapSize);
    claps.Draw(Clap(kClap), 0, 0);
    claps.Draw(Clap(kCueMissed), kClapSize, 0);
    p.Add(Atlas(claps, kClapSize, BitmapFormat::kRgba4444));
    return p;
}
