// Package 0x1f003e: the musician select screen.
//   0 the root viewport; 1 the select soft key (hidden: the rows are chosen by touch), 2 the
//     back soft key
//   3 the instrument list: rows bass (66), guitar (67), drums (68), vocals (69); each row's
//     children: 0 name, 1 icon (frames 0-3 selected looks, 4-7 plain), 2 overlay shown while
//     the row is disabled, 3 best score, 4 name of the device holding the instrument, 5 that
//     device's difficulty (4 and 5 hidden outside a band game)
//   4 the difficulty list (easy 70, medium 71, hard 72; child 0 of each row its caption),
//     hidden until an instrument is chosen
//   5 the song caption, scrolling in the viewport 6
//   7 the musicians' idle animation: a node animation whose children bob each member
//   8, 9, 10 the difficulty list's opening, closing and switching animations
//   11 the musicians view, holding a 3D view of the band members of package 0x1f803f
//   12, 14, 15 the header sprites, taking the bitmaps 13, 16, 17 in the leaderboard look
//   18 the difficulty frame; 19 and 22 its top and bottom bars; 21 and 24 their right caps

#include <cmath>

#include "content/RoadLook.h"
#include "content/SoftKeys.h"
#include "graphics/Messages.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

constexpr int16_t kListWidth = 140;
constexpr int16_t kRowHeight = 56;
constexpr int16_t kListTop = 214;
constexpr int16_t kDifficultyRowHeight = 44;
constexpr int16_t kFrameLeft = 140;
constexpr int kTitle = 278;
constexpr int kInstrumentNames = 245; // menu texts by instrument: guitar, bass, drums, vocals
constexpr int kDifficultyNames = 210;

// Row r's instrument (bass, guitar, drums, vocals) and its command.
constexpr int kRowInstrument[4] = {1, 0, 2, 3};
constexpr int16_t kRowCommand[4] = {66, 67, 68, 69};

// Instrument icons, 24 x 24: frames 0-3 (guitar, bass, drums, vocals) lit, 4-7 plain.
Image Icons() {
    Image strip(8 * 24, 24);
    for (int frame = 0; frame < 8; ++frame) {
        const int instrument = frame % 4;
        const Rgb colour = frame < 4 ? look::kAccent : look::kLane[instrument];
        const int x = frame * 24;
        switch (instrument) {
        case 0: // guitar: a body and a neck
            strip.Circle(x + 9.0f, 16.0f, 6.0f, Opaque(colour));
            strip.FillRect(x + 12, 3, 3, 12, Opaque(colour));
            break;
        case 1: // bass: a longer neck
            strip.Circle(x + 8.0f, 17.0f, 5.5f, Opaque(colour));
            strip.FillRect(x + 11, 1, 3, 15, Opaque(colour));
            break;
        case 2: // drums: a drum
            strip.RoundedRect(x + 3, 8, 18, 12, 3.0f, Opaque(colour));
            break;
        default: // vocals: a microphone
            strip.Circle(x + 12.0f, 7.0f, 5.0f, Opaque(colour));
            strip.FillRect(x + 11, 11, 3, 11, Opaque(colour));
            break;
        }
    }
    return strip;
}

// The band members of the characters package: skinned mesh 14 + 3c of member c.
constexpr float kPi = 3.14159265f;

// Where member c stands across the view (feet at y = -1).
packwriter::Vec3 Place(int c, float lift) {
    return {-1.65f + 1.1f * static_cast<float>(c), lift, 0.0f};
}

// Member c bobs on the beat: down a little and back every 1.2 s, each a quarter beat later.
std::vector<int16_t> Bob(int c) {
    constexpr int32_t kPeriod = 1200;
    const int32_t offset = kPeriod * c / 4;
    std::vector<packwriter::TrackKey> keys;
    for (int i = 0; i <= 4; ++i) {
        const int32_t t = kPeriod * i / 4;
        const float lift = -0.06f *
                           (1.0f - std::cos(2 * kPi * static_cast<float>(t + offset) /
                                            static_cast<float>(kPeriod))) /
                           2;
        const packwriter::Vec3 at = Place(c, lift);
        keys.push_back({t, {at.x, at.y, at.z, 0}});
    }
    return packwriter::TrackBlock(packwriter::kTranslationTrack, keys, kPeriod);
}

Image Bar(int width, int height, Rgb colour) {
    Image image(width, height);
    image.FillRect(0, 0, width, height, Opaque(colour));
    return image;
}

} // namespace

