/*
 * Keeps one process-wide record of entry reads, built on first use from the environment variable.
 * When that variable names a file, reads go into an ordered set that keeps each distinct read
 * once, and an exit handler writes the set out.
 */
#include "framework/EntryReads.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/Package.h"

namespace EntryReads {
namespace {

struct State {
    bool on = false;
    std::string path;
    std::set<Read> reads;
};

void Write();

State& Get() {
    // Built on the first call of any function here, so the variable is read once, at that moment;
    // an empty value leaves noting off and registers no exit handler.
    static State* state = [] {
        auto* s = new State(); // kept until the process ends: the exit handler writes it
        const char* path = std::getenv("TARNWICK_ENTRY_READS");
        if (path != nullptr && path[0] != 0) {
            s->on = true;
            s->path = path;
            std::atexit(&Write);
        }
        return s;
    }();
    return *state;
}

void Write() {
    const State& s = Get();
    std::FILE* file = std::fopen(s.path.c_str(), "w");
    if (file == nullptr) {
        std::fprintf(stderr, "tarnwick: cannot write the entry reads %s\n", s.path.c_str());
        return;
    }
    for (const Read& r : s.reads) {
        // The set's order is the file's order: by library entry, then index, type id and exact.
        std::fprintf(file, "%d %d %d %d\n", r.libraryEntry, r.index, r.typeId, r.exact ? 1 : 0);
    }
    std::fclose(file);
}

} // namespace

bool IsOn() {
    return Get().on;
}

void Note(const Package* package, int32_t index, int typeId, bool exact) {
    if (package != nullptr && package->GetLibrary() != nullptr && IsOn()) {
        NoteEntry(package->GetLibraryIndex(), index, typeId, exact);
    }
}

void NoteEntry(int32_t libraryEntry, int32_t index, int typeId, bool exact) {
    State& s = Get();
    if (s.on) {
        s.reads.insert(Read{libraryEntry, index, static_cast<int32_t>(typeId), exact});
    }
}

const std::set<Read>& Noted() {
    return Get().reads;
}

} // namespace EntryReads
