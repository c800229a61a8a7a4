#pragma once

class BaseScene;
struct SceneOrder;

// Makes the song-pack store's screens for the scene factory's orders: the store list and the
// pack download screen. Any other order answers null, so a manager factory can try this first
// and fall back to its own screens.
class StoreScenes {
public:
    static BaseScene* New(const SceneOrder& order);
};
