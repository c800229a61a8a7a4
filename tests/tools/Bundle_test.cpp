// The game library of the built bundle, package by package and language by language, read
// through the real library and package reader, and through the game's own package library
// with its fixed dependency table, and checked against the package descriptions it was
// written from.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "application/Application.h"
#include "audio/MixerOggSound.h"
#include "audio/Sound.h"
#include "framework/CircularBuffer.h"
#include "framework/Controller.h"
#include "framework/FrameworkTypes.h"
#include "framework/LanguageManager.h"
#include "framework/Library.h"
#include "framework/Package.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "graphics/Bitmap.h"
#include "graphics/BitmapMap.h"
#include "graphics/Font.h"
#include "graphics/FontBlob.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/Selection.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "songs/GameLibrary.h"
#include "songs/PackageIdsGenerated.h"
#include "tests/support/GLContext.h"
#include "tools/bundle/BundleWriter.h"
#include "tools/bundle/Content.h"
#include "tools/bundle/FontRasteriser.h"

namespace {

using bundle::Description;
using bundle::Language;

// Loads packages of the bundle's library with their dependencies first, each once per
// language, the way the game library does.
class BundleLoader {
public:
    explicit BundleLoader(const std::vector<Description>& descriptions)
        : mLibrary(String::DecodeUTF8((std::string(TARNWICK_BUNDLE_DIR) + "/gamelib").c_str())),
          mDescriptions(descriptions) {}
    ~BundleLoader() {
        // Dependents first: the reverse of the order of loading.
        for (auto it = mOrder.rbegin(); it != mOrder.rend(); ++it) {
            (*it)->Unload();
        }
    }

    Library& GetLibrary() { return mLibrary; }

    const Description* Find(uint32_t id) const {
        for (const Description& d : mDescriptions) {
            if (d.GetId() == id) {
                return &d;
            }
        }
        return nullptr;
    }

    // The package of an id in a language, loaded (null when it does not load).
    Package* Get(uint32_t id, Language language) {
        const bool variants = (id & 0x80000000u) != 0;
        const int entry = static_cast<int>((id & 0x3fffffffu) >> 15) + (variants ? language : 0);
        auto found = mLoaded.find(entry);
        if (found != mLoaded.end()) {
            return found->second.get();
        }
        const Description* d = Find(id);
        std::vector<Package*> dependencies;
        if (d != nullptr) {
            for (uint32_t dependency : d->GetDependencies()) {
                dependencies.push_back(Get(dependency, language));
            }
        }
        std::unique_ptr<Package> package(mLibrary.NewPackage(entry));
        package->SetNumDependencies(static_cast<int32_t>(dependencies.size()));
        for (size_t i = 0; i < dependencies.size(); ++i) {
            package->SetDependency(static_cast<int32_t>(i), dependencies[i]);
        }
        package->Load(false);
        Package* raw = package.get();
        mOrder.push_back(raw);
        mLoaded[entry] = std::move(package);
        return raw->IsLoaded() ? raw : nullptr;
    }

private:
    Library mLibrary;
    const std::vector<Description>& mDescriptions;
    std::map<int, std::unique_ptr<Package>> mLoaded;
    std::vector<Package*> mOrder;
};

// Checks a loaded package against its description: its entry count, and each entry's type,
// or for a reference into a dependency, that it is the dependency's own entry (`dependency`
// answers the loaded dependency of an id).
void ExpectEntriesOf(const Description& d, Package* package,
                     const std::function<Package*(uint32_t)>& dependency) {
    ASSERT_NE(package, nullptr);
    const std::vector<bundle::Obj>& entries = d.GetEntries();
    ASSERT_EQ(package->GetEntryCount(), static_cast<int32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        const auto index = static_cast<int32_t>(i);
        const bundle::Obj& entry = entries[i];
        if (entry == nullptr) {
            EXPECT_EQ(package->GetEntryPoint(index), nullptr);
        } else if (entry->Type() == 0) {
            // A reference: the dependency's own entry.
            Package* from = dependency(entry->DependencyId());
            ASSERT_NE(from, nullptr);
            EXPECT_EQ(package->GetEntryPoint(index), from->GetEntryPoint(entry->DependencyEntry()));
            EXPECT_EQ(package->GetEntryKind(index), from->GetEntryKind(entry->DependencyEntry()));
        } else {
            // Inline, or a reference to an object of the package read before.
            EXPECT_NE(package->GetEntryPoint(index), nullptr);
            EXPECT_EQ(package->GetEntryKind(index), entry->Type());
        }
    }
}

class BundleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterFrameworkTypes();
        RegisterGraphicsTypes();
        RegisterAudioTypes();
    }
    // Bitmaps make their textures as they load.
    test::GLContext mContext{8, 8};
    const std::vector<Description> mDescriptions = bundle::AllPackages();
};

