#include "songs/TWSession.h"

// Restores the same values the members start with; virtual for subclasses.
void TWSession::Reset() {
    mSongId = -1;
    mInstrument = -1;
    mDifficulty = -1;
    mAvailableInstruments = AvailableInstrument::kAll;
    ClearScore();
}
