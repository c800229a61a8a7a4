/*
 * Checks the settings record against the segment it is saved in. It covers the exact bytes a
 * default and a changed record write, and the values a read refuses as out of range. It also
 * covers the options pushed to and read back from the audio front end, the event logged for
 * another version, the saved music volume point, the modified flag, and what Reset keeps. Every
 * test shares one Settings, a LanguageManager and a segment sized to kDefaultBody. Load fills the
 * segment as if it had been saved, and Body copies out what Write produced.
 */
#include "game/Settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "framework/LanguageManager.h"
#include "songs/FileSegmentStream.h"
#include "songs/MediaPlayer.h"
#include "tests/game/ProfileTestSupport.h"

using namespace profiletest;

namespace {

// Copies the bytes the last Write left in the segment, so whole bodies compare with EXPECT_EQ and
// a mismatch prints both.
Bytes Body(const FileSegmentStream& s) {
    return Bytes(s.GetBody(), s.GetBody() + s.GetBodySize());
}

// A valid settings segment holding the bytes.
void Load(FileSegmentStream& s, const Bytes& body) {
    // Writing the bytes, flagging valid data and only then switching to read mode is what lets
    // Read take the body; a segment never flagged valid leaves the stored options unread, as the
    // audio test shows.
    s.SetMode(FileSegmentStream::kWrite);
    for (const uint8_t byte : body) {
        s.WriteByte(static_cast<int8_t>(byte));
    }
    s.SetValidDataFlag(true);
    s.SetMode(FileSegmentStream::kRead);
}

// The body a default record writes (English, no language picked, version 1.2.19).
const Bytes kDefaultBody = {0, 0, 0,    50, 1, 0, 0xFF, 0, 0xFF, 1, 0, 0, 0, 11, 0, 0, 0, 2, 1,
                            2, 0, 0x13, 0,  1, 0, 0,    0, 0,    0, 0, 0, 0, 0,  0, 0, 0, 1, 0};

struct SettingsTest : ::testing::Test {
    LanguageManager languages;
    Settings settings;
    // 38 bytes, the length of kDefaultBody, so each Load and each Write fills the segment exactly.
    FileSegmentStream segment{38};
};

} // namespace

TEST_F(SettingsTest, BodyIsLaidOutByteForByte) {
    // The stamp 0x01020013 is what bytes 18 to 21 of the body hold, high byte first (01 02 00 13);
    // changing byte 21 is what makes a read see another version.
    EXPECT_EQ(Settings::GetApplicationVersionStamp(), 0x01020013);
    settings.Write(&segment);
    EXPECT_EQ(Body(segment), kDefaultBody);
    EXPECT_TRUE(segment.HasValidData());

    // Every option is moved off its default so each field's offset shows in the expected body:
    // angle 60 at byte 3, effects off at byte 4, music volume 0x0102 as the pair 1, 2 at bytes 5
    // and 6, tips 3 in the word at 32 to 35, and the two sort categories at 36 and 37.
    settings.SetOverdriveDetectionAngle(60);
    settings.SetSoundFxEnabled(false);
    settings.SetMusicVolume(0x0102);
    settings.SetSoundFxVolume(100);
    settings.SetVibrationEnabled(false);
    settings.SetApplicationLanguage(VnLang::kFrench);
    settings.SetUserSelectedLanguage(VnLang::kItalian);
    settings.SetEventsTrackingEnabled(false);
    // -5 is stored as FF FF FF FB at offsets 28 to 31, a big-endian two's-complement word.
    settings.SetAudioLagDeltaMs(-5);
    settings.SetTipsShown(3);
    settings.SetSortBySongs(0);
    settings.SetSortByMessages(1);
    segment.SetMode(FileSegmentStream::kWrite);
    settings.Write(&segment);
    const Bytes expected = {0,  0, 0,    60,   0,    1,    2, 0, 100,  0, 0, 0, 0,
                            14, 0, 0,    0,    19,   1,    2, 0, 0x13, 0, 0, 0, 0,
                            0,  0, 0xFF, 0xFF, 0xFF, 0xFB, 0, 0, 0,    3, 0, 1};
    EXPECT_EQ(Body(segment), expected);

    Settings copy;
    segment.SetMode(FileSegmentStream::kRead);
    // A fresh record reads the body back. The music volume was written as set, 0x0102 = 258, but
    // comes back as 255, the full level.
    copy.Read(&segment);
    EXPECT_EQ(copy.GetOverdriveDetectionAngle(), 60);
    EXPECT_FALSE(copy.IsSoundFxEnabled());
    EXPECT_EQ(copy.GetMusicVolume(), 255) << "held to full level";
    EXPECT_EQ(copy.GetSoundFxVolume(), 100);
    EXPECT_FALSE(copy.IsVibrationEnabled());
    EXPECT_EQ(copy.GetApplicationLanguage(), VnLang::kFrench);
    EXPECT_EQ(copy.GetUserSelectedLanguage(), VnLang::kItalian);
    EXPECT_FALSE(copy.IsEventsTrackingEnabled());
    EXPECT_EQ(copy.GetAudioLagDeltaMs(), -5);
    EXPECT_EQ(copy.GetTipsShown(), 3);
    EXPECT_EQ(copy.GetSortBySongs(), 0);
    EXPECT_EQ(copy.GetSortByMessages(), 1);
}

