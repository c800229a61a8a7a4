// Whole sessions of the more-games screen over the generated content: the events and their
// timing, the store link, languages, pictures, the pixels of a shown frame, and bad data files.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "crosspromo/App/MoreGamesCarousel.h"
#include "crosspromo/App/MoreGamesResources.h"
#include "crosspromo/App/MoreGamesSession.h"
#include "crosspromo/App/MoreGamesWindowModule.h"
#include "crosspromo/Core/CoreEvents.h"
#include "crosspromo/Core/CoreMemory.h"
#include "crosspromo/Core/CoreStringBank.h"
#include "crosspromo/OpenGLSupport/CoreTextures.h"
#include "host/GLSurface.h"
#include "tests/crosspromo/MoreGamesTestSupport.h"

using namespace mgtest;
using namespace moregames;
using moregames_data::GameRecord;

namespace {

std::u16string Title(uint32_t index) {
    const MoreGames_Entry* entry = MoreGames_GetEntry(index);
    return entry != nullptr ? std::u16string(entry->title) : u"<none>";
}

TEST_F(SessionTest, StartedThenShownAtTheTenthTick) {
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(EventIds(), std::vector<int>{1});
    EXPECT_EQ(MoreGames_IsActive(), 1);
    EXPECT_NEAR(platform.GetTimerInterval(), 1.0 / 36.0, 1e-9);
    Tick(9);
    EXPECT_EQ(EventIds(), std::vector<int>{1});
    Tick(1);
    EXPECT_EQ(EventIds(), (std::vector<int>{1, 2}));
    Tick(5);
    EXPECT_EQ(EventIds(), (std::vector<int>{1, 2}));
}

TEST_F(SessionTest, NullCallbackAndSecondStartAreRefused) {
    EXPECT_EQ(MoreGames_Start(nullptr, "", {0, 0, 320, 480}, 3, 28, 0, "en", nullptr), 0);
    EXPECT_EQ(MoreGames_IsActive(), 0);
    ASSERT_EQ(Start(), 1);
    Events().clear();
    EXPECT_EQ(Start(), 0);
    EXPECT_TRUE(Events().empty());
}

TEST_F(SessionTest, ExitButtonFadesOutAndASecondSessionWorks) {
    for (int session = 0; session < 2; ++session) {
        SCOPED_TRACE(session);
        StartShown();
        Tap(21, 299); // the exit button, (5, 283) to (37, 315)
        EXPECT_EQ(EventIds(), (std::vector<int>{7, 5}));
        Tick(8);
        EXPECT_EQ(EventIds(), (std::vector<int>{7, 5}));
        EXPECT_EQ(MoreGames_IsActive(), 1);
        Tick(1);
        EXPECT_EQ(EventIds(), (std::vector<int>{7, 5, 6}));
        EXPECT_EQ(MoreGames_IsActive(), 0);
        EXPECT_FALSE(platform.IsTimerRunning());
        EXPECT_EQ(platform.GetTouchReceiver(), nullptr);
        // Every block came back to the budget; the host's context is current again.
        EXPECT_EQ(Core_GetMemoryUsedAtClose(), 0u);
        EXPECT_EQ(Core_GetMemoryMgr(), nullptr);
        EXPECT_EQ(platform.GetCurrentContext().handle[1], platform.hostContext);
    }
}

TEST_F(SessionTest, InfoInFullScreenOpensTheStoreLinkAtTheNextTick) {
    ASSERT_EQ(Start("en", 28, {0, 0, 320, 480}, -3), 1);
    Tick(10);
    Events().clear();
    EXPECT_EQ(Title(static_cast<uint32_t>(MoreGames_GetIndexCenter())), u"Starfall Skies");
    Tap(459, 299); // the large info button, (411, 251) to (475, 315)
    ASSERT_EQ(EventIds(), (std::vector<int>{7, 10, 5}));
    const auto* product = static_cast<const MoreGames_ProductRecord*>(Events()[1].data);
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(std::u16string(product->title), u"Starfall Skies");
    EXPECT_STREQ(product->productText, "tarnwick.starfall");
    EXPECT_EQ(Events()[2].data, product); // later events carry the record
    EXPECT_TRUE(platform.urls.empty());
    Tick(1);
    ASSERT_EQ(EventIds(), (std::vector<int>{7, 10, 5, 6}));
    EXPECT_EQ(Events()[3].data, nullptr);
    ASSERT_EQ(platform.urls.size(), 1u);
    EXPECT_EQ(platform.urls[0], "https://store.tarnwick.invalid/app?id=1001&UDID=0123abcd&ctx=-3");
    EXPECT_EQ(MoreGames_IsActive(), 0);
    EXPECT_EQ(Core_GetMemoryUsedAtClose(), 0u);
    // The immediate termination finished its clean-up: a second session starts.
    StartShown();
    EXPECT_EQ(MoreGames_IsActive(), 1);
}

TEST_F(SessionTest, InfoInAWindowFadesOutBeforeTheLinkOpens) {
    ASSERT_EQ(Start("en", 28, {0, 20, 320, 460}, 5), 1);
    Tick(10);
    Events().clear();
    Tap(459, 299);
    EXPECT_EQ(EventIds(), (std::vector<int>{7, 10, 5}));
    Tick(8);
    EXPECT_TRUE(platform.urls.empty());
    Tick(1);
    EXPECT_EQ(EventIds(), (std::vector<int>{7, 10, 5, 6}));
    ASSERT_EQ(platform.urls.size(), 1u);
    EXPECT_NE(platform.urls[0].find("&ctx=5"), std::string::npos);
}

TEST_F(SessionTest, FailedRestoreOfTheHostContextIsReportedBeforeExit) {
    StartShown();
    platform.failHostRestore = true;
    Tap(21, 299);
    Tick(9);
    EXPECT_EQ(EventIds(), (std::vector<int>{7, 5, 11, 6}));
    platform.failHostRestore = false;
    host->MakeCurrent();
}

// Each language of the game sees its games in its own words: their info captions, and the
// screen's own texts from its string bank.
TEST_F(SessionTest, LanguagesChooseTheGamesAndTheStringBank) {
    struct Case {
        const char* language;
        std::vector<std::u16string> titles;
        uint32_t bankStrings;
        const char* bankFirst;
        std::u16string firstCaption;
    };
    const std::vector<std::u16string> four = {u"Starfall Skies", u"Cobalt Harbor", u"Pebble Parade",
                                              u"Maple Rally"};
    const Case cases[] = {
        {"de",
         {u"Laternenreise", u"Starfall Skies", u"Cobalt Harbor", u"Maple Rally"},
         4,
         "Mehr Spiele",
         u"Jetzt laden"},
        {"ja",
         {u"Hoshi Drift", u"Starfall Skies", u"Cobalt Harbor", u"Maple Rally"},
         4,
         "Motto geemu",
         u"Download"},
        {"fr", four, 4, "Plus de jeux", u"Télécharger"},
        {"it", four, 4, "Altri giochi", u"Scaricalo"},
        {"es", four, 4, "M\xE1s juegos", u"Consíguelo"}, // the bank's texts are Latin-1
        {"en", four, 4, "More Games", u"Get it now"},
        {"xx", four, 4, "More Games", u"Get it now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        Events().clear();
        ASSERT_EQ(Start(c.language), 1);
        EXPECT_EQ(EventIds(), std::vector<int>{1}); // every file read
        ASSERT_EQ(MoreGames_GetEntryCount(), c.titles.size());
        for (uint32_t i = 0; i < c.titles.size(); ++i) {
            EXPECT_EQ(Title(i), c.titles[i]);
        }
        const MoreGames_Entry* first = MoreGames_GetEntry(0);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(first->infoCaption, nullptr);
        EXPECT_EQ(std::u16string(first->infoCaption), c.firstCaption);
        EXPECT_EQ(Core_GetStringBankCount(), c.bankStrings);
        EXPECT_STREQ(Core_GetStringBankText(0), c.bankFirst);
        MoreGames_Stop();
        Tick(2);
        while (MoreGames_IsActive() != 0) {
            Tick(1);
        }
    }
}

TEST_F(SessionTest, CatalogueMasksFallBackToEnglish) {
    const std::vector<GameRecord> games = {
        {u"A", u"", u"", 4, 0, 0, 0, 0, "", "", "", ""},
        {u"B", u"", u"", 1, 0, 0, 0, 0, "", "", "", ""},
        {u"C", u"", u"", 5, 0, 0, 0, 0, "", "", "", ""},
    };
    Write("mgtoc.dat", moregames_data::WriteCatalogue(games));
    struct Case {
        const char* language;
        std::vector<std::u16string> titles;
    };
    for (const Case& c : {Case{"de", {u"A", u"C"}}, Case{"ja", {u"B", u"C"}}}) {
        SCOPED_TRACE(c.language);
        ASSERT_EQ(Start(c.language), 1);
        ASSERT_EQ(MoreGames_GetEntryCount(), c.titles.size());
        for (uint32_t i = 0; i < c.titles.size(); ++i) {
            EXPECT_EQ(Title(i), c.titles[i]);
        }
        MoreGames_Stop();
        while (MoreGames_IsActive() != 0) {
            Tick(1);
        }
    }
}

TEST_F(SessionTest, PicturesStreamIntoSlotsAndTheFarthestIsEvicted) {
    // Seven games whose front pictures use the ids 0 (z), 52 (zx), 675 (aa), 1000 (nny)
    // and three more, some run-length compressed.
    const uint32_t ids[] = {0, 52, 675, 1000, 4, 5, 6};
    std::vector<GameRecord> games;
    for (uint32_t i = 0; i < 7; ++i) {
        GameRecord g;
        g.title = u"Game";
        g.title.push_back(static_cast<char16_t>(u'0' + i));
        g.frontId = ids[i];
        games.push_back(g);
        const uint32_t colour = 0x101010u * (i + 1);
        Write(moregames_data::PictureFileName(ids[i]),
              moregames_data::WritePicture(
                  64, 32, 0.25f, 0.125f, moregames_data::MakeSolid565(64, 32, colour), i % 2 == 0));
    }
    EXPECT_EQ(moregames_data::PictureFileName(0), "mgimagez.dat");
    EXPECT_EQ(moregames_data::PictureFileName(52), "mgimagezx.dat");
    EXPECT_EQ(moregames_data::PictureFileName(675), "mgimageaa.dat");
    EXPECT_EQ(moregames_data::PictureFileName(1000), "mgimagenny.dat");
    Write("mgtoc.dat", moregames_data::WriteCatalogue(games));
    ASSERT_EQ(Start(), 1);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(MoreGames_LoadImageData(i, kImageFront), 1);
        const MoreGames_Entry* entry = MoreGames_GetEntry(i);
        ASSERT_NE(entry->frontTexture, nullptr);
        EXPECT_EQ(entry->frontTexture->width, 64);
        EXPECT_EQ(entry->frontTexture->height, 32);
        const MoreGames_ImageSlot* slot = MoreGames_GetImageInfo(static_cast<uint16_t>(i), 1);
        ASSERT_NE(slot, nullptr);
        EXPECT_FLOAT_EQ(slot->u, 0.25f);
        // The pixels, decoded or raw, are in the slot.
        uint16_t pixel = 0;
        std::memcpy(&pixel, slot->pixels, 2);
        const uint32_t grey = 0x10u * (i + 1);
        EXPECT_EQ(pixel, ((grey >> 3) << 11) | ((grey >> 2) << 5) | (grey >> 3));
    }
    EXPECT_EQ(MoreGames_LoadImageData(0, kImageFront), 0); // already there
    EXPECT_TRUE(Events().size() == 1);
    // The sixth replaces the game farthest from it (game 0), which must load again.
    EXPECT_EQ(MoreGames_LoadImageData(5, kImageFront), 1);
    EXPECT_EQ(MoreGames_GetEntry(0)->frontTexture, nullptr);
    EXPECT_EQ(MoreGames_GetImageInfo(0, 1), nullptr);
    EXPECT_NE(MoreGames_GetImageInfo(5, 1), nullptr);
    // From game 0 the farthest owner is game 5.
    EXPECT_EQ(MoreGames_LoadImageData(0, kImageFront), 1);
    EXPECT_EQ(MoreGames_GetEntry(5)->frontTexture, nullptr);
}

TEST_F(SessionTest, AShownFrameHasTheClearTheCardTheButtonsAndTheTexts) {
    struct Case {
        uint16_t options;
        int infoX, infoY, size; // the info button in screen coordinates
    };
    // The host's options (28) ask for large buttons.
    for (const Case& c : {Case{28 & ~4, 443, 283, 32}, Case{28, 411, 251, 64}}) {
        SCOPED_TRACE(c.options);
        StartShown("en", c.options);
        Tick(2); // the labels follow the drawing by one tick
        const MoreGames_Button* info = MoreGames_GetButton(kButtonInfo);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->visible, 1);
        EXPECT_FLOAT_EQ(info->left, static_cast<float>(c.infoX));
        EXPECT_FLOAT_EQ(info->top, static_cast<float>(c.infoY));
        EXPECT_FLOAT_EQ(info->right - info->left, static_cast<float>(c.size));
        const MoreGames_Button* play = MoreGames_GetButton(kButtonPlay);
        EXPECT_EQ(play->visible, 1);
        EXPECT_FLOAT_EQ(play->right, static_cast<float>(c.infoX - 6));

        // The black clear in a corner far from every card and button.
        const Rgba clear = platform.PixelAt(300, 20);
        EXPECT_LE(clear.r + clear.g + clear.b, 10);
        // The centred card: Starfall's blue picture at the centre of the landscape screen,
        // screen (240, 150), the portrait point (170, 240).
        const Rgba card = platform.PixelAt(200, 240);
        EXPECT_GT(card.b, card.r + 40);
        // The info button shows Starfall's button picture (orange), at its centre.
        const int cx = 320 - (c.infoY + c.size / 2);
        const int cy = c.infoX + c.size / 2;
        const Rgba button = platform.PixelAt(cx, cy + c.size / 4);
        EXPECT_GT(button.r, 150);
        EXPECT_GT(button.r, button.b + 60);
        // The exit button is red at its rim.
        const Rgba exit = platform.PixelAt(320 - 299, 21 - 12);
        EXPECT_GT(exit.r, exit.g + 60);
        // The title: white text, in the column of the screen row 240.
        int white = 0;
        for (int x = 60; x < 95; ++x) {
            for (int y = 160; y < 320; ++y) {
                const Rgba p = platform.PixelAt(x, y);
                white += p.r > 200 && p.g > 200 && p.b > 200 ? 1 : 0;
            }
        }
        EXPECT_GT(white, 40);
        MoreGames_Stop();
        while (MoreGames_IsActive() != 0) {
            Tick(1);
        }
    }
}