TEST_F(BundleTest, EveryPackageLoadsInEveryLanguageWithTheEntriesOfItsDescription) {
    BundleLoader loader(mDescriptions);
    ASSERT_EQ(loader.GetLibrary().GetPackageCount(), bundle::kLibraryEntries);
    for (const Description& d : mDescriptions) {
        for (int l = 0; l < (d.IsLanguageDependent() ? 5 : 1); ++l) {
            const auto language = static_cast<Language>(l);
            SCOPED_TRACE(d.GetName() + " " + bundle::LanguageCode(language));
            ExpectEntriesOf(d, loader.Get(d.GetId(), language),
                            [&](uint32_t id) { return loader.Get(id, language); });
        }
    }
}

// The game's package library opens the built bundle and loads every described package in
// every language through its fixed dependency table: each row is the dependency list the
// package was written against (references into dependencies go by their place in it), and
// every reference lands on the dependency's own entry. Releasing everything brings every
// count back to zero.
TEST_F(BundleTest, TheGameLibraryLoadsEveryPackageThroughItsDependencyTable) {
    Application::SetFolders(TARNWICK_BUNDLE_DIR, TARNWICK_BUNDLE_DIR);
    LanguageManager languages;
    GameLibrary library;
    ASSERT_TRUE(library.IsLibraryAvailable());
    library.SetImmediateLoadModeEnabled(true);

    for (const Description& d : mDescriptions) {
        SCOPED_TRACE(d.GetName());
        PackageId table[GameLibrary::kMaxDependencies];
        const int32_t count = library.GetPackageDependencies(static_cast<PackageId>(d.GetId()),
                                                             table, GameLibrary::kMaxDependencies);
        std::vector<uint32_t> row;
        for (int32_t i = 0; i < count; ++i) {
            row.push_back(static_cast<uint32_t>(table[i]));
        }
        EXPECT_EQ(row, d.GetDependencies());
    }

    for (int l = 0; l < bundle::kLanguageCount; ++l) {
        const auto language = static_cast<Language>(l);
        const VnLang::Type lang = languages.GetLanguageFromIndex(l);
        std::vector<MetaPackage*> held;
        for (const Description& d : mDescriptions) {
            SCOPED_TRACE(d.GetName() + " " + bundle::LanguageCode(language));
            MetaPackage* handle = library.GetPackage(static_cast<PackageId>(d.GetId()), lang);
            ASSERT_NE(handle, nullptr);
            held.push_back(handle);
            ASSERT_TRUE(library.IsPackageLoaded(handle));
            ExpectEntriesOf(d, handle->GetPackage(), [&](uint32_t id) -> Package* {
                const MetaPackage* h =
                    library.GetPackageFromArray(static_cast<PackageId>(id), lang);
                return h != nullptr ? h->GetPackage() : nullptr;
            });
        }
        for (auto it = held.rbegin(); it != held.rend(); ++it) {
            library.ReleasePackage(*it);
        }
        for (int32_t place = 0; place < GameLibrary::kHandleCount; ++place) {
            const MetaPackage* h = library.GetHandle(place);
            EXPECT_TRUE(h == nullptr || h->GetRefCount() == 0) << place;
        }
    }
}

