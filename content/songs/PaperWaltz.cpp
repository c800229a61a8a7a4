// A waltz in D major: 3/4 at 150 beats per minute.

#include "tools/songmaker/SongPlan.h"

using namespace songs;

TARNWICK_SONG(paper_waltz) {
    SongPlan s;
    s.fileName = "paperwaltz";
    s.id = 2;
    s.title = "Paper Waltz";
    s.band = "Mira & the Moths";
    s.credits = {"Musik und Text: Tarnwick-Studio", "Music and lyrics: Tarnwick studio",
                 "Música y letra: estudio Tarnwick", "Musique et paroles : studio Tarnwick",
                 "Musica e testi: studio Tarnwick"};
    s.difficultyLevel = 2;
    // Three quarter-note beats per bar make the 3/4 time, so at 150 beats per minute each bar
    // lasts 1.2 seconds.
    s.beatsPerBar = 3;
    s.beatUnit = 4;
    s.tempos = {{0, 150.0}};
    s.root = 38; // D
    s.minor = false;
    s.verseChords = {0, 3, 4, 0};
    s.chorusChords = {5, 3, 0, 4};
    // 4 + 12 + 12 + 8 + 8 + 12 + 4 = 60 bars, or 180 beats, which take 72 seconds at 150 beats per
    // minute.
    s.form = {{SectionKind::kIntro, 4}, {SectionKind::kVerse, 12}, {SectionKind::kChorus, 12},
              {SectionKind::kVerse, 8}, {SectionKind::kSolo, 8},   {SectionKind::kChorus, 12},
              {SectionKind::kOutro, 4}};
    s.seed = 11;
    return s;
}
