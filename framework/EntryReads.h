#pragma once

#include <cstdint>
#include <set>
#include <tuple>

class Package;

// The entries the game's type-checked getters have asked for, by library entry of the package
// (its place in the resource library), entry index and expected class. Off unless the
// environment variable TARNWICK_ENTRY_READS names a file: every read is then noted, and the
// set is written to that file when the process exits, one read a line:
// "<library entry> <entry index> <type id> <exact>" (exact 1: the class must be that one, not
// a class derived from it). A check of the bundle takes the reads of a run and looks each one
// up in every language, so a read the bundle cannot answer is found without a hand-kept list.
// Main thread only.
namespace EntryReads {

struct Read {
    int32_t libraryEntry;
    int32_t index;
    int32_t typeId;
    bool exact;
    bool operator<(const Read& o) const {
        return std::tie(libraryEntry, index, typeId, exact) <
               std::tie(o.libraryEntry, o.index, o.typeId, o.exact);
    }
};

// Whether reads are being noted (the environment variable is set).
bool IsOn();
// Notes a read of a package's entry; a package outside any library is left out.
void Note(const Package* package, int32_t index, int typeId, bool exact);
// Notes a read of a package the game library does not hold loaded, by its library entry.
void NoteEntry(int32_t libraryEntry, int32_t index, int typeId, bool exact);
// The reads noted so far.
const std::set<Read>& Noted();

} // namespace EntryReads
