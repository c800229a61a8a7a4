#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "framework/String.h"
#include "services/IPhoneHTTPSocket.h"

namespace test {

// Runs the HTTP read thread for the lifetime of the object (a test's fixture holds one).
class ReadThreadScope {
public:
    ReadThreadScope() { mStarted = IPhoneHTTPSocket_StartReadThread(); }
    ~ReadThreadScope() { IPhoneHTTPSocket_StopReadThread(); }
    ReadThreadScope(const ReadThreadScope&) = delete;
    ReadThreadScope& operator=(const ReadThreadScope&) = delete;
    bool Started() const { return mStarted; }

private:
    bool mStarted = false;
};

// Calls `step` until it returns true, yielding a millisecond of real time between calls,
// for as long as bytes take to cross the loopback. The limit is a safety net against a
// hang (the test then fails), never a timing check. True when `step` returned true.
inline bool PumpUntil(const std::function<bool()>& step, int limitMs = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!step()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A String of one unit (0-255) per byte.
inline String Latin1(const std::string& bytes) {
    std::u16string units;
    units.reserve(bytes.size());
    for (const char c : bytes) {
        units += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    return String(units.c_str());
}

// The low byte of every unit of a String.
inline std::string Bytes(const String& text) {
    std::string bytes;
    for (const char16_t* unit = text.GetData(); *unit != 0; ++unit) {
        bytes += static_cast<char>(*unit);
    }
    return bytes;
}

// `size` pseudo-random bytes (zero bytes included) from a seed.
inline std::string PatternBytes(size_t size, uint32_t seed = 7) {
    std::string data(size, 0);
    for (char& c : data) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return data;
}

// `size` lower-case letters in a pattern that does not repeat soon: a text reply.
inline std::string Letters(size_t size) {
    std::string text(size, 'a');
    for (size_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    }
    return text;
}

} // namespace test
