#pragma once

#include <cstdint>

#include "game/Menu.h"

class CircuitInboxResultCoopMessage;
class Sprite;
class String;
class Text;
class TextTickerView;
class TimeSystem;
class Viewport;

// The co-op result screen: each band member's name and score (one row per instrument with a
// player, rows stacked from top 132, 38 pixels apart), the band's total and the fans gained,
// under the song's title. Opening it may grant the co-op achievement (a message says so). The
// options (115) offer a replay with the same band (117; only when another player is in it),
// deleting the message (118, 119 asks first) and the fans leaderboard (208). The message
// belongs to the inbox. Main thread only.
class MessageResults : public Menu {
public:
    static constexpr int32_t kInstruments = 4;
    static constexpr int16_t kFirstRowTop = 132;
    static constexpr int16_t kRowStep = 38;
    static constexpr int32_t kCoopAchievement = 17;

    MessageResults(int32_t sceneId, PackageId packageId, CircuitInboxResultCoopMessage& message);
    ~MessageResults() override;

    int32_t OnCommand(int32_t command) override;
    void GetEntryPoints() override;
    void Initialize() override;
    void Unload() override;

    void HandleCoopAchievementsPopups();
    void UpdateDeleteAllSelection();

    Viewport* GetRowViewport(int32_t instrument) const { return mRows[instrument]; }
    Text* GetScoreText(int32_t instrument) const { return mScores[instrument]; }
    Text* GetFansText() const { return mFans; }
    Text* GetTotalText() const { return mTotal; }
    Sprite* GetSeparator() const { return mSeparator; }

private:
    void Replay();
    void ReleaseTickers();

    CircuitInboxResultCoopMessage& mMessage;
    Text* mNames[kInstruments] = {};
    TextTickerView* mNameTickers[kInstruments] = {};
    Text* mScores[kInstruments] = {};
    Viewport* mRows[kInstruments] = {};
    Text* mFans = nullptr;
    const String* mFansTemplate = nullptr;
    Text* mTitle = nullptr;
    Viewport* mTitleViewport = nullptr;
    Text* mTotal = nullptr;
    Sprite* mSeparator = nullptr;
    TextTickerView* mTitleTicker = nullptr;
    TimeSystem* mBackground = nullptr;
};
