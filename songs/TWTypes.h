#pragma once

#include <cstdint>

// The small values every part of the game passes around: instruments, difficulties, songs,
// band slots, stars, hits, session kinds, pack kinds and the like. They are stored in save
// files, exchanged with peers and the game server and used as array indexes, so every value
// is fixed here. Every enumeration is carried as a signed 32-bit integer and -1 stands for
// none (no song, no instrument, an unfilled score); no enumeration names -1. The validity
// tests compare as unsigned, so every negative value is invalid.
class TWTypes {
public:
    enum Instruments : int32_t { kGuitar = 0, kBass = 1, kDrums = 2, kVocals = 3 };
    static constexpr int32_t kInstrumentCount = 4;

    enum Difficulty : int32_t { kEasy = 0, kMedium = 1, kHard = 2 };
    static constexpr int32_t kDifficultyCount = 3;

    // A catalogue index, valid 0 to 255; the song's game code is id + 1.
    using SongId = int32_t;
    static constexpr int32_t kSongCount = 256;

    // A slot of a local band, valid 0 to 3; player 0 leads the band.
    using Player = int32_t;
    static constexpr int32_t kPlayerCount = 4;

    // A star count, 0 to 5 (-1 in an unfilled score).
    using ScoreStar = int32_t;
    static constexpr ScoreStar kMaxStars = 5;

    // A scoring event of one lane.
    enum Hit : int32_t {
        kHitGem = 0,      // a gem hit in time: success
        kSustainTick = 1, // one held sixteenth of a sustained note: neither
        kEmptyTouch = 2,  // a touch with no gem to hit: failure
        kMissedGem = 3,   // a gem that passed the play line unplayed: failure
    };

    enum SessionType : int32_t {
        kQuickPlay = 0,
        kCircuit = 1, // solo tour
        kOpenJam = 2,
        kInvite = 3,
        kPrivateParty = 4,
        kLeaderboard = 5,
        kMultiplayerLive = 6,
    };

    enum SongPackType : int32_t {
        kBuiltInPack = 0,    // in the application bundle
        kOfferedPack = 1,    // offered by the content server, not on disk
        kRecordOnlyPack = 2, // record on disk, songs not
        kInstalledPack = 3,  // record and songs on disk
    };

    // The stage a song is played on, 0 to 2.
    using Venues = int32_t;
    static constexpr int32_t kVenueCount = 3;

    // A song's difficulty tier, 0 to 6.
    using DifficultyLevel = int32_t;
    static constexpr int32_t kDifficultyLevelCount = 7;

    // The player's obsession level, 0 (highest) to 4 (lowest).
    using Ranking = int32_t;

    // An achievement, 0 to 21, and a progression reward, 0 to 5.
    using RewardsAchievement = int32_t;
    static constexpr int32_t kAchievementCount = 22;
    using RewardsProgression = int32_t;
    static constexpr int32_t kProgressionCount = 6;

    enum NetworkType : int32_t { kNoNetwork = 0, kPeerToPeer = 1 };

    enum NetworkErrorType : int32_t {
        kPeerServiceUnavailable = 0,
        kSessionDropped = 1,
        kConnectFailed = 2,
        kBandFull = 3, // the leader turned this device away: its band has no place left
    };

    // An address on the local network: 0 to 3 the peer slots.
    enum ConnectionId : int32_t {
        kThisDevice = 4,
        kAllPeers = 5,
        kAllPeersAndThisDevice = 6,
    };

    // The searching caption's step: 0 to 3 dots, stepped to (step + 1) mod 4.
    using EllipsisState = int32_t;

