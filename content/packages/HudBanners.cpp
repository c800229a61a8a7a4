// Package 0x804d0075 (five languages): the banners of the head-up display's 3D plane: a
// failed bandmate and the saves, the prompt to deploy overdrive (also the overdrive hint) and
// the unison bonus.
//   0-5    groups: 0 the failed/saved banner's content, 1-3 the three save markers' places,
//          4 the local instrument's place, 5 the prompt's content
//   6      the failed/saved banner (its child holds groups 0-4)
//   7, 8, 9, 12, 14  the failed banner's pieces: title, message, saves caption and two
//          rules; 10 / 11 a spent / free save marker; 13 the saved title
//   15     the prompt (its child is group 5); 16 its caption for a failed bandmate, 17, 18
//          its two lines (also the hint's)
//   19-22  the local instrument's sign: guitar, bass, drums, vocals
//   23     the banner's animation (it drops in over 400 ms)
//   24, 25 the prompt's animations: sliding in (400 ms) and its second line nodding
//   26     the prompt's texture, 27 the saved title's texture
//   28     the failed/saved root (the game puts 6 or 15 in it)
//   29     the unison slots' parent; 30-33 the slot groups of an even count, 34-36 of an odd
//          count; 37 the unison frame (holding its rules and 29); 38-41 / 42-44 the slots'
//          places, even / odd
//   45-48  the instruments' unison icons (guitar, bass, drums, vocals), 49 the unison title
//   50-53  the icons' appearances, 54 / 55 the lit / unlit icons' texture (a cell per
//          instrument)
//   56     the unison frame's animation (it drops in over 400 ms)
//   57     the unison root

#include "content/HudScene.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;
using hudscene::Group;
using hudscene::Quad;
using hudscene::RowOf;
using hudscene::Translate;

namespace {

constexpr int kRows = 8;

Obj Icons(Rgb colour, bool dim) {
    Image strip(128, 32);
    for (int i = 0; i < 4; ++i) {
        hudscene::DrawInstrumentIcon(strip, i * 32, 0, 32, i, colour);
        if (dim) {
            strip.Circle(i * 32 + 16.0f, 16.0f, 15.5f, Opaque(look::kShadow, 90));
        }
    }
    return hudscene::TextureOf(Bitmap(strip, BitmapFormat::kRgba4444));
}

Obj Markers() {
    Image strip(64, 32);
    strip.Circle(16.0f, 16.0f, 10.0f, Opaque(look::kTextDisabled));
    strip.Circle(48.0f, 16.0f, 10.0f, Opaque({90, 220, 110}));
    strip.Circle(48.0f, 16.0f, 5.0f, Opaque({200, 255, 210}));
    return hudscene::TextureOf(Bitmap(strip, BitmapFormat::kRgba4444));
}

hudscene::UvBox CellOf(int cell, int cells) {
    return {static_cast<float>(cell) / cells, 0.0f, static_cast<float>(cell + 1) / cells, 1.0f};
}

} // namespace

