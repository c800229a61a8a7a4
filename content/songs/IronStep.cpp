// A minor-key stomp that starts at 100 beats per minute and speeds up to 136 for its solo
// and last chorus, in 4/4.

#include "tools/songmaker/SongPlan.h"

using namespace songs;

TARNWICK_SONG(iron_step) {
    SongPlan s;
    s.fileName = "ironstep";
    s.id = 1;
    s.title = "Iron Step";
    s.band = "Copper Engine";
    s.credits = {"Musik und Text: Tarnwick-Studio", "Music and lyrics: Tarnwick studio",
                 "Música y letra: estudio Tarnwick", "Musique et paroles : studio Tarnwick",
                 "Musica e testi: studio Tarnwick"};
    s.difficultyLevel = 3;
    s.beatsPerBar = 4;
    s.beatUnit = 4;
    // The count-in, intro, verse and first chorus take bars 0-18; then faster.
    s.tempos = {{0, 100.0}, {19, 136.0}};
    s.root = 45; // A
    s.minor = true;
    s.verseChords = {0, 0, 5, 6};
    s.chorusChords = {5, 2, 6, 4};
    s.form = {{SectionKind::kIntro, 2}, {SectionKind::kVerse, 8},  {SectionKind::kChorus, 8},
              {SectionKind::kSolo, 8},  {SectionKind::kChorus, 8}, {SectionKind::kOutro, 2}};
    s.seed = 23;
    return s;
}
