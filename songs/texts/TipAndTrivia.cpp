/*
 * Reads the tips package through EntryPoint. GetTrivia walks the bands' variable-length blocks to
 * find the song's band. GetTipOrTrivia advances the shown-tips count in the song game link while
 * handing out the first tips in order, then chooses between trivia and a random tip.
 */
#include "songs/texts/TipAndTrivia.h"

#include "framework/String.h"
#include "framework/VnMath.h"
#include "songs/Song.h"
#include "songs/SongGameLink.h"

String* TipAndTrivia::GetTrivia(const Song& song) {
    const int32_t bands = EntryPoint::GetInt(kTipsPackage, kBandCountEntry);
    int32_t entry = kFirstBandEntry;
    // The count entry read for a band, entry + 1, stays below the tip count entry.
    for (int32_t band = 0; band < bands && entry + 1 < kTipCountEntry; ++band) {
        const String* name = EntryPoint::GetString(kTipsPackage, entry);
        const int32_t count = EntryPoint::GetInt(kTipsPackage, entry + 1);
        // A band's lines end before the tips' entries.
        if (name == nullptr || count < 0 || count > kTipCountEntry - (entry + 2)) {
            return nullptr;
        }
        if (name->Equals(song.GetBandName())) {
            if (count == 0) {
                return nullptr;
            }
            return EntryPoint::GetString(kTipsPackage, entry + 1 + VnMath::Random(1, count));
        }
        // The next band follows the name, the count and the lines: entry 1 with 3 lines leads to
        // entry 6.
        entry += count + 2;
    }
    return nullptr;
}

String* TipAndTrivia::GetTipOrTrivia(const Song& song) {
    const int32_t tips = EntryPoint::GetInt(kTipsPackage, kTipCountEntry);
    SongGameLink& link = SongGameLink::Get();
    const int32_t shown = link.GetTipsShownCount();
    // A count of 0 to 15 gives tip 242 + count and raises the count; a negative count or one of 16
    // or more goes to the random choice.
    if (shown >= 0 && shown < kTipsInOrder) {
        link.SetTipsShownCount(shown + 1);
        return EntryPoint::GetString(kTipsPackage, kFirstTipEntry + shown);
    }
    String* trivia = GetTrivia(song);
    // Trivia is only offered for a song that is not a mystery, and then on the low bit of
    // VnMath::Rand, so roughly one time in two.
    if (!link.IsCurrentSongAMystery() && trivia != nullptr && (VnMath::Rand(false) & 1) != 0) {
        return trivia;
    }
    if (tips <= 0) {
        return nullptr;
    }
    return EntryPoint::GetString(kTipsPackage, kFirstTipEntry + VnMath::Random(0, tips - 1));
}
