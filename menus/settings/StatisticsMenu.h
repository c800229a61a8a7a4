#pragma once

#include <cstdint>

#include "menus/lists/ScrollerMenu.h"

class String;
class Text;
class TextTickerView;
class Viewport;

// The player's statistics on one scrolling page (scene 26, package 0x1d003a): favourite
// instrument, obsession level, tour completion, total and online fans, usual difficulty,
// achievements out of 22, the longest streak on each instrument, and the best score with its
// song (in a ticker when it does not fit, centred otherwise) and instrument. It only reads.
// A value that is missing leaves its text's package caption.
//
// Entries: 3 the scroller, 4-17 the texts in that order, 18 the viewport of the best song.
class StatisticsMenu : public ScrollerMenu {
public:
    static constexpr int32_t kAchievementCount = 22;

    StatisticsMenu(int32_t sceneId, PackageId packageId);
    ~StatisticsMenu() override;

    void GetEntryPoints() override;
    void Initialize() override;
    void Unload() override;

    // "<1>" + a + "</>" + b, new, owned by the caller.
    static String* SetupMultiFontString(const String& a, const String& b);
    Text* GetText(int32_t entry) const { return mTexts[entry - kFirstText]; }
    Viewport* GetBestSongViewport() const { return mBestSongViewport; }
    TextTickerView* GetTicker() const { return mTicker; }

private:
    static constexpr int32_t kFirstText = 4;
    static constexpr int32_t kTextCount = 14;
    void UpdateResults();
    void ReleaseTicker();

    Text* mTexts[kTextCount] = {};
    Viewport* mBestSongViewport = nullptr;
    TextTickerView* mTicker = nullptr;
};
