#pragma once

class BaseScene;
struct SceneOrder;

// The online screens of the menus layer (play live, co-op set-up, leaderboards, the inbox and
// the friends lists): a new scene of the screen's class for the scene factory's order, or null
// for any other screen.
BaseScene* NewOnlineScreen(const SceneOrder& order);