// Each description is the package of the table that has its id, under the table's name, and
// depends only on packages of the table.
TEST_F(BundleTest, EveryDescriptionIsAPackageOfThePackageTable) {
    const auto named = [](uint32_t id) -> const packages::Named* {
        for (const packages::Named& row : packages::kNames) {
            if (row.id == id) {
                return &row;
            }
        }
        return nullptr;
    };
    for (const Description& d : mDescriptions) {
        SCOPED_TRACE(d.GetName());
        const packages::Named* row = named(d.GetId());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(d.GetName(), row->name);
        for (uint32_t dependency : d.GetDependencies()) {
            EXPECT_NE(named(dependency), nullptr) << std::hex << dependency;
        }
    }
}

TEST_F(BundleTest, EveryOtherLibraryEntryIsAnEmptyPackage) {
    BundleLoader loader(mDescriptions);
    std::vector<bool> described(bundle::kLibraryEntries, false);
    for (const Description& d : mDescriptions) {
        for (int l = 0; l < (d.IsLanguageDependent() ? 5 : 1); ++l) {
            described[static_cast<size_t>(d.GetLibraryEntry() + l)] = true;
        }
    }
    for (int entry = 0; entry < bundle::kLibraryEntries; ++entry) {
        if (described[static_cast<size_t>(entry)]) {
            continue;
        }
        SCOPED_TRACE(entry);
        std::unique_ptr<Package> package(loader.GetLibrary().NewPackage(entry));
        package->Load(false);
        EXPECT_TRUE(package->IsLoaded());
        EXPECT_EQ(package->GetEntryCount(), 0);
        package->Unload();
    }
}

// A scene package's soft keys (entries 1 and 2, selections) are enabled exactly when they
// show: a soft key's enabled state and its visibility go together, and a popup hands the scene
// its keys back by their enabled state, so an enabled key written hidden would show after the
// first popup.
TEST_F(BundleTest, ASceneSoftKeyIsWrittenEnabledExactlyWhenItShows) {
    BundleLoader loader(mDescriptions);
    int keys = 0;
    for (const Description& d : mDescriptions) {
        for (int l = 0; l < (d.IsLanguageDependent() ? 5 : 1); ++l) {
            const auto language = static_cast<Language>(l);
            Package* package = loader.Get(d.GetId(), language);
            ASSERT_NE(package, nullptr) << d.GetName();
            for (int32_t entry : {1, 2}) {
                if (package->GetEntryCount() <= entry ||
                    package->GetEntryKind(entry) != Selection::kTypeId ||
                    AsKind<Viewport>(static_cast<Component*>(package->GetEntryPoint(0))) ==
                        nullptr) {
                    continue;
                }
                const auto* key = static_cast<const Selection*>(package->GetEntryPoint(entry));
                EXPECT_EQ(key->IsEnabled(), key->IsVisible())
                    << d.GetName() << " " << bundle::LanguageCode(language) << " entry " << entry;
                ++keys;
            }
        }
    }
    EXPECT_GT(keys, 80); // every scene package holds its two
}

