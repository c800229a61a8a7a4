/*
 * Builds a Song from a plan in one pass over the form. Run fills in the metadata and tempo map,
 * draws the verse riff and lays a count-in bar. It then calls Bar for each bar of each section,
 * and Bar has Drums, Bass, Guitar, Vocals and the keys append notes to mSong. Pitches are scale
 * steps over the plan's root, turned into semitones by Semitones, and lanes come from LaneOf. All
 * random choices come from one xorshift generator seeded by the plan and drawn in a fixed order
 * (the riff, then one offset per non-final solo bar), so the notes depend only on the plan.
 */
#include "tools/songmaker/Composer.h"

#include <algorithm>
#include <map>

namespace songs {

namespace {

// General MIDI drum keys.
constexpr int kKick = 36;
constexpr int kSideStick = 37;
constexpr int kSnare = 38;
constexpr int kClap = 39;
constexpr int kClosedHat = 42;
constexpr int kOpenHat = 46;
constexpr int kCrash = 49;
constexpr int kLowTom = 45;
constexpr int kHighTom = 50;

// Drum lanes: kick, snare, cymbals, toms and crashes.
constexpr int kKickLane = 0;
constexpr int kSnareLane = 1;
constexpr int kHatLane = 2;
constexpr int kCrashLane = 3;

class Random {
public:
    // A zero xorshift state would stay zero forever, so a zero seed is replaced by a fixed nonzero
    // one.
    explicit Random(uint32_t seed) : mState(seed != 0 ? seed : 0x9e3779b9u) {}
    uint32_t Next() {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return mState;
    }
    // n must be positive. The result lies in 0..n-1.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

private:
    uint32_t mState;
};

class Composer {
public:
    explicit Composer(const SongPlan& plan) : mPlan(plan), mRandom(plan.seed) {}

    Song Run() {
        Song& s = mSong;
        s.fileName = mPlan.fileName;
        s.id = mPlan.id;
        s.title = mPlan.title;
        s.band = mPlan.band;
        // A credit is read among the credits of every song (the about page lists them one
        // after another), so it names its song and band on a line of its own first.
        for (size_t i = 0; i < s.credits.size(); ++i) {
            s.credits[i] = mPlan.title + " (" + mPlan.band + ")\n" + mPlan.credits[i];
        }
        s.difficultyLevel = mPlan.difficultyLevel;
        s.beatsPerBar = mPlan.beatsPerBar;
        s.beatUnit = mPlan.beatUnit;
        for (const auto& [bar, bpm] : mPlan.tempos) {
            // Tempo changes are given in bars and converted here, so BarTicks needs the metre set
            // first, as it is just above.
            s.tempos.push_back({bar * s.BarTicks(), bpm});
        }
        // A riff of eighths for the verses: chord steps, -1 a rest.
        static const int kSteps[] = {0, 2, 4, 7, 4, 2, -1, 0, 7, 4};
        for (int i = 0; i < 2 * s.beatsPerBar; ++i) {
            // One riff of 2*beatsPerBar eighths is drawn once and reused by every verse bar. Its
            // first eighth is always the chord root, and each later eighth is a draw from kSteps.
            mRiff.push_back(i == 0 ? 0 : kSteps[mRandom.Below(10)]);
        }
        CountIn();
        // The music starts after the single count-in bar, and its first downbeat is the sync time.
        int32_t tick = s.BarTicks();
        s.syncTick = tick;
        for (const auto& [kind, bars] : mPlan.form) {
            // Sections follow each other without gaps: each one starts where the last ended.
            Section section{kind, tick, tick + bars * s.BarTicks()};
            for (int b = 0; b < bars; ++b) {
                Bar(section, b, bars, tick + b * s.BarTicks());
            }
            s.sections.push_back(section);
            tick = section.endTick;
        }
        s.endTick = tick;
        for (auto& part : s.parts) {
            // Notes are appended part by part within each bar, so each part is sorted by tick. A
            // stable sort keeps same-tick notes in the order they were added.
            std::stable_sort(part.begin(), part.end(),
                             [](const Note& a, const Note& b) { return a.tick < b.tick; });
        }
        return s;
    }

private:
    int32_t Beat() const { return mSong.BeatTicks(); }

