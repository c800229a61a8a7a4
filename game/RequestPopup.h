#pragma once

#include "framework/SingleInstance.h"
#include "game/Popup.h"

// The application's one request popup (the one with the animated ellipsis), created once by
// the game's registry and reached through Get(); it is reset rather than destroyed when it is
// hidden. For now there is nothing to unload.
class RequestPopup : public Popup, public SingleInstance<RequestPopup> {
public:
    RequestPopup() = default;
    ~RequestPopup() override = default;

    void Unload() {}
};
