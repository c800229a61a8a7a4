#pragma once

// Fixtures shared by the game tests: the game's text packages and a measurable font, both
// read from real package bytes made with the package writer.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/EntryPoint.h"
#include "graphics/Bitmap.h"
#include "graphics/BitmapMap.h"
#include "graphics/Font.h"
#include "graphics/FontBlob.h"
#include "graphics/GraphicsTypes.h"
#include "songs/PackageIdsGenerated.h"
#include "tests/support/PackageWriter.h"

namespace gametest {

// A package of `count` text entries: text i is "text <i>" unless `texts` names it.
inline std::vector<uint8_t> TextPackage(int count, const std::map<int, std::u16string>& texts) {
    PackageWriter w;
    for (int i = 0; i < count; ++i) {
        const auto named = texts.find(i);
        std::u16string text = u"text ";
        for (char c : std::to_string(i)) {
            text.push_back(static_cast<char16_t>(c));
        }
        w.Entry().Inline(35).StringBody(named != texts.end() ? named->second : text);
    }
    return w.Finish();
}

// The catalogue as far as texts go: the menu text package, the application text package
// (whose text 3 is the ellipsis) and the 64 popup texts, installed as the entry points'
// package source while alive.
class TextPackages : public PreLoadedPackageSource {
public:
    explicit TextPackages(std::map<int, std::u16string> menuTexts = {},
                          std::u16string ellipsis = u"...", int menuCount = 320,
                          std::map<int, std::u16string> popupTexts = {})
        : mMenu(TextPackage(menuCount, menuTexts)), mApplication(TextPackage(4, {{3, ellipsis}})),
          mPopups(TextPackage(64, popupTexts)) {
        EntryPoint::SetPackageSource(this);
    }
    ~TextPackages() override { EntryPoint::SetPackageSource(nullptr); }

    Package* GetPreLoadedPackage(PackageId id) override {
        if (id == PackageIds::kMenuTexts) {
            return &mMenu.package;
        }
        if (id == PackageIds::kAppTexts) {
            return &mApplication.package;
        }
        return id == PackageIds::kPopupTexts ? &mPopups.package : nullptr;
    }

private:
    LoadedPackage mMenu;
    LoadedPackage mApplication;
    LoadedPackage mPopups;
};

// A bitmap font over the printable ASCII characters: the space is 3 pixels wide, "." 2,
// every other character 6; line height 20, no kerning.
inline int GlyphAdvance(char16_t code) {
    return code == u' ' ? 3 : code == u'.' ? 2 : 6;
}

class TestFont {
public:
    TestFont() : mLoaded(FontPackage()) {
        mFont = static_cast<Font*>(mLoaded.package.GetEntryPoint(0));
        if (mFont != nullptr && mFont->GetAtlas() != nullptr) {
            mFont->GetAtlas()->SetBitmap(new BitmapImplementor());
        }
    }
    const Font& Get() const { return *mFont; }
    bool IsLoaded() const { return mFont != nullptr; }

private:
    static std::vector<uint8_t> FontPackage() {
        RegisterGraphicsTypes();
        std::vector<BitmapMapElement> records;
        for (char16_t code = 32; code < 127; ++code) {
            const auto advance = static_cast<int16_t>(GlyphAdvance(code));
            records.push_back({static_cast<int16_t>((code - 32) * 10), 0, advance, 12, 0, 0,
                               advance, static_cast<int16_t>(code)});
        }
        signed char header[17] = {};
        header[0] = 3;  // version
        header[1] = 20; // line height
        header[3] = 14; // ascent
        header[5] = 15; // baseline
        PackageWriter w;
        w.Entry().Inline(Font::kTypeId);
        w.Inline(VnBitmapFontBlob::kTypeId);
        w.Inline(BitmapMapBlob::kTypeId, false)
            .Int16(static_cast<int16_t>(records.size()))
            .InPlace(records.data(), records.size() * sizeof(BitmapMapElement));
        w.Int32(0).InPlace(header, sizeof(header));
        w.Inline(BitmapMap::kTypeId).OwnRef(2).Null();
        w.Null().Null().Null();
        return w.Finish();
    }

    LoadedPackage mLoaded;
    Font* mFont = nullptr;
};

} // namespace gametest
