#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/BlJson.h"

// Writes an element tree as tab-indented JSON text: one member or element per
// line, "name" : value, no line feed after the top-level value.
class BlJsonWriter {
public:
    BlJsonWriter() = default;
    virtual ~BlJsonWriter();
    BlJsonWriter(const BlJsonWriter&) = delete;
    BlJsonWriter& operator=(const BlJsonWriter&) = delete;

    // Empties output, then writes the element and everything below it into it.
    void Write(const BlJsonElement* element, BlString& output);

private:
    void WriteElement(const BlJsonElement* element);
    void WriteNumber(double value);
    void WriteString(const BlString& value);
    void WriteIndent();
    // The text goes through a chunk of units of the writer's own, appended to the output
    // whenever it fills (and at the end), so that the many short pieces cost no append each.
    static constexpr int32_t kChunkUnits = 2048;
    // A text literal, its length known at compile time.
    template <size_t N> void Put(const char16_t (&text)[N]) { Put(text, N - 1); }
    void Put(const char16_t* text) {
        int32_t count = 0;
        while (text[count] != 0) {
            ++count;
        }
        Put(text, count);
    }
    void Put(char16_t unit) {
        if (mUsed == kChunkUnits) {
            Flush();
        }
        mChunk[mUsed++] = unit;
    }
    void Put(const char16_t* units, int32_t count) {
        if (count > kChunkUnits - mUsed) {
            Flush();
            if (count > kChunkUnits) {
                mOutput->Append(units, count);
                return;
            }
        }
        for (int32_t i = 0; i < count; ++i) {
            mChunk[mUsed + i] = units[i];
        }
        mUsed += count;
    }
    void Flush() {
        mOutput->Append(mChunk, mUsed);
        mUsed = 0;
    }

    BlString* mOutput = nullptr;
    int32_t mDepth = 0;
    int32_t mUsed = 0;
    char16_t mChunk[kChunkUnits];
};
