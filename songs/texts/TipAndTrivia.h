#pragma once

#include <cstdint>

#include "framework/EntryPoint.h"
#include "songs/PackageIdsGenerated.h"

class Song;
class String;

// Picks the one line a song's loading screen shows: a gameplay tip or a piece of trivia
// about the song's band, from the language-dependent tips package (entry 0 the number of
// bands with trivia; from entry 1 each band's name, its trivia count T and T lines; entry
// 241 the number of tips N; entries 242 to 241 + N the tips in showing order). A new player
// sees the first 16 tips in order (the settings' tips-shown count, reached through the
// song game link); after that a random tip, or for a band with trivia and a song that is
// not a mystery, sometimes a random trivia line.
//
// The package is outside data: the band walk stops at the first missing name, at a negative
// count or where it would reach the tips' entries; a band with no trivia has none to give;
// without the package (or without tips) the answer is null. Static functions only; main
// thread only.
class TipAndTrivia {
public:
    static constexpr PackageId kTipsPackage = PackageIds::kTipsAndTrivia;
    static constexpr int32_t kBandCountEntry = 0;
    static constexpr int32_t kFirstBandEntry = 1;
    static constexpr int32_t kTipCountEntry = 241;
    static constexpr int32_t kFirstTipEntry = 242;
    static constexpr int32_t kTipsInOrder = 16;

    // The text to show for a song (a String of the package), or null.
    static String* GetTipOrTrivia(const Song& song);
    // A random trivia line of the song's band, or null when the band has none.
    static String* GetTrivia(const Song& song);

    TipAndTrivia() = delete;
};
