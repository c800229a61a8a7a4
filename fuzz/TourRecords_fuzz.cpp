// Feeds arbitrary bytes to the readers of the session and tour records kept in save segments:
// the first byte picks the reader, the rest is the segment's body. A tour of five cities of
// four gigs (one a mystery over songs 100 to 104) reads the body as its progress; the tour
// must then hold sane values, keep every mystery song exactly once between the pool and the
// gigs that won it, and read its own rewrite back to the same record. A private party and a
// tour session read the body as their records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/MemoryStream.h"
#include "songs/CircuitCity.h"
#include "songs/CircuitContext.h"
#include "songs/CircuitEvent.h"
#include "songs/CircuitSession.h"
#include "songs/EventInfo.h"
#include "songs/FileSegmentStream.h"
#include "songs/PrivatePartySession.h"
#include "songs/SongPool.h"

namespace {

constexpr int32_t kBody = 400;

void BuildTour(CircuitContext& tour) {
    for (TWTypes::SongId song = 100; song < 105; ++song) {
        tour.GetMysterySongPool().Add(song);
    }
    for (int32_t c = 0; c < 5; ++c) {
        auto* city = new CircuitCity(tour);
        city->SetRequiredStars(c * 8);
        for (int32_t e = 0; e < 4; ++e) {
            EventInfo* info = c == 2 && e == 3 ? new MysteryEventInfo(tour.GetMysterySongPool())
                                               : new EventInfo();
            info->SetEventId(e);
            info->SetSongId(c * 4 + e);
            auto* event = new CircuitEvent(tour);
            event->SetInfo(info);
            city->AddEvent(event);
        }
        tour.AddCity(city);
    }
    tour.SetInitialized(true);
}

// A valid segment whose body starts with the bytes given.
void Fill(FileSegmentStream& segment, const uint8_t* data, size_t size) {
    std::vector<signed char> file(4 + static_cast<size_t>(segment.GetBodySize()), 0);
    file[0] = 1;
    std::memcpy(file.data() + 4, data, std::min<size_t>(size, file.size() - 4));
    MemoryStream in(file.data(), static_cast<int32_t>(file.size()));
    segment.Read(&in);
}

void CheckTour(const CircuitContext& tour) {
    int32_t won = 0;
    for (int32_t c = 0; c < tour.GetCityCount(); ++c) {
        for (int32_t e = 0; e < tour.GetCity(c)->GetEventCount(); ++e) {
            const CircuitEvent* gig = tour.GetCity(c)->GetEventAt(e);
            if (gig->GetStars() < 0 || gig->GetStars() > 5 || gig->GetDifficulty() < -1 ||
                gig->GetDifficulty() > 2) {
                std::abort();
            }
            for (int32_t i = 0; i < 4; ++i) {
                if (gig->GetFans(i) < 0) {
                    std::abort();
                }
            }
            if (gig->GetPlayedSong() != -1) {
                if (EventInfo::IsNormalInfo(*gig->GetInfo()) ||
                    tour.GetMysterySongPool().Contains(gig->GetPlayedSong())) {
                    std::abort();
                }
                ++won;
            }
        }
    }
    // The pool holds every mystery song not won, once (a song from elsewhere may be won).
    for (TWTypes::SongId song = 100; song < 105; ++song) {
        int32_t copies = 0;
        for (int32_t i = 0; i < tour.GetMysterySongPool().Count(); ++i) {
            copies += tour.GetMysterySongPool().GetSongId(i) == song ? 1 : 0;
        }
        if (copies > 1) {
            std::abort();
        }
    }
    if (tour.GetMysterySongPool().Count() + won < 5 || tour.GetMysterySongPool().Count() > 5) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    FileSegmentStream segment(kBody);
    Fill(segment, data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        CircuitContext tour;
        BuildTour(tour);
        tour.Read(segment);
        CheckTour(tour);
        // Reading again over the live tour gives the same tour.
        segment.SetMode(FileSegmentStream::kRead);
        tour.Read(segment);
        CheckTour(tour);
        FileSegmentStream rewritten(kBody);
        rewritten.SetMode(FileSegmentStream::kWrite);
        tour.Write(rewritten);
        rewritten.SetValidDataFlag(true);
        CircuitContext again;
        BuildTour(again);
        rewritten.SetMode(FileSegmentStream::kRead);
        again.Read(rewritten);
        FileSegmentStream third(kBody);
        third.SetMode(FileSegmentStream::kWrite);
        again.Write(third);
        if (std::memcmp(third.GetBody(), rewritten.GetBody(), kBody) != 0) {
            std::abort();
        }
        break;
    }
    case 1: {
        PrivatePartySession party;
        party.Read(segment);
        if (party.GetPlayerCount() < 0 || party.GetPlayerCount() > 4) {
            std::abort();
        }
        break;
    }
    default: {
        CircuitSession gig;
        gig.Read(segment);
        break;
    }
    }
    return 0;
}