// The info button's caption (green) is read whole: it keeps clear of the screen's edges and of
// the button, with either size of button, in every language of the catalogue. The frames are
// kept as layout-<language>-more-games.png in the build's artefacts folder.
TEST_F(SessionTest, TheInfoCaptionStandsClearOfTheButtonAndTheScreenEdge) {
    constexpr int kClear = 3;
    for (const char* language : {"en", "de", "fr", "es", "it"}) {
        for (const uint16_t options : {static_cast<uint16_t>(28 & ~4), static_cast<uint16_t>(28)}) {
            SCOPED_TRACE(std::string(language) + " options " + std::to_string(options));
            StartShown(language, options);
            Tick(2); // the labels follow the drawing by one tick
            const MoreGames_Button* info = MoreGames_GetButton(kButtonInfo);
            ASSERT_NE(info, nullptr);
            ASSERT_EQ(info->visible, 1);
            // The caption's pixels on the portrait surface (the landscape point (x, y) is the
            // portrait point (320 - y, x)).
            int left = 320, top = 480, right = -1, bottom = -1;
            for (int y = 0; y < 480; ++y) {
                for (int x = 0; x < 320; ++x) {
                    const Rgba p = platform.PixelAt(x, y);
                    if (p.g > 200 && p.r < 60 && p.b < 60) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
                }
            }
            ASSERT_GE(right, 0) << "no caption seen";
            EXPECT_GE(left, kClear);
            EXPECT_GE(top, kClear);
            EXPECT_LT(right, 320 - kClear);
            EXPECT_LT(bottom, 480 - kClear) << "the caption runs to the screen's edge";
            const int buttonLeft = 320 - static_cast<int>(info->bottom);
            const int buttonRight = 320 - static_cast<int>(info->top);
            const int buttonTop = static_cast<int>(info->left);
            const int buttonBottom = static_cast<int>(info->right);
            const bool apart = right + kClear < buttonLeft || left > buttonRight + kClear ||
                               bottom + kClear < buttonTop || top > buttonBottom + kClear;
            EXPECT_TRUE(apart) << "caption (" << left << ", " << top << ")-(" << right << ", "
                               << bottom << ") against the button (" << buttonLeft << ", "
                               << buttonTop << ")-(" << buttonRight << ", " << buttonBottom << ")";
            // The frame with the host's buttons, beside the other screens' layout frames.
            if (options == 28) {
                std::vector<uint8_t> rgba;
                for (int y = 0; y < 480; ++y) {
                    for (int x = 0; x < 320; ++x) {
                        const Rgba p = platform.PixelAt(x, y);
                        rgba.insert(rgba.end(), {p.r, p.g, p.b, 255});
                    }
                }
                std::filesystem::create_directories(TARNWICK_ARTEFACT_DIR);
                const std::string file =
                    std::string(TARNWICK_ARTEFACT_DIR) + "/layout-" + language + "-more-games.png";
                EXPECT_TRUE(WritePng(file, rgba, 320, 480)) << file;
            }
            MoreGames_Stop();
            while (MoreGames_IsActive() != 0) {
                Tick(1);
            }
        }
    }
}