// The local band's list of bands nearby and its lobby: the device picture lies whole on the
// screen, and the count of bands or players stands at least a space after the title beside it
// in every language.
TEST_F(BundleTest, TheBandScreensKeepTheirPictureOnTheScreenAndACountApartFromItsTitle) {
    struct Case {
        const char* what;
        uint32_t package;
        int32_t title; // the menu text of the title
        int32_t count; // the count's text entry
        std::vector<int32_t> pictures;
    };
    const Case cases[] = {
        {"bands nearby", packages::kBandGameList, 238, 7, {5, 6}},
        {"lobby", packages::kBandLobby, 240, 3, {13, 14}},
    };
    BundleLoader loader(mDescriptions);
    for (const Case& c : cases) {
        for (int l = 0; l < bundle::kLanguageCount; ++l) {
            const auto language = static_cast<Language>(l);
            SCOPED_TRACE(std::string(c.what) + " " + bundle::LanguageCode(language));
            Package* package = loader.Get(c.package, language);
            Package* texts = loader.Get(packages::kMenuTexts, language);
            ASSERT_NE(package, nullptr);
            ASSERT_NE(texts, nullptr);
            for (int32_t entry : c.pictures) {
                const auto* picture = static_cast<const Component*>(package->GetEntryPoint(entry));
                ASSERT_NE(picture, nullptr);
                EXPECT_GE(picture->GetTop(), 0);
                EXPECT_LE(picture->GetTop() + picture->GetHeight(), 480) << "entry " << entry;
            }
            // The title: the text of the root left of the count on its line (the package is
            // one for every language; the title's words are the language's menu text).
            const auto* count = static_cast<const Text*>(package->GetEntryPoint(c.count));
            ASSERT_NE(count, nullptr);
            const auto* root = static_cast<const Viewport*>(package->GetEntryPoint(0));
            ASSERT_NE(root, nullptr);
            const Text* title = nullptr;
            for (int32_t i = 0; i < root->GetChildCount(); ++i) {
                const auto* text = AsKind<Text>(root->GetChild(i));
                if (text != nullptr && text != count && text->GetTop() == count->GetTop() &&
                    text->GetLeft() < count->GetLeft()) {
                    title = text;
                }
            }
            ASSERT_NE(title, nullptr);
            const auto* caption = static_cast<const String*>(texts->GetEntryPoint(c.title));
            ASSERT_NE(caption, nullptr);
            const Font* font = title->GetFont();
            ASSERT_NE(font, nullptr);
            const int titleRight =
                title->GetLeft() + font->GetLineWidth(*caption, 0, -1, false, true);
            const int space = font->GetCharWidth(u' ', false, false, false);
            EXPECT_GT(space, 0);
            EXPECT_LE(titleRight + space, count->GetLeft())
                << "the title ends at " << titleRight << ", its count starts at "
                << count->GetLeft();
        }
    }
}

// Help, Controls tells how overdrive is released on this machine: by tilting, which here is the
// left Ctrl key (German keyboards write it "Strg"), or the 0 or * key.
TEST_F(BundleTest, TheControlsHelpNamesTheKeysThatTiltTheDevice) {
    constexpr int32_t kControlsBody = 87 + 2 * 2;
    const char16_t* ctrl[bundle::kLanguageCount] = {u"Strg", u"Ctrl", u"Ctrl", u"Ctrl", u"Ctrl"};
    BundleLoader loader(mDescriptions);
    for (int l = 0; l < bundle::kLanguageCount; ++l) {
        const auto language = static_cast<Language>(l);
        SCOPED_TRACE(bundle::LanguageCode(language));
        Package* texts = loader.Get(packages::kMenuTexts, language);
        ASSERT_NE(texts, nullptr);
        const auto* body = static_cast<const String*>(texts->GetEntryPoint(kControlsBody));
        ASSERT_NE(body, nullptr);
        const std::u16string words(body->GetData(), static_cast<size_t>(body->GetLength()));
        EXPECT_NE(words.find(ctrl[l]), std::u16string::npos);
        EXPECT_NE(words.find(u" 0 "), std::u16string::npos);
        EXPECT_NE(words.find(u"*"), std::u16string::npos);
    }
}

