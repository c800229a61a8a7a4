#pragma once

#include "framework/SingleInstance.h"
#include "game/CommandHandler.h"
#include "game/CommandIds.h"

// The command handler the game uses, created once by the game's registry; everything that
// issues a command calls GameCommandHandler::Get()->Execute(command).
class GameCommandHandler : public CommandHandler, public SingleInstance<GameCommandHandler> {
public:
    GameCommandHandler() = default;
    ~GameCommandHandler() override = default;

    int32_t Execute(int32_t command) override { return CommandHandler::Execute(command); }
};
