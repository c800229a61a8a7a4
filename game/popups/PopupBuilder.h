#pragma once

#include <cstdint>

class String;

// Describes a popup on the caller's stack and hands it to the popup manager with Build: a
// prompt when it has choices, else the application's request popup with the request property,
// else a star tutorial popup with that property, else a message. A built popup takes every
// value here, so one built without soft-key settings shows both soft keys disabled with
// command 0. The builder owns nothing: the text and the choice arrays (`choiceCount` entries
// each; null reads as 0) are copied, so the builder may be destroyed right after Build.
class PopupBuilder {
public:
    enum Property : int32_t { kVolatile = 1, kRequest = 2, kStarTutorial = 8 };

    PopupBuilder() = default;
    virtual ~PopupBuilder() = default;

    void AddProperty(Property property) { properties |= property; }
    void Build() const;

    int32_t commandWhenHidden = 0;
    int32_t commandWhenShown = 0;
    int32_t selectCommand = 0;
    int32_t clearCommand = 0;
    bool selectEnabled = false;
    bool clearEnabled = false;
    bool soundEnabled = true;
    int32_t type = 0;
    int32_t properties = 0;
    const String* text = nullptr;
    int32_t choiceCount = 0;
    const int32_t* choiceTextIds = nullptr;
    const int32_t* choiceCommands = nullptr;
};
