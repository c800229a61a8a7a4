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
    // A text literal, its length known at compile time.
    template <size_t N> void Put(const char16_t (&text)[N]) { mOutput->Append(text, N - 1); }
    void Put(const char16_t* text) { mOutput->Append(text); }
    void Put(char16_t unit) { mOutput->Append(unit); }
    void Put(const char16_t* units, int32_t count) { mOutput->Append(units, count); }

    BlString* mOutput = nullptr;
    int32_t mDepth = 0;
};