TARNWICK_PACKAGE(musician_select) {
    Description p("musician-select", packages::kMusicianSelect);
    p.DependsOn({packages::kSoftKeys, packages::kMenuFonts, packages::kAppTexts,
                 packages::kMenuTexts, packages::kMenuTransition, packages::kPackage32,
                 packages::kPackage12, packages::kPackage26, packages::kCharacters});
    const Obj icons = Atlas(Icons(), 24);
    std::vector<Obj> rows;
    for (int r = 0; r < 4; ++r) {
        auto row = Selection({0, static_cast<int16_t>(r * kRowHeight), kListWidth, kRowHeight},
                             kRowCommand[r]);
        row->Add(
            road::MenuText({36, 6, kListWidth - 40, 20}, kInstrumentNames + kRowInstrument[r], 69));
        row->Add(IndexedSprite({6, 16, 24, 24}, icons, 4 + kRowInstrument[r]));
        row->Add(Hidden(Shape({0, 0, kListWidth, kRowHeight}, look::kBackground, 160)));
        row->Add(road::MenuText({36, 30, kListWidth - 40, 18}, -1, 67));
        row->Add(Hidden(road::MenuText({36, 30, kListWidth - 40, 18}, -1, 72)));
        row->Add(Hidden(road::MenuText({36, 30, kListWidth - 40, 18}, -1, 67, {2, false})));
        rows.push_back(row);
    }
    const auto instruments =
        road::List({0, kListTop, kListWidth, 4 * kRowHeight}, kRowHeight, rows);
    std::vector<Obj> difficultyRows;
    for (int d = 0; d < 3; ++d) {
        difficultyRows.push_back(road::Row(104, kDifficultyRowHeight, static_cast<int16_t>(70 + d),
                                           kDifficultyNames + d));
    }
    const auto difficulties = Hidden(
        road::List({12, 14, 104, 3 * kDifficultyRowHeight}, kDifficultyRowHeight, difficultyRows));
    const auto topBar = Sprite({0, 0, 154, 4}, Bitmap(Bar(8, 4, look::kAccent)));
    const auto topCap = Sprite({176, 0, 8, 4}, Bitmap(Bar(8, 4, look::kPanelEdge)));
    const auto bottomBar = Sprite({0, 160, 154, 4}, Bitmap(Bar(8, 4, look::kAccent)));
    const auto bottomCap = Sprite({176, 160, 8, 4}, Bitmap(Bar(8, 4, look::kPanelEdge)));
    const auto frame = Viewport({kFrameLeft, kListTop, 184, 164});
    frame->Add(Shape({0, 0, 180, 164}, look::kPanel, 220));
    frame->Add(topBar)->Add(topCap)->Add(bottomBar)->Add(bottomCap)->Add(difficulties);
    const auto caption = road::MenuText({0, 2, 300, 20}, -1, 1);
    const auto captionView = Viewport({10, 40, 300, 24})->Clip();
    captionView->Add(caption);
    const Obj header = Bitmap(Bar(300, 2, look::kAccent));
    const Obj headerBoard = Bitmap(Bar(300, 2, look::kLane[3]));
    const auto headerSprite = Sprite({10, 66, 300, 2}, header);
    // The four musicians in 3D, each on a translation node that bobs.
    std::vector<Obj> standing;
    std::vector<Obj> bobs;
    for (int c = 0; c < 4; ++c) {
        standing.push_back(Translation3D(From(packages::kCharacters, 14 + 3 * c), Place(c, 0)));
        bobs.push_back(NodeAnimationObj(TransformAnimation({Bob(c)}), standing.back()));
    }
    packwriter::Viewport3DForm camera;
    camera.eye = {0.0f, 0.12f, 6.0f};
    camera.front = 0.5f;
    camera.back = 30.0f;
    camera.halfHeight = 0.23f;
    const auto view = Viewport({0, 64, 320, 150});
    view->Add(View3D({0, 0, 320, 150}, camera, Group3D(standing)));
    const Obj sideLeft = Bitmap(Bar(4, 150, look::kPanelEdge));
    const Obj sideLeftBoard = Bitmap(Bar(4, 150, look::kAccent));
    const auto leftSprite = Sprite({2, 64, 4, 150}, sideLeft);
    const auto rightSprite = Sprite({314, 64, 4, 150}, sideLeft);
    const auto root = Viewport(look::kScreen);
    root->Add(Shape(look::kScreen, look::kBackground));
    root->Add(road::MenuText({0, 8, 320, 28}, kTitle, road::kTitleFont, {1, false}));
    root->Add(captionView)->Add(headerSprite)->Add(view)->Add(leftSprite)->Add(rightSprite);
    root->Add(instruments)->Add(frame);
    const auto select = softkeys::UnusedKey(softkeys::kSelect);
    const auto back = softkeys::Key(softkeys::kClear, -68);
    root->Add(select)->Add(back);
    p.Add(root);
    p.Add(select);
    p.Add(back);
    p.Set(3, instruments);
    p.Set(4, difficulties);
    p.Set(5, caption);
    p.Set(6, captionView);
    p.Set(7, NodeAnimationObj(nullptr, nullptr, bobs));
    const std::vector<Key> open = {{0, 0}, {200, 255}};
    const std::vector<Key> close = {{0, 255}, {150, 0}};
    const std::vector<Key> change = {{0, 120}, {150, 255}};
    p.Set(8, Clock({Animate(difficulties, Channel::kOpacity, open)}));
    p.Set(9, Clock({Animate(difficulties, Channel::kOpacity, close)}));
    p.Set(10, Clock({Animate(difficulties, Channel::kOpacity, change)}));
    p.Set(11, view);
    p.Set(12, headerSprite);
    p.Set(13, headerBoard);
    p.Set(14, leftSprite);
    p.Set(15, rightSprite);
    p.Set(16, sideLeftBoard);
    p.Set(17, sideLeftBoard);
    p.Set(18, frame);
    p.Set(19, topBar);
    p.Set(21, topCap);
    p.Set(22, bottomBar);
    p.Set(24, bottomCap);
    return p;
}
