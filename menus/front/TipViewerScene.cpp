/*
 * Pages through the texts of the tips package in the loading screen's caption. Initialize gives
 * the caption its two fonts, CountTexts builds the band table and totals from the package's int
 * cells, and ShowIndex looks up each index through EntryOf and fits the caption to the text. Keys,
 * pen taps and the cancel command then move through the texts or leave.
 */
#include "menus/front/TipViewerScene.h"

#include "framework/Package.h"
#include "framework/String.h"
#include "game/CommandIds.h"
#include "game/PackageEntries.h"
#include "graphics/Font.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "songs/PackageIdsGenerated.h"

namespace {

constexpr int32_t kCaptionFonts[2] = {MenuFontsEntries::kTip, MenuFontsEntries::kTipAccent};
constexpr int32_t kIntTypeId = 5;
constexpr int32_t kStringTypeId = 35;
constexpr int32_t kLeftKey = 3;
constexpr int32_t kRightKey = 4;
constexpr int32_t kCancelCommand = CommandIds::cmdMTCancel;

PackageId Tips() {
    return static_cast<PackageId>(TipViewerScene::kTipsPackage);
}

// An int cell of the tips package; 0 when the entry holds anything else.
int32_t IntAt(int32_t entry) {
    const auto* cell = PackageEntries::As<int32_t>(Tips(), entry, kIntTypeId);
    return cell != nullptr ? *cell : 0;
}

int32_t EntryCount() {
    PreLoadedPackageSource* source = EntryPoint::GetPackageSource();
    Package* package = source != nullptr ? source->GetPreLoadedPackage(Tips()) : nullptr;
    // Gives 0 when the source or the preloaded package is missing, or the package is not loaded,
    // so CountTexts then keeps no tips.
    return package != nullptr && package->IsLoaded() ? package->GetEntryCount() : 0;
}

} // namespace

TipViewerScene::TipViewerScene() : Menu(kSceneId, static_cast<PackageId>(kPackage)) {}

void TipViewerScene::GetEntryPoints() {
    Menu::GetEntryPoints();
    mCaption = PackageEntries::As<Text>(GetPackage(), kCaptionEntry);
}

void TipViewerScene::CountTexts() {
    mBands.clear();
    mTriviaSum = 0;
    const int32_t entries = EntryCount();
    const int32_t bands = IntAt(0);
    int32_t countEntry = 2;
    for (int32_t b = 0; b < bands && countEntry < kTipCountEntry; ++b) {
        int32_t count = IntAt(countEntry);
        if (count < 0) {
            count = 0;
        }
        // The trivia lines end before the tip count.
        if (count > kTipCountEntry - 1 - countEntry) {
            count = kTipCountEntry - 1 - countEntry;
        }
        mBands.push_back({countEntry, count});
        mTriviaSum += count;
        countEntry += count + 2;
    }
    mTipCount = IntAt(kTipCountEntry);
    if (mTipCount < 0) {
        mTipCount = 0;
    }
    // With 250 entries at most 8 tips count; with 242 or fewer, none do.
    if (mTipCount > entries - kFirstTipEntry) {
        mTipCount = entries > kFirstTipEntry ? entries - kFirstTipEntry : 0;
    }
    mTotal = mTriviaSum + mTipCount;
}

void TipViewerScene::Initialize() {
    Menu::Initialize();
    if (mCaption != nullptr) {
        const Font* fonts[2] = {};
        for (int i = 0; i < 2; ++i) {
            fonts[i] = PackageEntries::As<Font>(PackageIds::kMenuFonts, kCaptionFonts[i]);
        }
        if (fonts[0] != nullptr && fonts[1] != nullptr) {
            mCaption->SetMultipleFonts(fonts, 2);
        }
    }
    CountTexts();
    ShowIndex(0);
}

int32_t TipViewerScene::EntryOf(int32_t index) const {
    if (index < 0) {
        return -1;
    }
    // With bands of 3 and 2 lines at entries 2 and 7, index 4 skips the first band and lands on 7
    // + 1 + 1 = 9. Index 6 is the second tip, entry 243.
    if (index < mTriviaSum) {
        int32_t offset = index;
        for (const Band& band : mBands) {
            if (offset < band.count) {
                return band.countEntry + 1 + offset;
            }
            offset -= band.count;
        }
        return -1;
    }
    if (index < mTotal) {
        return kFirstTipEntry + (index - mTriviaSum);
    }
    return 0;
}

void TipViewerScene::ShowIndex(int32_t index) {
    mIndex = index;
    if (mCaption == nullptr) {
        return;
    }
    const String* text = PackageEntries::As<String>(Tips(), EntryOf(index), kStringTypeId);
    mCaption->SetCaption(text != nullptr ? new String(*text) : new String(), true);
    // The caption is resized to its lines and centred: 3 lines of 20 in a 100-high parent give a
    // height of 60 and a top of 20.
    const auto height = static_cast<int16_t>(mCaption->GetNbLines() * mCaption->GetLineHeight());
    mCaption->SetSize(mCaption->GetWidth(), height);
    if (const Viewport* parent = mCaption->GetViewport()) {
        mCaption->SetTopLeft(mCaption->GetLeft(),
                             static_cast<int16_t>((parent->GetHeight() - height) / 2));
    }
}

bool TipViewerScene::OnKeyUp(int32_t key) {
    if (mTotal <= 0 || (key != kLeftKey && key != kRightKey)) {
        return false;
    }
    const int32_t step = key == kRightKey ? 1 : -1;
    // Adding mTotal before the second modulo keeps a left step from index 0 in range: with 5
    // texts, (−1 % 5 + 5) % 5 = 4.
    ShowIndex(((mIndex + step) % mTotal + mTotal) % mTotal);
    return true;
}

bool TipViewerScene::OnPenUp(Component*, int8_t, int16_t, int16_t) {
    // The tap counts as taken even when the step does nothing, as with no texts.
    OnKeyUp(kRightKey);
    return true;
}

int32_t TipViewerScene::OnCommand(int32_t command) {
    return Menu::OnCommand(command == kCancelCommand ? CommandIds::cmdBack : command);
}
