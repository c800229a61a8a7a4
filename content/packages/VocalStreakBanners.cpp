// Package 0x804a8065 (five languages): the banners of the vocal scene for 10, 20 and 30 hits
// in a row.
//   0    the banners' viewport, laid over the carpet's top by the vocal scene
//   1-3  the banner animations for 10, 20 and 30 hits (1.5 s shown, first pose hidden)

#include "content/Look.h"
#include "graphics/Messages.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

TARNWICK_PACKAGE(vocal_streak_banners) {
    Description p("vocal-streak-banners", packages::kVocalStreakBanners);
    const Text5 texts[3] = {
        {"10er-Serie!", "10 in a row!", "\u00a110 seguidos!", "10 d'affil\u00e9e !", "10 di fila!"},
        {"20er-Serie!", "20 in a row!", "\u00a120 seguidos!", "20 d'affil\u00e9e !", "20 di fila!"},
        {"30er-Serie!", "30 in a row!", "\u00a130 seguidos!", "30 d'affil\u00e9e !", "30 di fila!"},
    };
    const Obj font = FontObj({look::kBoldFace, look::kTitleSize, look::kAccent, 2});
    auto banners = PassThrough(Viewport({0, 236, look::kScreenWidth, 32}));
    std::vector<Obj> animations;
    for (const Text5& text : texts) {
        const auto banner = Hidden(PassThrough(
            TextObj({0, 0, look::kScreenWidth, 32}, bundle::String(text), {font}, {1, false})));
        banners->Add(banner);
        animations.push_back(
            Clock({Animate(banner, Channel::kVisibility, {{0, 0}, {1, 1}, {1500, 1}, {1501, 0}})}));
    }
    p.Add(banners);
    for (const Obj& animation : animations) {
        p.Add(animation);
    }
    return p;
}
