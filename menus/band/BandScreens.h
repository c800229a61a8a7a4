#pragma once

class BaseScene;
struct SceneOrder;

// The screens of the local band the scene factory orders: the band's entry menu, the list of
// bands to join, the host's and the joiner's lobbies and the band's results. Null for any
// other screen.
BaseScene* NewBandScreen(const SceneOrder& order);