    // Semitones above the key's root of a scale step (any integer; 7 is the octave).
    int Semitones(int step) const {
        static const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
        static const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
        // This is floor division, so negative steps fall into lower octaves. Step -1 gives octave
        // -1 and degree 6: -12 + 11 = -1 semitone in major. Step 9 gives octave 1 and degree 2: 16
        // semitones.
        const int octave = step >= 0 ? step / 7 : -((6 - step) / 7);
        const int degree = step - 7 * octave;
        return 12 * octave + (mPlan.minor ? kMinor : kMajor)[degree];
    }
    // Lane of a step above the key's root: the step's place in its octave, the octave
    // itself on the highest lane.
    static int LaneOf(int step) {
        // Examples: step 0 gives lane 0, 2 gives 1, 4 and 5 give 2, and 6 gives 3. Steps 7 and 14
        // give 3 by the octave rule, and step -3 wraps to place 4, lane 2.
        const int inOctave = ((step % 7) + 7) % 7;
        if (inOctave == 0 && step > 0) {
            return 3;
        }
        return std::min(3, inOctave / 2);
    }

    void Add(Part part, int32_t tick, int32_t length, int pitch, int velocity, int lane,
             bool clap = false) {
        mSong.parts[part].push_back({tick, length, pitch, velocity, lane, clap});
    }

    void CountIn() {
        for (int b = 0; b < mSong.beatsPerBar; ++b) {
            // Sticks on each beat of the bar before the music. Lane -1 keeps them off the chart.
            Add(kDrums, b * Beat(), Beat() / 4, kSideStick, 90, -1);
        }
    }

    int ChordAt(const Section& section, int bar) const {
        const std::vector<int>& chords =
            section.kind == SectionKind::kChorus ? mPlan.chorusChords : mPlan.verseChords;
        // The bar index cycles through the section's chord list. With no chords, every bar stays
        // on step 0.
        return chords.empty() ? 0 : chords[static_cast<size_t>(bar) % chords.size()];
    }

    void Bar(const Section& section, int bar, int bars, int32_t at) {
        const int chord = ChordAt(section, bar);
        Drums(section, bar, bars, at);
        Bass(section, chord, at, bar == bars - 1);
        Guitar(section, chord, at, bar, bars);
        Vocals(section, chord, at, bar, bars);
        // Keys: the chord held through the bar.
        for (int step : {0, 2, 4}) {
            // Keys hold the triad (steps 0, 2, 4 over the chord) an octave above the root. Lane -1
            // means they are only heard, never charted.
            Add(kKeys, at, mSong.BarTicks() - Beat() / 8, mPlan.root + 12 + Semitones(chord + step),
                60, -1);
        }
    }

    void Drums(const Section& section, int bar, int bars, int32_t at) {
        const int beats = mSong.beatsPerBar;
        const int32_t hit = Beat() / 4;
        const bool last = bar == bars - 1;
        // The outro's final bar is one crash with a kick and nothing more.
        if (section.kind == SectionKind::kOutro && last) {
            Add(kDrums, at, Beat(), kCrash, 120, kCrashLane);
            Add(kDrums, at, Beat(), kKick, 120, kKickLane);
            return;
        }
        if (bar == 0) {
            Add(kDrums, at, hit, kCrash, 115, kCrashLane);
        }
        // The fill takes the last beat of the last bar of every non-outro section. A one-bar
        // section gets both the opening crash and the fill.
        const bool fill = last && section.kind != SectionKind::kOutro;
        for (int b = 0; b < beats; ++b) {
            const int32_t t = at + b * Beat();
            if (fill && b == beats - 1) {
                // A fill of sixteenths down the toms on the last beat.
                for (int k = 0; k < 4; ++k) {
                    // The toms go on the crash lane: two high, then two low.
                    Add(kDrums, t + k * Beat() / 4, hit, k < 2 ? kHighTom : kLowTom, 110,
                        kCrashLane);
                }
                continue;
            }
            // In 4/4 the kick falls on beats 1 and 3 and the snare on 2 and 4. In 3/4 only beat 1
            // has a kick.
            const bool kick = b == 0 || (beats % 2 == 0 && b == beats / 2);
            if (kick) {
                Add(kDrums, t, hit, kKick, 115, kKickLane);
            } else {
                Add(kDrums, t, hit, kSnare, 110, kSnareLane);
            }
            if (section.kind == SectionKind::kIntro) {
                // The section's first beat skips the hat because the opening crash is already
                // there.
                if (b != 0 || bar != 0) {
                    Add(kDrums, t, hit, kClosedHat, 80, kHatLane);
                }
                continue;
            }
            // Cymbals on the eighths (open on the last off-beat in choruses), and a second kick
            // before the half bar in choruses and solos.
            if (b != 0 || bar != 0) {
                Add(kDrums, t, hit, kClosedHat, 85, kHatLane);
            }
            const bool open = section.kind == SectionKind::kChorus && b == beats - 1;
            // This off-beat cymbal is lane 2 off the beat, so medium drops it, and easy drops all
            // of lane 2.
            Add(kDrums, t + Beat() / 2, hit, open ? kOpenHat : kClosedHat, 70, kHatLane);
            if ((section.kind == SectionKind::kChorus || section.kind == SectionKind::kSolo) &&
                kick && b == 0) {
                // Because of kick && b == 0, this fires only once per bar, an eighth after the
                // downbeat.
                Add(kDrums, t + Beat() / 2, hit, kKick, 100, kKickLane);
            }
        }
    }

