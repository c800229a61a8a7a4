#pragma once

// IndexedSprite is declared with its base class.
#include "graphics/Sprite.h"