TEST_F(SessionTest, DragMovesTheCarouselAndFlipShowsTheBack) {
    StartShown();
    // Tap the picture area: the centred game (with a back picture) flips.
    Tap(240, 120);
    EXPECT_EQ(EventIds(), std::vector<int>{8});
    Tick(30);
    EXPECT_FLOAT_EQ(MoreGames_GetCarousel().flip, 1.0f);
    EXPECT_NE(MoreGames_GetEntry(0)->backTexture, nullptr);
    Tap(240, 120);
    Tick(30);
    EXPECT_FLOAT_EQ(MoreGames_GetCarousel().flip, 0.0f);
    Events().clear();
    // A drag of 40 points leftwards keeps the destination; past 50 it moves once.
    Touch(1, 300, 120);
    Tick(1);
    Touch(2, 260, 120);
    Tick(1);
    EXPECT_EQ(MoreGames_GetCarousel().destination, 0);
    Touch(2, 240, 120);
    Tick(1);
    Touch(2, 230, 120);
    Tick(1);
    Touch(3, 230, 120);
    Tick(1);
    EXPECT_EQ(EventIds(), std::vector<int>{9});
    EXPECT_EQ(MoreGames_GetCarousel().destination, 1);
    Tick(60);
    EXPECT_EQ(MoreGames_GetIndexCenter(), 1);
    // A tap in the lower 90 points that hits no button flips nothing and sends nothing.
    Events().clear();
    Tap(240, 300);
    EXPECT_TRUE(Events().empty());
}

