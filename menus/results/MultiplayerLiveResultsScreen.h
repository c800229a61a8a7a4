#pragma once

#include "menus/results/ResultsScreen.h"

class Bitmap;
class IndexedSprite;
class MultiplayerLiveSession;
class Palette;
class Sprite;
class String;
class Text;
class TWScore;
class Viewport;

// The results of a band's song: one slot per player, filled in the instrument order guitar,
// bass, drums, vocals (a bass player and a vocalist fill slots 0 and 1), each with the
// player's instrument icon, difficulty and, when the band passed, hit percentage and longest
// streak; the band's title (passed or failed), and one score line (points and a star glyph
// per star, the last filled slot's) or, when the band failed, one completion line: how far
// the band got through the song (the session's band completion, the same on every device
// whoever left). Two players move the first slot down to y 187, four move slot 2 to x 0.
// A failed band takes the failure colours and decorations. Opening it logs usage event
// 50007; leaving it clears the session's scores. Nothing animates in.
//
// Entries after the base's: 7-10 the slots' viewports, 11-14 their icons, 15-18 their
// difficulties, 19-22 their hit percentages, 23 the completion line, 24 the score line,
// 25-28 the slots' streaks, 29 the background, 30 the failure colours, 31-33 the failure
// decorations, 34 and 35 the band's passed and failed titles, 36 the completion suffix.
// Missing entries are skipped. Main thread only.
class MultiplayerLiveResultsScreen : public ResultsScreen {
public:
    static constexpr int32_t kSlots = 4;
    static constexpr int32_t kUsageEvent = 50007;
    static constexpr int16_t kTwoPlayersTop = 187;

    MultiplayerLiveResultsScreen(int32_t sceneId, PackageId packageId)
        : ResultsScreen(sceneId, packageId) {}

    void GetEntryPoints() override;
    void Initialize() override;
    void Unload() override;
    void UpdateResultLayout() override;

    Viewport* GetSlot(int32_t slot) const { return Valid(slot) ? mSlots[slot] : nullptr; }
    IndexedSprite* GetSlotIcon(int32_t slot) const { return Valid(slot) ? mIcons[slot] : nullptr; }
    Text* GetSlotDifficulty(int32_t slot) const {
        return Valid(slot) ? mDifficulties[slot] : nullptr;
    }
    Text* GetSlotHitPercent(int32_t slot) const {
        return Valid(slot) ? mHitPercents[slot] : nullptr;
    }
    Text* GetSlotStreak(int32_t slot) const { return Valid(slot) ? mStreaks[slot] : nullptr; }
    Text* GetCompletionLine() const { return mCompletionLine; }
    Text* GetBandScoreLine() const { return mScoreLine; }
    Sprite* GetDecoration(int32_t i) const { return i >= 0 && i < 3 ? mDecorations[i] : nullptr; }

private:
    static bool Valid(int32_t slot) { return slot >= 0 && slot < kSlots; }
    void UpdatePlayerResults(int32_t slot, const MultiplayerLiveSession& session, int32_t player,
                             const TWScore& score);

    Viewport* mSlots[kSlots] = {};
    IndexedSprite* mIcons[kSlots] = {};
    Text* mDifficulties[kSlots] = {};
    Text* mHitPercents[kSlots] = {};
    Text* mStreaks[kSlots] = {};
    Text* mCompletionLine = nullptr;
    Text* mScoreLine = nullptr;
    Bitmap* mBackground = nullptr;
    Palette* mFailureColours = nullptr;
    Sprite* mDecorations[3] = {};
};
