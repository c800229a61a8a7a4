#pragma once

#include <cstdint>
#include <vector>

#include "game/Menu.h"
#include "game/SceneFactory.h"
#include "songs/PackageIdsGenerated.h"

class Text;

// The developer's tip viewer: pages through every band trivia line and then every loading tip
// of the tips-and-trivia package, one at a time in the loading screen's text (entry 3 of its
// package), centred vertically. Key-up of left (3) shows the previous text and of right (4)
// the next, wrapping at both ends; a pen-up anywhere acts as right; command 107 acts as back.
//
// Counts read from the package are bounded by what it holds: a band walk that would run into
// the tips, or a count past the package's end, stops there. An empty package shows an empty
// caption and never divides by its total.
class TipViewerScene : public Menu {
public:
    static constexpr int32_t kSceneId = SceneFactory::kLoadingSceneId;
    static constexpr uint32_t kPackage = packages::kLoadingScreens;
    static constexpr uint32_t kTipsPackage = packages::kTipsAndTrivia;
    static constexpr int32_t kCaptionEntry = 3;
    static constexpr int32_t kTipCountEntry = 241;
    static constexpr int32_t kFirstTipEntry = 242;

    TipViewerScene();

    void GetEntryPoints() override;
    void Initialize() override;
    bool OnKeyUp(int32_t key) override;
    bool OnPenUp(Component* sender, int8_t pen, int16_t x, int16_t y) override;
    int32_t OnCommand(int32_t command) override;

    void ShowIndex(int32_t index);
    int32_t GetIndex() const { return mIndex; }
    int32_t GetTotal() const { return mTotal; }
    int32_t GetTriviaCount() const { return mTriviaSum; }
    int32_t GetTipCount() const { return mTipCount; }
    Text* GetCaption() const { return mCaption; }

private:
    // The package entry of the text at an index, -1 for none.
    int32_t EntryOf(int32_t index) const;
    void CountTexts();

    struct Band {
        int32_t countEntry;
        int32_t count;
    };

    Text* mCaption = nullptr;
    std::vector<Band> mBands;
    int32_t mTriviaSum = 0;
    int32_t mTipCount = 0;
    int32_t mTotal = 0;
    int32_t mIndex = 0;
};