// Every text of the text packages can be drawn with the menu fonts: each character of the
// five languages has a glyph.
TEST_F(BundleTest, MenuFontsHaveAGlyphForEveryCharacterOfEveryText) {
    BundleLoader loader(mDescriptions);
    for (int l = 0; l < 5; ++l) {
        const auto language = static_cast<Language>(l);
        SCOPED_TRACE(bundle::LanguageCode(language));
        Package* fonts = loader.Get(packages::kMenuFonts, language);
        ASSERT_NE(fonts, nullptr);
        for (int32_t f : {0, 1, 35, 36, 38, 42, 99, 151}) {
            auto* font = static_cast<Font*>(fonts->GetEntryPoint(f));
            ASSERT_NE(font, nullptr);
            EXPECT_GT(font->GetLineHeight(), 0);
            auto* blob = AsKind<VnBitmapFontBlob>(font->GetBlob());
            ASSERT_NE(blob, nullptr);
            EXPECT_GT(blob->GetKerningPairCount(), 0);
            for (uint32_t texts : {packages::kAppTexts, packages::kMenuTexts,
                                   packages::kPromptLabels, packages::kPopupTexts}) {
                Package* package = loader.Get(texts, language);
                ASSERT_NE(package, nullptr);
                for (int32_t i = 0; i < package->GetEntryCount(); ++i) {
                    const auto* text = static_cast<const String*>(package->GetEntryPoint(i));
                    ASSERT_NE(text, nullptr);
                    EXPECT_TRUE(blob->ValidateString(text))
                        << std::hex << texts << " " << std::dec << i;
                }
            }
        }
    }
}

// Four atlases of the crowd meter, each of its own strip: every sprite shows its own bitmap
// (the bar colours, the overlay's stripes, the instruments' icons, the glows), not the first
// atlas's bitmap by a reference written in its place.
TEST_F(BundleTest, EachAtlasOfThePackageKeepsItsOwnBitmap) {
    BundleLoader loader(mDescriptions);
    Package* meter = loader.Get(packages::kCrowdMeter, bundle::kEnglish);
    ASSERT_NE(meter, nullptr);
    const std::pair<int32_t, int16_t> sprites[] = {
        {1, 17 * 12}, {3, 2 * 12}, {6, 16 * 16}, {10, 2 * 16}};
    for (const auto& [entry, width] : sprites) {
        SCOPED_TRACE(entry);
        auto* sprite = static_cast<IndexedSprite*>(meter->GetEntryPoint(entry));
        ASSERT_NE(sprite, nullptr);
        ASSERT_NE(sprite->GetBitmapMap(), nullptr);
        const Bitmap* bitmap = sprite->GetBitmapMap()->GetBitmap();
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->GetWidth(), width);
    }
}

