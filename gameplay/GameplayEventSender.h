#pragma once

#include <cstdint>

#include "songs/TWTypes.h"

class BaseController;

// The single posting point of the gameplay messages (TWTypes::TWApplicationMessage). A
// message goes, in this order, to the local band's game state when the current session is
// live multiplayer (so that the band mirrors this player's progress), then to the receiver's
// OnMsg with a null sender. Delivery is synchronous and re-entrant: a handler that posts
// further messages nests them inside the first call, which returns once every nested
// message has been handled. Without a receiver only the band is told. Main thread only.
class GameplayEventSender {
public:
    GameplayEventSender() = default;
    virtual ~GameplayEventSender() = default;
    GameplayEventSender(const GameplayEventSender&) = delete;
    GameplayEventSender& operator=(const GameplayEventSender&) = delete;

    // The scene that receives the messages (not owned); null: none.
    void SetBaseScene(BaseController* receiver) { mReceiver = receiver; }
    BaseController* GetBaseScene() const { return mReceiver; }

    void SendMessage(TWTypes::TWApplicationMessage id, int32_t parameter);

private:
    BaseController* mReceiver = nullptr;
};
