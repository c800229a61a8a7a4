#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "framework/String.h"

// Builds the parameter text of a game-server request so that no value can add or shift a
// field: every text value has the field delimiter "|" removed, and every list element also
// has the list's own delimiters (", " and ":") removed, before it is written. Numbers are
// decimal with a leading "-" when negative; flags are "true" or "false"; a song is title
// "#" band. A list ("STRING", then ", " and each element) is always the last field.
//
// AddField writes a value followed by "|"; AddValue writes it alone (for parameters that
// end in their last value). Removing characters is the only change made to a value.
class DRXParams {
public:
    DRXParams& AddField(const String& text);
    DRXParams& AddField(int64_t number);
    DRXParams& AddFlagField(bool flag);
    DRXParams& AddSongField(const String& title, const String& band);
    DRXParams& AddValue(const String& text);
    DRXParams& AddValue(int64_t number);
    DRXParams& AddFlagValue(bool flag);

    // "STRING" followed by ", " and each element.
    DRXParams& AddList(const std::vector<String>& elements);
    // The same with elements made of two parts joined by ":" (a name and an id).
    DRXParams& AddPairList(const std::vector<std::pair<String, String>>& elements);

    const String& GetText() const { return mText; }

    // The text without "|".
    static String CleanField(const String& text);
    // The text without "|", ", " and ":".
    static String CleanListElement(const String& text);

private:
    String mText;
};
