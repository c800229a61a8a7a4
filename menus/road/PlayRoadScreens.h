#pragma once

class BaseScene;
struct SceneOrder;

// The screens of the road of a song that live in this library: musician select (both
// commands), the song-list and song loading screens, the pause menu, the quick play and tour
// results and the results of a song for the game server. Returns a new scene (reference count
// 0) for one of those orders, null for any other screen so that the caller can make it another
// way.
BaseScene* NewPlayRoadScreen(const SceneOrder& order);