    // The messages the rules of a song in play exchange through the game scene (component
    // messages with a null sender and one parameter). "Merged" parameters carry a 24-bit
    // value and an instrument (Utilities::InstrumentMerge). The ids 59, 81 and 83 to 93 are
    // also the codes of the local band's messages that cause them.
    enum TWApplicationMessage : int32_t {
        kMsgGemHit = 1,               // note or vocal element parameter
        kMsgSustainTick = 2,          // note or vocal element parameter
        kMsgSustainEnded = 3,         // note parameter
        kMsgWrongTap = 4,             // note or vocal element parameter
        kMsgGemPassed = 5,            // note or vocal element parameter
        kMsgInvalidGem = 6,           // note parameter
        kMsgSustainReleasedEarly = 7, // note or vocal element parameter
        kMsgVocalSustainCompleted = 8,
        kMsgVocalElementSkipped = 9,
        kMsgCrowdValueGuitar = 12, // 12 + instrument: the new crowd value 0..10000
        kMsgCrowdValueBass = 13,
        kMsgCrowdValueDrums = 14,
        kMsgCrowdValueVocals = 15,
        kMsgDangerEntered = 16,
        kMsgPlayerFailed = 17, // merged (0, instrument)
        kMsgBandFailed = 18,
        kMsgDangerLeft = 19,
        kMsgScoreChanged = 20,        // merged (points, instrument)
        kMsgMultiplierIncreased = 21, // shown multiplier
        kMsgStreakMeterReset = 22,
        kMsgMultiplierReset = 23,      // shown multiplier
        kMsgMaxMultiplierReached = 24, // shown multiplier
        kMsgStreakDigit = 25,          // streak light 0..9
        kMsgMaxStreakChanged = 26,     // longest streak
        kMsgStreakDigitsCleared = 27,
        kMsgOverdriveMultiplierOn = 28,  // shown multiplier
        kMsgOverdriveMultiplierOff = 29, // shown multiplier
        kMsgOverdriveResumed = 30,       // instrument
        kMsgMultiplierRestored = 31,     // shown multiplier
        kMsgSoloResumed = 32,
        kMsgStarGained = 33,         // new star count 1..5
        kMsgStarProgress = 34,       // tenths 1..10 towards the next star
        kMsgOverdriveIncreased = 35, // merged (0, instrument)
        kMsgOverdriveReady = 36,     // merged (0, instrument)
        kMsgOverdriveActivated = 37, // instrument, not merged
        kMsgOverdriveOver = 38,      // merged (overdrive time, instrument)
        kMsgPhraseStarted = 39,
        kMsgPhraseBroken = 40, // end time of the phrase
        kMsgPhraseCompleted = 41,
        kMsgSoloStarted = 42, // merged (0, instrument)
        kMsgSoloOver = 43,    // merged (bonus points, instrument)
        kMsgPitchLineContextChanged = 44,
        kMsgBackgroundChanged = 45,
        kMsgPlayerLeft = 59,  // player 0..3
        kMsgGameStartV1 = 81, // ms until the start
        kMsgUnisonStarted = 83,
        kMsgUnisonFailed = 84,
        kMsgUnisonInstrumentDone = 85, // instrument
        kMsgUnisonWon = 86,
        kMsgPlayerSaved = 87,
        kMsgSaviorActivated = 88,
        kMsgGameStartV2 = 93, // ms until the start
        kMsgFreeRideStarted = 103,
    };

    static bool IsValidPlayer(Player player) { return static_cast<uint32_t>(player) <= 3; }
    static bool IsValidSong(SongId song) { return static_cast<uint32_t>(song) <= 255; }
    static bool IsValidInstrument(int32_t instrument) {
        return static_cast<uint32_t>(instrument) <= 3;
    }
    static bool IsValidDifficulty(int32_t difficulty) {
        return static_cast<uint32_t>(difficulty) <= 2;
    }
    static bool IsFailHitGem(int32_t hit) { return hit == kEmptyTouch || hit == kMissedGem; }
    static bool IsSuccessHitGem(int32_t hit) { return hit == kHitGem; }
    // One star more, never above 5: values above 4 give 5, -1 gives 0.
    static ScoreStar GetNextStar(ScoreStar stars) { return stars > 4 ? kMaxStars : stars + 1; }
    // A venue from the framework's shared generator: its 31-bit number modulo 3.
    static Venues GetRandomVenue();
};

// The solo tour's enumerations.
class CircuitTypes {
public:
    // A city, 0 to 4 in tour order.
    using Cities = int32_t;
    static constexpr int32_t kCityCount = 5;
    // An event of a city, 0 to 3: its id in the tour data and its position in the city.
    using Events = int32_t;
    static constexpr int32_t kEventCount = 4;
    enum EventType : int32_t { kNormalEvent = 0, kMysteryEvent = 1 };
};

// The four-bit mask of instruments a player may still choose (15: all four). The bit order
// is not the instrument order: bass 1, drums 2, guitar 4, vocals 8.
class AvailableInstrument {
public:
    enum Type : int32_t { kBass = 1, kDrums = 2, kGuitar = 4, kVocals = 8, kAll = 15 };

    // The mask bit of an instrument; 0 for a value outside 0 to 3.
    static int32_t GetBit(int32_t instrument);
    // Whether the instrument's bit is set; an instrument outside 0 to 3 is always available.
    static bool IsAvailable(int32_t instrument, int32_t mask);
    // True when no bit above the low four is set (0 to 15).
    static bool IsAvailableInstrumentValid(int32_t mask) {
        return static_cast<uint32_t>(mask) <= 15;
    }
};
