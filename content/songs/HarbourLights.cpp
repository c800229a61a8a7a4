// A bright rock song in E major at a steady 124 beats per minute, in 4/4.

#include "tools/songmaker/SongPlan.h"

using namespace songs;

TARNWICK_SONG(harbour_lights) {
    SongPlan s;
    s.fileName = "harbourlights";
    s.id = 0;
    s.title = "Harbour Lights";
    s.band = "The Lantern Keepers";
    s.credits = {"Musik und Text: Tarnwick-Studio", "Music and lyrics: Tarnwick studio",
                 "Música y letra: estudio Tarnwick", "Musique et paroles : studio Tarnwick",
                 "Musica e testi: studio Tarnwick"};
    s.difficultyLevel = 1;
    s.beatsPerBar = 4;
    s.beatUnit = 4;
    // One entry at bar 0, so the song keeps 124 beats per minute throughout.
    s.tempos = {{0, 124.0}};
    // 40 mod 12 is 4, the pitch class of E in MIDI note numbers.
    s.root = 40; // E
    s.minor = false;
    s.verseChords = {0, 4, 5, 3};
    s.chorusChords = {3, 4, 0, 5};
    // 2 + 8 + 8 + 8 + 4 + 8 + 2 = 40 bars, or 160 beats, which take about 77 seconds at 124 beats
    // per minute.
    s.form = {{SectionKind::kIntro, 2}, {SectionKind::kVerse, 8}, {SectionKind::kChorus, 8},
              {SectionKind::kVerse, 8}, {SectionKind::kSolo, 4},  {SectionKind::kChorus, 8},
              {SectionKind::kOutro, 2}};
    s.seed = 7;
    return s;
}
