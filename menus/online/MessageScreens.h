#pragma once

#include "framework/String.h"

class CircuitInboxInviteMessage;
class CircuitInboxResultCoopMessage;

// Opens one inbox message on top of the scene stack: the invitation screen (scene 9) or the
// co-op result screen (scene 8), each keeping a reference to the message, which stays the
// inbox's. An invitation is answered in the invitation session, made current here.
namespace MessageScreens {

constexpr int kInviteSceneId = 9;
constexpr int kResultsSceneId = 8;

void LaunchMessageInviteMenu(CircuitInboxInviteMessage& message);
void LaunchMessageResultsMenu(CircuitInboxResultCoopMessage& message);

// The name an invitation shows for its party's creator: a friend's (or the player's own) name
// as the message holds it; for anyone else the name of the player slot the creator fills, once
// the players' names are known; otherwise the message's name, and never an empty text (the
// menus' "unknown" text instead).
String PartyCreatorName(const CircuitInboxInviteMessage& message);

} // namespace MessageScreens
