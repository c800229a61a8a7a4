/*
 * Builds the online screens the scene factory orders, each from the order's scene and package ids:
 * the live play menu, co-op setup, the leaderboard choice and a leaderboard, the friends list, the
 * tell-a-friend list and the message list. Any other screen gives null, so the caller can try its
 * next factory.
 */
#include "menus/OnlineScreens.h"

#include "game/SceneOrder.h"
#include "menus/CoopSetupMenu.h"
#include "menus/FriendsListMenu.h"
#include "menus/LeaderboardMenu.h"
#include "menus/LeaderboardSelectionMenu.h"
#include "menus/MessageListMenu.h"
#include "menus/PlayLiveMenu.h"
#include "menus/TellAFriendListMenu.h"

BaseScene* NewOnlineScreen(const SceneOrder& order) {
    switch (order.screen) {
    case SceneOrder::kPlayLiveMenu:
        return new PlayLiveMenu(order.sceneId, order.packageId);
    case SceneOrder::kCoopSetupMenu:
        return new CoopSetupMenu(order.sceneId, order.packageId);
    case SceneOrder::kLeaderboardSelectionMenu:
        return new LeaderboardSelectionMenu(order.sceneId, order.packageId);
    case SceneOrder::kLeaderboardMenu:
        return new LeaderboardMenu(order.sceneId, order.packageId);
    case SceneOrder::kFriendsListMenu:
        return new FriendsListMenu(order.sceneId, order.packageId);
    case SceneOrder::kTellAFriendListMenu:
        return new TellAFriendListMenu(order.sceneId, order.packageId);
    case SceneOrder::kMessageListMenu:
        return new MessageListMenu(order.sceneId, order.packageId);
    default:
        return nullptr;
    }
}
