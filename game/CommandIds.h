#pragma once

#include <cstdint>

#include "game/ConstantsGenerated.h"
#include "graphics/Selection.h"

// The game's command ids: every request a selection, soft key, popup, network reply, session
// or the application can make, as a signed 32-bit number (the values are the constants
// table's `cmd` rows; see game/CommandIds.csv). Negative ids are application-wide, boot,
// navigation, popup, language and cross-promotion commands, 0 is none, positive ids are the
// game's menus, sessions and network replies, and 251 + i is item i of a list filled at run
// time. Two names alias others: cmdSelectFirstLanguage is cmdSelectAlbanianLanguage (-89)
// and cmdSelectLastLanguage is cmdSelectVietnameseLanguage (-129); a switch takes one case
// for each pair.
//
// Resource packages and soft keys keep a command in a signed 16-bit field, which is
// sign-extended: the pattern 0xFFBC is cmdBack (-68), never 65468.
class CommandIds : public CommandIdValues {
public:
    // A command read from a signed 16-bit field.
    static constexpr int32_t FromField(int16_t field) { return field; }
    // The command a selection carries.
    static int32_t FromSelection(const Selection& selection) {
        return FromField(selection.GetCommand());
    }
    // A language choice: -129 to -89, both included.
    static constexpr bool IsLanguageCommand(int32_t id) {
        return id >= cmdSelectLastLanguage && id <= cmdSelectFirstLanguage;
    }
    // The command of item i of a run-time list, and back.
    static constexpr int32_t ItemCommand(int32_t index) { return cmdFirstSongCommand + index; }
    static constexpr bool IsItemCommand(int32_t id) { return id >= cmdFirstSongCommand; }
    static constexpr int32_t ItemIndex(int32_t id) { return id - cmdFirstSongCommand; }
};