TEST_F(SettingsTest, StoredValuesOutsideTheirRangeAreNotTaken) {
    struct Case {
        const char* name;
        size_t offset;
        Bytes stored;
        std::function<int32_t(const Settings&)> read;
        int32_t expected;
    };
    const auto angle = [](const Settings& s) { return s.GetOverdriveDetectionAngle(); };
    // Each case overwrites one field in an otherwise default body. An angle outside 25 to 75 falls
    // back to 50 with both ends kept (24 and 76 refused, 25 and 75 taken), and 0xFF reads as -1. A
    // music volume of 0x012C = 300 gives 255. A negative effects volume or tip count gives 0, a
    // song sort of 5 gives 1, and a message category of -1 gives 0.
    const Case cases[] = {
        {"angle 24", 3, {24}, angle, 50},
        {"angle 25", 3, {25}, angle, 25},
        {"angle 75", 3, {75}, angle, 75},
        {"angle 76", 3, {76}, angle, 50},
        {"angle -1", 3, {0xFF}, angle, 50},
        {"music volume 300",
         5,
         {1, 0x2C},
         [](const Settings& s) { return s.GetMusicVolume(); },
         255},
        {"negative effects volume",
         7,
         {0xFF, 0xFB},
         [](const Settings& s) { return s.GetSoundFxVolume(); },
         0},
        {"negative tip count",
         32,
         {0xFF, 0xFF, 0xFF, 0xFC},
         [](const Settings& s) { return s.GetTipsShown(); },
         0},
        {"song sort 5", 36, {5}, [](const Settings& s) { return s.GetSortBySongs(); }, 1},
        {"message category -1",
         37,
         {0xFF},
         [](const Settings& s) { return s.GetSortByMessages(); },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes body = kDefaultBody;
        // The offset is cast to a signed type for iterator arithmetic; the stored bytes must end
        // within the 38-byte body.
        std::copy(c.stored.begin(), c.stored.end(), body.begin() + static_cast<long>(c.offset));
        Load(segment, body);
        // A new Settings for each case, so no value read in one case carries into the next.
        Settings read;
        read.Read(&segment);
        EXPECT_EQ(c.read(read), c.expected);
    }
}

TEST_F(SettingsTest, ReadingAppliesTheOptionsToTheAudioFrontEnd) {
    MediaPlayer player;
    player.SetMusicVolume_(128);
    player.SetSoundFxVolume_(64);
    player.SetSoundFxEnabled_(false);
    player.SetMusicMode_(MusicMode::kPlayerMusic, false);
    // The segment was never written or flagged valid, yet Read still sets both player volumes to
    // 255; the effects switch and the music mode keep what the player had.
    settings.Read(&segment); // not valid: only the volumes change
    EXPECT_EQ(player.GetMusicVolume_(), 255);
    EXPECT_EQ(player.GetSoundFxVolume_(), 255);
    EXPECT_FALSE(player.IsSoundFxEnabled_());
    EXPECT_EQ(player.GetMusicMode_(), MusicMode::kPlayerMusic);

    Bytes body = kDefaultBody;
    // Bytes 5 and 6 form the music volume high byte first, so byte 6 alone gives 90 while byte 5
    // stays 0; byte 8 plays the same part for effects.
    body[6] = 90; // music volume
    body[8] = 80; // effects volume
    body[9] = 0;  // vibration off
    Load(segment, body);
    settings.Read(&segment);
    EXPECT_EQ(player.GetMusicVolume_(), 90);
    EXPECT_EQ(player.GetSoundFxVolume_(), 80);
    EXPECT_EQ(settings.GetLoadedMusicVolume(), 90);
    // The valid read turns effects on from byte 4 and switches the music mode to game music,
    // although the player had been set to its own music.
    EXPECT_TRUE(player.IsSoundFxEnabled_());
    EXPECT_FALSE(player.IsVibrationEnabled_());
    EXPECT_EQ(player.GetMusicMode_(), MusicMode::kGameMusic);
    // The options the settings forward are the audio front end's.
    player.SetSoundFxVolume_(33);
    EXPECT_EQ(settings.GetSoundFxVolume(), 33);
    settings.SetVibrationEnabled(true);
    EXPECT_TRUE(player.IsVibrationEnabled_());
}

TEST_F(SettingsTest, AnotherVersionIsLoggedAndAccepted) {
    TestTracker events;
    TarnwickEventsTracker tracker;
    Bytes body = kDefaultBody;
    // 0x12 makes the stamp 0x01020012. The read records one event, id 10003 with key1 -1, and
    // still takes the other values, as the angle of 30 shows.
    body[21] = 0x12; // 1.2.18
    body[3] = 30;
    Load(segment, body);
    settings.Read(&segment);
    EXPECT_EQ(events.GetEventIds(), std::vector<int32_t>{10003});
    EXPECT_EQ(events.GetEvents()[0].key1, -1);
    EXPECT_EQ(settings.GetOverdriveDetectionAngle(), 30);
    events.Mark();
    // After Mark, a body carrying the current stamp adds no event ids.
    Load(segment, kDefaultBody);
    settings.Read(&segment);
    EXPECT_TRUE(events.NewIds().empty());
}

TEST_F(SettingsTest, SaveDuringPlayStoresTheVolumeChosenBeforeTheSong) {
    // While a saved point is set, Write stores it in place of the current volume: with 200 saved
    // and 60 current, byte 6 is 200. After ResetMusicVolumeSavedPoint, the same write stores 60.
    settings.SetMusicVolume(200);
    settings.SetMusicVolumeSavedPoint();
    settings.SetMusicVolume(60); // the game scene lowers the music
    settings.Write(&segment);
    EXPECT_EQ(Body(segment)[6], 200);
    settings.ResetMusicVolumeSavedPoint();
    segment.SetMode(FileSegmentStream::kWrite);
    settings.Write(&segment);
    EXPECT_EQ(Body(segment)[6], 60);
}

TEST_F(SettingsTest, WritingUnchangedOptionsLeavesTheSegmentUnmodified) {
    settings.Write(&segment);
    // Clearing the flag after the first write is what lets the identical second write show that it
    // changes nothing; altering the audio lag then makes the same write mark the segment.
    segment.ClearModified();
    segment.SetMode(FileSegmentStream::kWrite);
    settings.Write(&segment);
    EXPECT_FALSE(segment.IsModified());
    settings.SetAudioLagDeltaMs(12);
    segment.SetMode(FileSegmentStream::kWrite);
    settings.Write(&segment);
    EXPECT_TRUE(segment.IsModified());
}

TEST_F(SettingsTest, ResetKeepsTheOptInTheSavedPointAndTheLanguages) {
    // Every option is moved off its default before Reset. Afterwards the events opt-out and both
    // languages stay as set. The angle, switches, volumes, lag, tips and sort categories return to
    // the values of kDefaultBody. The saved point was taken while the music volume was still 255.
    settings.SetEventsTrackingEnabled(false);
    settings.SetApplicationLanguage(VnLang::kGerman);
    settings.SetUserSelectedLanguage(VnLang::kGerman);
    settings.SetMusicVolumeSavedPoint();
    settings.SetOverdriveDetectionAngle(70);
    settings.SetVibrationEnabled(false);
    settings.SetSoundFxEnabled(false);
    settings.SetSoundFxVolume(3);
    settings.SetMusicVolume(4);
    settings.SetAudioLagDeltaMs(40);
    settings.SetTipsShown(9);
    settings.SetSortBySongs(0);
    settings.SetSortByMessages(1);
    settings.Reset();
    EXPECT_FALSE(settings.IsEventsTrackingEnabled());
    EXPECT_EQ(settings.GetApplicationLanguage(), VnLang::kGerman);
    EXPECT_EQ(settings.GetUserSelectedLanguage(), VnLang::kGerman);
    EXPECT_EQ(settings.GetMusicVolumeSavedPoint(), 255);
    EXPECT_EQ(settings.GetOverdriveDetectionAngle(), 50);
    EXPECT_TRUE(settings.IsVibrationEnabled());
    EXPECT_TRUE(settings.IsSoundFxEnabled());
    EXPECT_EQ(settings.GetSoundFxVolume(), 255);
    EXPECT_EQ(settings.GetMusicVolume(), 255);
    EXPECT_EQ(settings.GetAudioLagDeltaMs(), 0);
    EXPECT_EQ(settings.GetTipsShown(), 0);
    EXPECT_EQ(settings.GetSortBySongs(), 1);
    EXPECT_EQ(settings.GetSortByMessages(), 0);
}