TARNWICK_PACKAGE(hud_banners) {
    Description p("hud-banners", packages::kHudBanners);
    p.DependsOn(
        {packages::kOverdriveTutorialRoot, packages::kBandMultiplier, packages::kPackage137});
    const Rgba panel = Opaque(look::kPanel, 230);
    const Obj words = hudscene::AlphaAppearance(hudscene::TextureOf(hudscene::TextBitmap(
        {{"Ausgefallen!", "Failed!", "\u00a1Eliminado!", "\u00c9limin\u00e9 !", "Eliminato!"},
         {"Warte auf Rettung", "Wait to be saved", "Espera el rescate", "Attends du secours",
          "Aspetta i soccorsi"},
         {"Rettungen", "Saves", "Rescates", "Sauvetages", "Salvataggi"},
         {"Unisono-Bonus!", "Unison bonus!", "\u00a1Bonus un\u00edsono!", "Bonus unisson !",
          "Bonus unisono!"},
         {"Bandkollege raus!", "Bandmate failed!", "\u00a1Compa\u00f1ero fuera!",
          "Un membre a chut\u00e9 !", "Compagno fuori!"},
         {"", "", "", "", ""},
         {"", "", "", "", ""},
         {"", "", "", "", ""}},
        256, 32, 18, look::kText, panel)));
    const Obj promptTexture = hudscene::TextureOf(hudscene::TextBitmap(
        {{"Overdrive bereit!", "Overdrive ready!", "\u00a1Overdrive listo!",
          "Overdrive pr\u00eat !", "Overdrive pronto!"},
         {"Jetzt einsetzen!", "Use it now!", "\u00a1\u00dasalo ya!", "Utilise-le !", "Usalo ora!"}},
        256, 32, 18, look::kAccent, panel));
    const Obj savedTexture = hudscene::TextureOf(hudscene::TextBitmap(
        {{"Gerettet!", "Saved!", "\u00a1Rescatado!", "Sauv\u00e9 !", "Salvato!"}}, 256, 32, 20,
        {90, 220, 110}, panel));
    const Obj prompt = hudscene::AlphaAppearance(promptTexture);
    const Obj saved = hudscene::AlphaAppearance(savedTexture);
    const Obj markers = hudscene::AlphaAppearance(Markers());
    const Obj signs = hudscene::AlphaAppearance(Icons(look::kText, false));
    const Obj lit = Icons(look::kAccent, false);
    const Obj unlit = Icons(look::kTextDim, true);

    std::vector<Obj> groups;
    for (int g = 0; g < 6; ++g) {
        groups.push_back(Group());
    }
    const Obj bannerNode = Translate(Group({groups[0], Translate(groups[1], {-28, 0, 0}), groups[2],
                                            Translate(groups[3], {28, 0, 0}), groups[4]}),
                                     {});
    std::vector<Obj> pieces(17); // by entry - 6
    pieces[7 - 6] = Translate(Quad({32, 150, 256, 32}, words, RowOf(0, kRows)), {});
    pieces[8 - 6] = Translate(Quad({32, 182, 256, 32}, words, RowOf(1, kRows)), {});
    pieces[9 - 6] = Translate(Quad({32, 214, 256, 32}, words, RowOf(2, kRows)), {});
    pieces[10 - 6] = Translate(Quad({148, 246, 24, 24}, markers, CellOf(0, 2)), {});
    pieces[11 - 6] = Translate(Quad({148, 246, 24, 24}, markers, CellOf(1, 2)), {});
    pieces[12 - 6] = Translate(Quad({48, 146, 224, 3}, words, RowOf(7, kRows)), {});
    pieces[13 - 6] = Translate(Quad({32, 182, 256, 32}, saved), {});
    pieces[14 - 6] = Translate(Quad({48, 274, 224, 3}, words, RowOf(7, kRows)), {});
    const Obj promptNode = Translate(groups[5], {});
    pieces[16 - 6] = Translate(Quad({32, 130, 256, 32}, words, RowOf(4, kRows)), {});
    pieces[17 - 6] = Translate(Quad({32, 162, 256, 32}, prompt, RowOf(0, 2)), {});
    pieces[18 - 6] = Translate(Quad({32, 194, 256, 32}, prompt, RowOf(1, 2)), {});
    for (int i = 0; i < 4; ++i) {
        pieces[19 + i - 6] = Translate(Quad({144, 278, 32, 32}, signs, CellOf(i, 4)), {});
    }

    // The unison banner.
    const Obj slotParent = Group();
    std::vector<Obj> evenSlots, oddSlots, evenPlaces, oddPlaces;
    for (int s = 0; s < 4; ++s) {
        evenSlots.push_back(Group());
        evenPlaces.push_back(Translate(evenSlots.back(), {-60.0f + 40.0f * s, 0, 0}));
    }
    for (int s = 0; s < 3; ++s) {
        oddSlots.push_back(Group());
        oddPlaces.push_back(Translate(oddSlots.back(), {-40.0f + 40.0f * s, 0, 0}));
    }
    // The frame also holds an empty quad wearing the unlit texture: the game swaps the icons'
    // textures, and an object the package's entries no longer reach is never destroyed.
    const Obj frame =
        Translate(Group({Quad({48, 120, 224, 3}, words, RowOf(7, kRows)),
                         Quad({48, 210, 224, 3}, words, RowOf(7, kRows)),
                         Quad({0, 0, 0, 0}, hudscene::AlphaAppearance(unlit)), slotParent}),
                  {});
    std::vector<Obj> iconAppearances, iconNodes;
    for (int i = 0; i < 4; ++i) {
        iconAppearances.push_back(hudscene::AlphaAppearance(unlit));
        iconNodes.push_back(
            Translate(Quad({144, 168, 32, 32}, iconAppearances.back(), CellOf(i, 4)), {}));
    }
    const Obj unisonTitle = Translate(Quad({32, 128, 256, 32}, words, RowOf(3, kRows)), {});

    for (const Obj& g : groups) {
        p.Add(g); // 0-5
    }
    p.Add(bannerNode); // 6
    for (int e = 7; e <= 22; ++e) {
        p.Add(e == 15 ? promptNode : pieces[e - 6]); // 7-22
    }
    p.Add(hudscene::MoveAnimation(bannerNode, {{0, 0, 320}, {400, 0, 0}}));                // 23
    p.Add(hudscene::MoveAnimation(promptNode, {{0, -320, 0}, {400, 0, 0}}));               // 24
    p.Add(hudscene::MoveAnimation(pieces[18 - 6], {{0, 0, 0}, {200, 0, 4}, {400, 0, 0}})); // 25
    p.Add(promptTexture);                                                                  // 26
    p.Add(savedTexture);                                                                   // 27
    p.Add(Group());                                                                        // 28
    p.Add(slotParent);                                                                     // 29
    for (const Obj& g : evenSlots) {
        p.Add(g); // 30-33
    }
    for (const Obj& g : oddSlots) {
        p.Add(g); // 34-36
    }
    p.Add(frame); // 37
    for (const Obj& t : evenPlaces) {
        p.Add(t); // 38-41
    }
    for (const Obj& t : oddPlaces) {
        p.Add(t); // 42-44
    }
    for (const Obj& n : iconNodes) {
        p.Add(n); // 45-48
    }
    p.Add(unisonTitle); // 49
    for (const Obj& a : iconAppearances) {
        p.Add(a); // 50-53
    }
    p.Add(lit);                                                        // 54
    p.Add(unlit);                                                      // 55
    p.Add(hudscene::MoveAnimation(frame, {{0, 0, 320}, {400, 0, 0}})); // 56
    p.Add(Group());                                                    // 57
    return p;
}
