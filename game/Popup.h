#pragma once

#include <cstdint>
#include <vector>

#include "framework/String.h"

// A message, prompt or request shown over the current scene, as described by a popup builder:
// its text, type (1 the second look, 0 the first), soft keys, commands and, for a prompt, its
// choices (label text ids and the command each sends). For now a popup only carries its
// description; nothing is loaded or drawn.
class Popup {
public:
    Popup() = default;
    virtual ~Popup() = default;
    Popup(const Popup&) = delete;
    Popup& operator=(const Popup&) = delete;

    String message;
    int32_t type = 0;
    bool isVolatile = false;
    bool soundEnabled = true;
    int32_t commandWhenHidden = 0;
    int32_t commandWhenShown = 0;
    int32_t selectCommand = 0;
    int32_t clearCommand = 0;
    bool selectEnabled = false;
    bool clearEnabled = false;
    std::vector<int32_t> choiceTextIds;
    std::vector<int32_t> choiceCommands;

    bool IsPrompt() const { return !choiceCommands.empty(); }
    // Back to an empty description.
    void Reset();
};