TEST_F(SessionTest, PlayButtonStartsTheBundleMovie) {
    StartShown();
    Tap(389, 299); // play: 38 to 6 points left of the large info button at (411, 251)
    EXPECT_EQ(EventIds(), (std::vector<int>{7, 3}));
    ASSERT_EQ(platform.movies.size(), 1u);
    EXPECT_NE(platform.movies[0].find("Movies/starfall.mov"), std::string::npos);
    platform.EndMovie();
    EXPECT_EQ(EventIds(), (std::vector<int>{7, 3, 4}));
}

// Every bad data file is refused without ending the program: the screen opens with what
// could be read, or the start fails with the events of a failed start.
TEST_F(SessionTest, BadDataFilesAreRefusedAndNeverEndTheProgram) {
    using moregames_data::Bytes;
    const Bytes catalogue = moregames_data::WriteCatalogue(moregames_data::ContentGames());
    Bytes truncated(catalogue.begin(), catalogue.begin() + 40);
    std::vector<moregames_data::TextureSpec> textures = moregames_data::ContentTextures();
    // Files whose headers declare more than the file holds.
    const Bytes bank = moregames_data::WriteStringBank({u"More Games", u"Play the trailer"});
    const Bytes shortBank(bank.begin(), bank.end() - 3);
    const Bytes pack = moregames_data::WriteTexturePack(textures);
    const Bytes shortPack(pack.begin(), pack.end() - 3);
    auto packWith = [&](auto change) {
        std::vector<moregames_data::TextureSpec> t = textures;
        change(t);
        return moregames_data::WriteTexturePack(t);
    };
    struct Case {
        const char* name;
        const char* file; // written, or removed when bytes is empty
        Bytes bytes;
        bool opens;
        int errors;
    };
    const Case cases[] = {
        {"missing catalogue", "mgtoc.dat", {}, true, 1},
        {"catalogue count 0", "mgtoc.dat",
         moregames_data::WriteCatalogue(moregames_data::ContentGames(), {0, 0, -1}), true, 1},
        {"catalogue cut short", "mgtoc.dat", truncated, true, 1},
        {"body length past the records", "mgtoc.dat",
         moregames_data::WriteCatalogue(moregames_data::ContentGames(), {0, -1, 20}), true, 1},
        {"missing string bank", "mgstrbnken.dat", {}, true, 1},
        {"string bank count 0", "mgstrbnken.dat", moregames_data::WriteStringBank({}), true, 1},
        {"string bank cut short", "mgstrbnken.dat", shortBank, true, 1},
        {"missing texture pack", "mgtexture.dat", {}, false, 1},
        {"texture pack count 0", "mgtexture.dat", moregames_data::WriteTexturePack({}), false, 1},
        {"texture pack cut short", "mgtexture.dat", shortPack, false, 1},
        {"stored size past the end", "mgtexture.dat",
         packWith([](auto& t) { t[1].storedSizeOverride = 1 << 20; }), false, 1},
        {"unterminated name", "mgtexture.dat",
         packWith([](auto& t) { t[2].unterminatedName = true; }), false, 1},
        {"unknown format", "mgtexture.dat", packWith([](auto& t) { t[2].format = 9; }), false, 1},
        {"pixels shorter than the size", "mgtexture.dat",
         packWith([](auto& t) { t[3].width = 64; }), false, 1},
        {"no default texture", "mgtexture.dat", packWith([](auto& t) { t[0].name = "plain"; }),
         false, 1},
        {"duplicate names", "mgtexture.dat", packWith([](auto& t) { t[2].name = "GLOW"; }), true,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(moregames_data::WriteContent(folder.string()));
        if (c.bytes.empty()) {
            fs::remove(folder / c.file);
        } else {
            Write(c.file, c.bytes);
        }
        Events().clear();
        const int started = Start();
        EXPECT_EQ(started, c.opens ? 1 : 0);
        std::vector<int> expected = {1};
        expected.insert(expected.end(), c.errors, 11);
        if (!c.opens) {
            expected.push_back(5);
            expected.push_back(6);
        }
        EXPECT_EQ(EventIds(), expected);
        if (started == 1) {
            EXPECT_GE(MoreGames_GetEntryCount(), 1u);
            Tick(12);
            MoreGames_Stop();
            while (MoreGames_IsActive() != 0) {
                Tick(1);
            }
        }
        EXPECT_EQ(MoreGames_IsActive(), 0);
        EXPECT_EQ(Core_GetMemoryUsedAtClose(), 0u);
        EXPECT_EQ(Core_GetTextureCount(), 0);
    }
}

TEST_F(SessionTest, BadPicturesShowTheDefaultTexture) {
    using moregames_data::Bytes;
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Bytes picture =
        moregames_data::WritePicture(16, 16, 1, 1, moregames_data::MakeSolid565(16, 16, 0), false);
    Bytes hugeSize = picture;
    hugeSize[0] = hugeSize[1] = hugeSize[2] = hugeSize[3] = 0xFF;
    const Case cases[] = {
        {"wider than the slot",
         moregames_data::WritePicture(300, 200, 1, 1,
                                      moregames_data::MakeSolid565(300, 200, 0xFF0000), false)},
        {"pixels shorter than the size",
         moregames_data::WritePicture(256, 256, 1, 1,
                                      moregames_data::MakeSolid565(16, 16, 0xFF0000), false)},
        {"compressed output too small",
         moregames_data::WritePicture(256, 256, 1, 1,
                                      moregames_data::MakeSolid565(16, 16, 0xFF0000), true)},
        {"data size past the budget", hugeSize},
        {"cut short", Bytes(hugeSize.begin(), hugeSize.begin() + 10)},
        {"data shorter than its size", Bytes(picture.begin(), picture.end() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("mgimagez.dat", c.bytes); // Starfall's front picture
        Events().clear();
        ASSERT_EQ(Start(), 1);
        Tick(1);
        EXPECT_EQ(EventIds(), (std::vector<int>{1, 11}));
        const MoreGames_Entry* entry = MoreGames_GetEntry(0);
        ASSERT_NE(entry, nullptr);
        const bool headerRead = std::string(c.name) != "cut short" &&
                                std::string(c.name) != "data size past the budget";
        // A picture refused after its header shows "default"; one whose header failed shows
        // nothing (no option 0x1) and is asked for again.
        EXPECT_EQ(entry->frontTexture, headerRead ? Core_GetTexture("default") : nullptr);
        MoreGames_Stop();
        while (MoreGames_IsActive() != 0) {
            Tick(1);
        }
        EXPECT_EQ(Core_GetMemoryUsedAtClose(), 0u);
    }
}

// Loads and unloads in the host's context with the slots kept: the next load finds them as
// new (no game owns one), pictures stream into them again, and only their blocks stay in
// the budget until slot reuse is turned off.
TEST_F(SessionTest, KeptSlotsComeBackAsNewSlots) {
    Write("mgimagez.dat",
          moregames_data::WritePicture(64, 32, 0.25f, 0.125f,
                                       moregames_data::MakeSolid565(64, 32, 0), false));
    const uint32_t slotBytes = 7 * sizeof(MoreGames_ImageSlot) + 2 * Core_MemoryMgr::kHeaderSize;
    Core_InitHandler();
    MoreGames_Resources_KeepSlots(true);
    MoreGames_ImageSlot* first = nullptr;
    uint32_t firstTexture = 0;
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        Core_Rendering_Setup();
        ASSERT_TRUE(MoreGames_LoadResources("", "en", 28));
        EXPECT_EQ(MoreGames_GetImageInfo(0, 1), nullptr); // no game owns a slot yet
        ASSERT_EQ(MoreGames_LoadImageData(0, kImageFront), 1);
        MoreGames_ImageSlot* slot = MoreGames_GetImageInfo(0, 1);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->texture.width, 64);
        EXPECT_FLOAT_EQ(slot->u, 0.25f);
        if (load == 0) {
            first = slot;
            firstTexture = slot->texture.glName;
        } else {
            EXPECT_EQ(slot, first);
            EXPECT_EQ(slot->texture.glName, firstTexture);
        }
        MoreGames_UnloadResources();
        Core_Rendering_Cleanup();
        EXPECT_EQ(Core_GetMemoryMgr()->GetUsed(), slotBytes);
        EXPECT_EQ(MoreGames_GetImageInfo(0, 0)->texture.width, 256);
        EXPECT_TRUE(glIsTexture(firstTexture));
    }
    MoreGames_Resources_KeepSlots(false);
    MoreGames_UnloadResources();
    EXPECT_EQ(MoreGames_GetImageInfo(0, 0), nullptr);
    EXPECT_EQ(Core_GetMemoryMgr()->GetUsed(), 0u);
    EXPECT_FALSE(glIsTexture(firstTexture));
    Core_MemoryClose();
}

} // namespace
