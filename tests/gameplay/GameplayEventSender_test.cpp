#include <gtest/gtest.h>

#include <vector>

#include "GameplayTestSupport.h"
#include "gameplay/GameplayEventSender.h"

namespace {

using gameplaytest::CurrentSession;
using gameplaytest::FixedBand;
using gameplaytest::Message;
using gameplaytest::MessageLog;

// The band hears the local player's messages only in a live session, before the scene.
TEST(GameplayEventSender, MirrorsToTheBandOnlyInALiveSession) {
    for (int32_t type = -1; type <= TWTypes::kMultiplayerLive; ++type) {
        CurrentSession session(type, TWTypes::kGuitar, TWTypes::kEasy);
        FixedBand band;
        MessageLog scene;
        GameplayEventSender sender;
        sender.SetBaseScene(&scene);
        sender.SendMessage(TWTypes::kMsgGemHit, 7);
        sender.SendMessage(TWTypes::kMsgScoreChanged, 25);
        const std::vector<Message> sent = {{1, 7}, {20, 25}};
        EXPECT_EQ(scene.messages, sent) << type;
        EXPECT_EQ(band.mirrored, type == TWTypes::kMultiplayerLive ? sent : std::vector<Message>{})
            << type;
    }
}

// A receiver that posts a further message while handling one: the nested message is handled
// completely inside the first call.
class Reposting : public MessageLog {
public:
    explicit Reposting(GameplayEventSender& sender) : mSender(sender) {}
    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override {
        MessageLog::OnMsg(sender, id, param);
        if (id == TWTypes::kMsgOverdriveResumed) {
            mSender.SendMessage(TWTypes::kMsgOverdriveActivated, param);
            messages.emplace_back(-1, id); // the first handler goes on after the nested one
        }
        return 1;
    }

private:
    GameplayEventSender& mSender;
};

TEST(GameplayEventSender, PostingIsSynchronousAndReentrant) {
    CurrentSession session(TWTypes::kQuickPlay, TWTypes::kGuitar, TWTypes::kEasy);
    GameplayEventSender sender;
    Reposting scene(sender);
    sender.SetBaseScene(&scene);
    sender.SendMessage(TWTypes::kMsgOverdriveResumed, TWTypes::kDrums);
    EXPECT_EQ(scene.messages, (std::vector<Message>{{30, 2}, {37, 2}, {-1, 30}}));
}

TEST(GameplayEventSender, WithoutAReceiverOnlyTheBandHears) {
    CurrentSession session(TWTypes::kMultiplayerLive, TWTypes::kGuitar, TWTypes::kEasy);
    FixedBand band;
    GameplayEventSender sender;
    sender.SendMessage(TWTypes::kMsgPhraseStarted, 0);
    EXPECT_EQ(band.mirrored, (std::vector<Message>{{39, 0}}));
}

} // namespace
