/*
 * Records the current soft-key mode and rewrites the application's remap entries for the two raw
 * soft keys; without an Application instance only the stored mode changes.
 */
#include "game/InputMapper.h"

#include "application/Application.h"
#include "framework/KeyManager.h"

namespace {
constexpr int32_t kRawSelect = 26;
constexpr int32_t kRawClear = 27;
} // namespace

InputMapper::Mapping InputMapper::ChangeMapping(Mapping mapping) {
    const Mapping previous = mMapping;
    mMapping = mapping;
    if (Application* app = Application::GetInstance()) {
        // Each remap also forgets the held key.
        if (mapping == kSplash) {
            // Only raw 27 is touched here; raw 26 keeps whatever the last non-splash mapping set.
            app->SetKeyRemap(kRawClear, 0);
        } else {
            app->SetKeyRemap(kRawSelect, Key::kSelect);
            app->SetKeyRemap(kRawClear, Key::kBack);
        }
    }
    return previous;
}
