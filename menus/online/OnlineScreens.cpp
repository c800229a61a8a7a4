/*
 * Scene factory for the online screens. It switches on the order's screen kind and constructs the
 * matching menu class with the order's scene and package ids. The caller takes the new scene.
 */
#include "menus/online/OnlineScreens.h"

#include "game/SceneOrder.h"
#include "menus/online/CoopSetupMenu.h"
#include "menus/online/FriendsListMenu.h"
#include "menus/online/LeaderboardMenu.h"
#include "menus/online/LeaderboardSelectionMenu.h"
#include "menus/online/MessageListMenu.h"
#include "menus/online/PlayLiveMenu.h"
#include "menus/online/TellAFriendListMenu.h"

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
    // Null tells the caller that this factory does not handle the screen kind.
    default:
        return nullptr;
    }
}
