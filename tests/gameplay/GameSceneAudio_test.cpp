#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "audio/AudioOutput.h"
#include "audio/AudioSession.h"
#include "audio/MixerOggSound.h"
#include "audio/PhoneSoundManager.h"
#include "audio/Sound.h"
#include "audio/SoundChannel.h"
#include "audio/SoundDataSource.h"
#include "audio/SoundManager.h"
#include "framework/Vibration.h"
#include "game/CommandIds.h"
#include "songs/MediaPlayer.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/audio/CapturedAudio.h"
#include "tests/gameplay/GameSceneTestSupport.h"

// The game scene's song clock against the real mixer: both tracks of a three-minute song are
// Ogg streams decoded by the mixer, played on the capture backend that the test drives in
// step with its manual clock (a buffer is played whenever the audio falls behind the clock).
// The clock follows the part track where it is heard (what the capture backend has played,
// not what the mixer has read ahead of it) through the start, the pauses and the resumes.
namespace {

using gameplaytest::GameSceneRig;
using gameplaytest::HeadlessGameScene;

constexpr int32_t kTick = 16;
constexpr int32_t kGems = 360; // three minutes
constexpr int32_t kBufferFrames = 576;
constexpr int32_t kSampleRate = 22050;

// A song stream opened as the song catalogue opens one.
Sound* OpenStream(const std::string& path) {
    auto* imp = new MixerOGGSoundImp;
    imp->SetFileName(ToString(path));
    imp->SetIsStreamed(true);
    imp->SetIsFromFile(true);
    imp->SetDataSource(new VnSoundDataSource(ToString(path)));
    auto* sound = new Sound;
    sound->SetImplementation(imp);
    imp->StreamLock();
    imp->PreOggBuffering();
    return sound;
}

class GameSceneAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAudioTypes();
        queue = StartCapturedAudio();
        ASSERT_NE(queue, nullptr);
        player = std::make_unique<MediaPlayer>();
        rig = std::make_unique<GameSceneRig>(TWTypes::kQuickPlay, kGems);
        Song* song = rig->songs.GetSong(GameSceneRig::kSong);
        const std::string path = FixturePath("longsong.ogg");
        song->SetTrackSound(TWTypes::kGuitar, OpenStream(path));
        song->SetSoloSound(TWTypes::kGuitar, OpenStream(path));
        ASSERT_TRUE(song->AreTracksLoaded(TWTypes::kGuitar));
    }
    void TearDown() override {
        rig.reset();
        player.reset();
        StopCapturedAudio();
    }

    // The audio played up to the time of the next frame, then the frame.
    void Tick(HeadlessGameScene& scene) {
        elapsedMs += kTick;
        while (playedFrames * 1000 / kSampleRate < elapsedMs) {
            ASSERT_TRUE(queue->Pump());
            playedFrames += kBufferFrames;
        }
        queue->TakeCaptured();
        scene.OnTime(0, kTick);
    }

    AudioOutputQueue* queue = nullptr;
    std::unique_ptr<MediaPlayer> player;
    std::unique_ptr<GameSceneRig> rig;
    int64_t elapsedMs = 0;
    int64_t playedFrames = 0;
};

TEST_F(GameSceneAudioTest, TheClockFollowsThePartTrackThroughPausesAndResumes) {
    HeadlessGameScene* scene = rig->NewScene();
    scene->Enter();
    ASSERT_TRUE(scene->IsLoaded());
    ASSERT_NE(nullptr, scene->GetPartChannel());

    const int32_t pauses[] = {45000, 100000, 150000};
    int32_t nextPause = 0;
    int32_t worst = 0;
    int32_t measured = 0;
    int32_t last = scene->GetSongTime();
    while (scene->GetGameState() != GameScene::kSongOver) {
        Tick(*scene);
        if (HasFatalFailure()) {
            return;
        }
        const int32_t now = scene->GetSongTime();
        ASSERT_GE(now, last) << "the song time went backwards";
        last = now;
        SoundChannel* part = scene->GetPartChannel();
        if (scene->GetGameState() == GameScene::kPlaying && part != nullptr && part->IsPlaying()) {
            const int32_t gap = std::abs(now - part->GetHeardPositionInMS());
            worst = gap > worst ? gap : worst;
            ++measured;
            ASSERT_LT(gap, 30) << "at " << now;
        }
        if (nextPause < 3 && now >= pauses[nextPause]) {
            // The pause menu comes and goes: the scene is unloaded and loaded again, and it
            // waits for both tracks to be at the resume point before it goes on.
            scene->resumeTime = now;
            scene->OnCommand(CommandIds::cmdGotoPauseMenu);
            scene->Unload();
            scene->Load();
            ASSERT_TRUE(scene->IsLoaded());
            EXPECT_EQ(now - 3000, scene->GetResumePoint());
            // The stream seeks to the frame of the point (within a millisecond).
            EXPECT_NEAR(now - 3000, scene->GetPartChannel()->GetTrackPositionInMS(), 1);
            EXPECT_NEAR(now - 3000, scene->GetBackingChannel()->GetTrackPositionInMS(), 1);
            scene->GetEntryPoints();
            scene->Initialize();
            scene->ReceiveFocus();
            last = scene->GetSongTime();
            ++nextPause;
        }
    }
    EXPECT_EQ(3, nextPause);
    // Three minutes of ticks, less the three resumes' intros.
    EXPECT_GT(measured, 170000 / kTick);
    RecordProperty("WorstGapMs", worst);
}

} // namespace
