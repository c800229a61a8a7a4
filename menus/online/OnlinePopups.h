#pragma once

#include <cstdint>

class String;

// The popups the online screens share, built with the popup manager's builder.
namespace onlinepopups {

// A volatile message with the select soft key enabled and bound to "select and hide"; a null
// text shows an empty message.
void ShowMessage(const String* text);
// A prompt (popup type `type`) with a text and two or three choices: prompt label ids and the
// commands they run.
void ShowPrompt(const String* text, int32_t type, int32_t count, const int32_t* labels,
                const int32_t* commands, bool isVolatile = false);

} // namespace onlinepopups