// The fonts that draw pictures for letters: star and fan counts ("s", "p", "P") and the
// instruments ("g", "b", "d", "v"). Each such glyph is the picture the bundle tools draw for
// the font's ascent (its cell has the picture's size and place), not the letter of the face.
TEST_F(BundleTest, FontsThatDrawPicturesHaveThePictureGlyphs) {
    using bundle::GlyphIcon;
    const std::vector<std::pair<char16_t, GlyphIcon>> counts = {{u's', GlyphIcon::kStar},
                                                                {u'p', GlyphIcon::kFans}};
    const std::vector<std::pair<char16_t, GlyphIcon>> star = {{u's', GlyphIcon::kStar}};
    const std::vector<std::pair<char16_t, GlyphIcon>> instruments = {{u'g', GlyphIcon::kGuitar},
                                                                     {u'b', GlyphIcon::kBass},
                                                                     {u'd', GlyphIcon::kDrums},
                                                                     {u'v', GlyphIcon::kVocals}};
    // Where the font is: a package, an entry, and whether the entry is the font itself, a
    // text, or a viewport whose first child is the text.
    enum Holder { kFont, kTextOf, kFirstChildOf };
    struct Case {
        const char* what;
        uint32_t package;
        int32_t entry;
        Holder holder;
        std::vector<std::pair<char16_t, GlyphIcon>> glyphs;
    };
    const Case cases[] = {
        {"results score line", packages::kMenuFonts, MenuFontsEntries::kScore, kFont, star},
        {"statistics icons", packages::kMenuFonts, MenuFontsEntries::kInstrumentIcons, kFont,
         instruments},
        {"band results score line", packages::kBandResults, 24, kTextOf, star},
        {"tour total fans", packages::kTourScreen, 6, kTextOf, counts},
        {"tour total stars", packages::kTourScreen, 7, kTextOf, counts},
        {"city row stars", packages::kTourScreen, 39, kFont, star},
        {"locked city row stars", packages::kTourScreen, 40, kFont, star},
        {"studio popularity", packages::kStudio, 6, kFirstChildOf, counts},
        {"studio stars", packages::kStudio, 7, kFirstChildOf, counts},
        {"co-op fans icon", packages::kMessageResults, 17, kFont, {{u'P', GlyphIcon::kFans}}},
        {"leaderboard instrument caption", packages::kLeaderboardMenu, 7, kTextOf, instruments},
        // The song rows write their best stars as "*".
        {"song row stars", packages::kListRows, 3, kFont, {{u'*', GlyphIcon::kStar}}},
        {"selected song row stars", packages::kListRows, 5, kFont, {{u'*', GlyphIcon::kStar}}},
    };
    BundleLoader loader(mDescriptions);
    for (int l = 0; l < bundle::kLanguageCount; ++l) {
        const auto language = static_cast<Language>(l);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + bundle::LanguageCode(language));
            Package* package = loader.Get(c.package, language);
            ASSERT_NE(package, nullptr);
            void* entry = package->GetEntryPoint(c.entry);
            ASSERT_NE(entry, nullptr);
            const Font* font = nullptr;
            if (c.holder == kFont) {
                font = static_cast<const Font*>(entry);
            } else {
                Component* holder = static_cast<Component*>(entry);
                if (c.holder == kFirstChildOf) {
                    holder = static_cast<Viewport*>(holder)->GetFirstChild();
                }
                auto* text = AsKind<Text>(holder);
                ASSERT_NE(text, nullptr);
                font = text->GetFont();
            }
            ASSERT_NE(font, nullptr);
            const BitmapMap* atlas = font->GetAtlas();
            ASSERT_NE(atlas, nullptr);
            for (const auto& [code, icon] : c.glyphs) {
                SCOPED_TRACE(static_cast<char>(code));
                bundle::RasterFont expected;
                expected.ascent = font->GetAscent();
                bundle::DrawIconGlyph(expected, code, icon);
                ASSERT_EQ(expected.glyphs.size(), 1u);
                const bundle::RasterGlyph& picture = expected.glyphs[0];
                int found = -1;
                for (int i = 0; i < atlas->GetBitmapCount(); ++i) {
                    if (atlas->GetPublicSizeYAt(i) == code) {
                        found = i;
                    }
                }
                ASSERT_GE(found, 0);
                EXPECT_EQ(atlas->GetSourceWidthAt(found), picture.width);
                EXPECT_EQ(atlas->GetSourceHeightAt(found), picture.rows);
                EXPECT_EQ(atlas->GetOffsetYAt(found), font->GetAscent() - picture.top);
                EXPECT_EQ(atlas->GetPublicSizeXAt(found), picture.advance - picture.left);
            }
        }
    }
}