    void Bass(const Section& section, int chord, int32_t at, bool lastBar) {
        const int beats = mSong.beatsPerBar;
        const int root = mPlan.root + Semitones(chord);
        const int fifth = mPlan.root + Semitones(chord + 4);
        switch (section.kind) {
        case SectionKind::kIntro:
            Add(kBass, at, mSong.BarTicks() - Beat() / 4, root, 100, 0);
            break;
        case SectionKind::kOutro:
            Add(kBass, at, mSong.BarTicks() - Beat() / 4, root, 100, 0);
            break;
        case SectionKind::kVerse:
            // Quarters; the last one is cut short by a sixteenth pickup into the next bar
            // (off the eighths, so only the hard chart has it).
            for (int b = 0; b < beats; ++b) {
                const bool high = b == beats - 2;
                // The last bar skips the pickup, so the section ends on a plain quarter.
                const bool last = b == beats - 1 && !lastBar;
                Add(kBass, at + b * Beat(), last ? Beat() / 2 : Beat() - Beat() / 8,
                    high ? fifth : root, 100, high ? 2 : 0);
                if (last) {
                    // In 4/4 at 480 ticks a beat, the last quarter at 1440 is cut to 240 ticks,
                    // and the pickup starts at 1800 and lasts 90 ticks.
                    Add(kBass, at + b * Beat() + 3 * Beat() / 4, Beat() / 4 - Beat() / 16, fifth,
                        95, 2);
                }
            }
            break;
        case SectionKind::kChorus:
        case SectionKind::kSolo:
            // Eighths walking up to the octave; the octave is a pair of sixteenths.
            for (int e = 0; e < 2 * beats; ++e) {
                // In the last bar the octave pair is dropped and the final eighth plays the root.
                const bool octave = e == 2 * beats - 1 && !lastBar;
                const bool walk = e == 2 * beats - 2;
                const int pitch = octave ? root + 12 : walk ? fifth : root;
                // Lanes: the octave gets 3, the walk-up fifth 2, any other eighth with e%4==2 gets
                // 1, and the rest 0.
                Add(kBass, at + e * Beat() / 2,
                    octave ? Beat() / 4 - Beat() / 16 : Beat() / 2 - Beat() / 8, pitch, 105,
                    octave ? 3
                    : walk ? 2
                           : (e % 4 == 2 ? 1 : 0));
                if (octave) {
                    // Second sixteenth of the pair. Only the first one lies on the eighth grid.
                    Add(kBass, at + e * Beat() / 2 + Beat() / 4, Beat() / 4 - Beat() / 16,
                        root + 12, 100, 3);
                }
            }
            break;
        }
    }

