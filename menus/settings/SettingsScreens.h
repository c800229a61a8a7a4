#pragma once

class BaseScene;
struct SceneOrder;

// Makes the settings, help, rewards and tour screens this library holds for a scene order of
// the scene factory: the language menu, the help pages, the tracking and terms pages, the
// progression strip, the studio, the tour's event list and the options. Answers null for any
// other screen, so the program's factory falls back to its own.
BaseScene* NewSettingsScreen(const SceneOrder& order);
