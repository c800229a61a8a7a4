#pragma once

// Reads a chart the way the game's chart decoder does: the time division at offset 12, the
// first track's length at 18 and its events from 22, times accumulated in microseconds with
// the single-precision rate of the tempo in force. Used by the tests of the built-in songs;
// it also checks the file is well-formed standard MIDI (every chunk and event inside the
// file, status bytes present, the track closed by its end event).

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace charttest {

struct Event {
    int32_t ms = 0;
    int channel = -1; // -1 for meta events
    int status = 0;   // high nibble for channel messages, the meta type for metas
    int data1 = 0;
    int data2 = 0;
    std::vector<uint8_t> meta;
};

struct Chart {
    bool wellFormed = false;
    std::string error;
    int format = -1;
    int tracks = 0;
    int division = 0;
    int32_t durationMs = 0;
    std::vector<Event> events;
};

inline Chart ReadChart(const std::vector<uint8_t>& file) {
    Chart c;
    auto be = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            v = (v << 8) | file[at + static_cast<size_t>(i)];
        }
        return v;
    };
    if (file.size() < 22 || std::string(file.begin(), file.begin() + 4) != "MThd" ||
        be(4, 4) != 6 || std::string(file.begin() + 14, file.begin() + 18) != "MTrk") {
        c.error = "no header and track";
        return c;
    }
    c.format = static_cast<int>(be(8, 2));
    c.tracks = static_cast<int>(be(10, 2));
    c.division = static_cast<int>(be(12, 2));
    const size_t end = 22 + be(18, 4);
    if (end > file.size()) {
        c.error = "track past the file";
        return c;
    }
    size_t at = 22;
    auto variable = [&]() {
        uint32_t v = 0;
        while (at < end) {
            const uint8_t b = file[at++];
            v = (v << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) {
                break;
            }
        }
        return v;
    };
    int64_t micros = 0;
    float perTick = 0.0f;
    bool ended = false;
    while (at < end) {
        const uint32_t delta = variable();
        micros += static_cast<int64_t>(std::floor(perTick * static_cast<float>(delta)));
        const auto ms = static_cast<int32_t>(micros / 1000);
        c.durationMs = ms;
        if (at >= end) {
            c.error = "event cut short";
            return c;
        }
        const uint8_t status = file[at++];
        Event e;
        e.ms = ms;
        if (status == 0xFF) {
            e.status = file[at++];
            const uint32_t length = variable();
            if (at + length > end) {
                c.error = "meta past the track";
                return c;
            }
            e.meta.assign(file.begin() + static_cast<ptrdiff_t>(at),
                          file.begin() + static_cast<ptrdiff_t>(at + length));
            at += length;
            if (e.status == 0x51) {
                uint32_t us = 0;
                for (uint8_t b : e.meta) {
                    us = (us << 8) | b;
                }
                perTick = static_cast<float>(us) / static_cast<float>(c.division);
            } else if (e.status == 0x2F) {
                ended = true;
            }
        } else if (status >= 0xF0) {
            at += variable();
            continue;
        } else if (status < 0x80) {
            c.error = "running status";
            return c;
        } else {
            e.channel = status & 0x0F;
            e.status = status & 0xF0;
            e.data1 = file[at++];
            if (e.status != 0xC0 && e.status != 0xD0) {
                e.data2 = file[at++];
            }
        }
        c.events.push_back(e);
    }
    c.wellFormed = ended && at == end;
    if (!ended) {
        c.error = "no end of track";
    }
    return c;
}

struct Gem {
    int32_t start = 0;
    int32_t end = 0;
    int note = 0;
};

// Closed notes of a channel whose numbers lie in [low, high]: note-on to note-off (or a
// note-on of velocity 0).
inline std::vector<Gem> Notes(const Chart& c, int channel, int low, int high) {
    std::vector<Gem> out;
    int32_t open[128];
    std::fill(std::begin(open), std::end(open), -1);
    for (const Event& e : c.events) {
        if (e.channel != channel || e.data1 < low || e.data1 > high) {
            continue;
        }
        const bool on = e.status == 0x90 && e.data2 > 0;
        const bool off = e.status == 0x80 || (e.status == 0x90 && e.data2 == 0);
        if (on) {
            open[e.data1] = e.ms;
        } else if (off && open[e.data1] >= 0) {
            out.push_back({open[e.data1], e.ms, e.data1});
            open[e.data1] = -1;
        }
    }
    return out;
}

} // namespace charttest