    void Guitar(const Section& section, int chord, int32_t at, int bar, int bars) {
        const int beats = mSong.beatsPerBar;
        // Guitar (and vocals below) sit two octaves above the root, with lanes taken from the
        // chord step.
        const int base = mPlan.root + 24;
        auto note = [&](int32_t t, int32_t length, int step, int velocity) {
            Add(kGuitar, t, length, base + Semitones(chord + step), velocity, LaneOf(chord + step));
        };
        switch (section.kind) {
        case SectionKind::kIntro:
            for (int b = 0; b < beats; ++b) {
                static const int kArpeggio[4] = {0, 2, 4, 7};
                // The arpeggio cycles through root, third, fifth and octave, one per beat.
                note(at + b * Beat(), Beat() - Beat() / 8, kArpeggio[b % 4], 90);
            }
            break;
        case SectionKind::kVerse:
            for (size_t e = 0; e < mRiff.size(); ++e) {
                if (mRiff[e] >= 0) {
                    note(at + static_cast<int32_t>(e) * Beat() / 2, Beat() / 2 - Beat() / 8,
                         mRiff[e], 100);
                }
            }
            break;
        case SectionKind::kChorus: {
            // Long notes the player holds: the bar split in two.
            const int32_t half = (beats / 2) * Beat();
            note(at, half - Beat() / 4, 4, 110);
            // The second note alternates between step 2 and the octave from bar to bar.
            note(at + half, mSong.BarTicks() - half - Beat() / 4, bar % 2 == 0 ? 2 : 7, 110);
            break;
        }
        case SectionKind::kSolo: {
            if (bar == bars - 1) {
                // The solo ends on a held octave, and no random draw is made for that bar.
                note(at, mSong.BarTicks() - Beat() / 4, 7, 120);
                break;
            }
            // Runs of sixteenths up and down the chord and its neighbours.
            static const int kRun[] = {0, 1, 2, 4, 5, 7, 5, 4, 2, 4, 7, 9, 7, 4, 2, 1};
            // A random rotation of kRun, drawn once for each bar before the last.
            const int offset = mRandom.Below(4);
            for (int k = 0; k < 4 * beats; ++k) {
                // Skips the last sixteenth of every two beats. Even k fall on eighths and reach
                // medium; odd k reach only hard.
                if (k % 8 == 7) {
                    continue; // breathe
                }
                note(at + k * Beat() / 4, Beat() / 4 - Beat() / 16, kRun[(k + offset) % 16], 105);
            }
            break;
        }
        case SectionKind::kOutro:
            // The outro holds the fifth and ends on the root.
            note(at, mSong.BarTicks() - Beat() / 4, bar == bars - 1 ? 0 : 4, 100);
            break;
        }
    }

    void Vocals(const Section& section, int chord, int32_t at, int bar, int bars) {
        const int beats = mSong.beatsPerBar;
        const int base = mPlan.root + 24;
        auto sing = [&](int32_t t, int32_t length, int step) {
            Add(kVocals, t, length, base + Semitones(chord + step), 100, LaneOf(chord + step));
        };
        if (section.kind == SectionKind::kVerse) {
            // Quarters with a rest on the last beat of every other bar.
            static const int kLine[] = {0, 2, 4, 2, 4, 7, 4, 2};
            for (int b = 0; b < beats; ++b) {
                // Odd bars rest on their last beat. Sections other than verse and chorus add no
                // vocals.
                if (bar % 2 == 1 && b == beats - 1) {
                    continue;
                }
                // The index carries across bars, so in 4/4 two bars cover the eight-step line.
                sing(at + b * Beat(), Beat() - Beat() / 4, kLine[(bar * beats + b) % 8]);
            }
        } else if (section.kind == SectionKind::kChorus) {
            if (bar >= bars - 2) {
                // The crowd claps along at the chorus's end.
                for (int b = 1; b < beats; b += (beats % 2 == 0 ? 2 : 1)) {
                    // Lane 0, with the clap flag set so the chart writes a clap cue.
                    Add(kVocals, at + b * Beat(), Beat() / 8, kClap, 110, 0, true);
                }
                return;
            }
            const int32_t half = (beats / 2) * Beat();
            sing(at, half - Beat() / 4, 4);
            sing(at + half, mSong.BarTicks() - half - Beat() / 4, bar % 2 == 0 ? 7 : 2);
        }
    }

    // A reference: the Composer must not outlive the plan, and Compose only uses it as a
    // temporary.
    const SongPlan& mPlan;
    Random mRandom;
    Song mSong;
    std::vector<int> mRiff;
};

} // namespace

Song Compose(const SongPlan& plan) {
    return Composer(plan).Run();
}

} // namespace songs
