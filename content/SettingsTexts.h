#pragma once

// The menu texts of the settings, help, rewards and tour screens (package 0x80520083): the help
// pages' titles and bodies, the about and credits parts, the tracking page, the terms, the
// reward descriptions and the tour titles.

#include <utility>
#include <vector>

#include "tools/bundle/Content.h"

void AddSettingsScreenTexts(std::vector<std::pair<int, bundle::Text5>>& texts);