// Entries the scenes read and play: the vocal scene's overdrive-ready sequence (the very
// sequence its ready animation plays, which the meter stretches to the animation's length) and
// its head-up display anchors; the pitch line's sustain sequences; the language menu's
// background animation.
TEST_F(BundleTest, EntriesTheScenesPlayAreWritten) {
    BundleLoader loader(mDescriptions);
    const struct {
        uint32_t package;
        int32_t entry;
        int kind;
    } cases[] = {
        {packages::kVocalScene, 29, 89}, {packages::kVocalScene, 45, 23},
        {packages::kVocalScene, 46, 23}, {packages::kVocalScene, 47, 23},
        {packages::kVocalScene, 48, 23}, {packages::kPitchLine, 31, 89},
        {packages::kPitchLine, 32, 89},  {packages::kLanguageMenu, 6, 85},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.package) + " " + std::to_string(c.entry));
        Package* package = loader.Get(c.package, bundle::kEnglish);
        ASSERT_NE(package, nullptr);
        ASSERT_GT(package->GetEntryCount(), c.entry);
        EXPECT_NE(package->GetEntryPoint(c.entry), nullptr);
        EXPECT_EQ(package->GetEntryKind(c.entry), c.kind);
    }

    Package* scene = loader.Get(packages::kVocalScene, bundle::kEnglish);
    ASSERT_NE(scene, nullptr);
    auto* ready = static_cast<TimeSystem*>(scene->GetEntryPoint(28));
    ASSERT_NE(ready, nullptr);
    ASSERT_EQ(ready->GetNbChildren(), 1);
    auto* controller = dynamic_cast<KeyFrameController*>(ready->GetChild(0));
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetSequence(), scene->GetEntryPoint(29));

    // The pitch line's sustain controllers start on the normal sequence; the overdrive one
    // is another track.
    Package* line = loader.Get(packages::kPitchLine, bundle::kEnglish);
    ASSERT_NE(line, nullptr);
    for (int32_t i = 27; i <= 30; ++i) {
        auto* sustain = static_cast<KeyFrameController*>(line->GetEntryPoint(i));
        ASSERT_NE(sustain, nullptr);
        EXPECT_EQ(sustain->GetSequence(), line->GetEntryPoint(31)) << i;
    }
    EXPECT_NE(line->GetEntryPoint(31), line->GetEntryPoint(32));
}

TEST_F(BundleTest, SoundPackagesHoldOggSoundsThatDecode) {
    BundleLoader loader(mDescriptions);
    const std::pair<uint32_t, int32_t> packages[] = {
        {packages::kMenuSounds, 27},  {packages::kGameSounds, 3},  {packages::kBassSounds, 9},
        {packages::kGuitarSounds, 9}, {packages::kDrumsSounds, 8}, {packages::kVocalsSounds, 5}};
    for (const auto& [id, count] : packages) {
        SCOPED_TRACE(id);
        Package* package = loader.Get(id, bundle::kEnglish);
        ASSERT_NE(package, nullptr);
        ASSERT_EQ(package->GetEntryCount(), count);
        for (int32_t i = 0; i < count; ++i) {
            auto* sound = static_cast<Sound*>(package->GetEntryPoint(i));
            auto* ogg = dynamic_cast<MixerOGGSoundImp*>(sound->GetImplementation());
            ASSERT_NE(ogg, nullptr);
            // A sound is decoded from its first play on: started here, and decoded to its end.
            ogg->StartWhole();
            ASSERT_NE(ogg->GetRing(), nullptr);
            for (int refills = 0; ogg->IsPartlyDecoded() && refills < 100000; ++refills) {
                ogg->ContinueWholeDecode();
            }
            EXPECT_FALSE(ogg->IsPartlyDecoded()) << i;
            EXPECT_GT(ogg->GetRing()->GetAvailable(), 22050 / 50) << i; // at least 10 ms
        }
    }
}

// The bundle's settings file: every setting it sets reads back as its own line's value (the
// reader takes the first line holding the name anywhere, so no earlier line, comment or not,
// may hide a later setting).
TEST(BundleSettingsTest, EverySettingReadsBackItsOwnValue) {
    Application::SetFolders(TARNWICK_BUNDLE_DIR, TARNWICK_BUNDLE_DIR);
    std::ifstream file(std::string(TARNWICK_BUNDLE_DIR) + "/config.txt");
    ASSERT_TRUE(file);
    int settings = 0;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const size_t space = line.find(' ');
        ASSERT_NE(space, std::string::npos) << line;
        const std::string name = line.substr(0, space);
        const String value = String::DecodeUTF8(line.substr(space + 1).c_str());
        EXPECT_TRUE(Application::GetPropertyValue(String::DecodeUTF8(name.c_str())).Equals(value))
            << name;
        ++settings;
    }
    EXPECT_GT(settings, 0);
    EXPECT_TRUE(Application::GetPropertyValue(String(u"Force-Locale")).Equals(String(u"NULL")));
}

} // namespace
