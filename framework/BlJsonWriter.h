#pragma once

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

    BlString* mOutput = nullptr;
    BlString mNumber; // scratch text of the number being written
    int32_t mDepth = 0;
};
