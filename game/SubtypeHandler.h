#pragma once

#include <cstdint>

#include "framework/TimeControlled.h"
#include "songs/PackageIdsGenerated.h"

class BaseScene;
class Component;
class Font;
class Selection;

// Shows which selection of a scene is selected by changing how it looks, according to the
// selection's subtype (the signed byte its package gives it): the font of one of its texts
// (fonts of the shared menu fonts package), sprite frames, which child is visible, or a row
// laying itself out again. One handler per scene, created and released by the scene.
//
// A selection that becomes selected gets its selected look after a delay of more than 100 ms
// (the handler is in the global time only while one waits), so that focus sweeping over a
// list only restyles where it stops; the not-selected look, and subtypes 16 and 17, apply at
// once. Only the latest selection waits. A waiting selection that has left the scene's view
// by the time the delay ends (its row was destroyed) is forgotten unstyled.
//
// Fonts are read from the fonts package only while the game library holds it; a look whose
// font or child is missing changes nothing. Main thread only.
class SubtypeHandler : public TimeControlled {
public:
    static constexpr int32_t kSelectedLookDelayMs = 100;
    static constexpr int32_t kFontsPackage = PackageIds::kMenuFonts;

    SubtypeHandler() = default;
    ~SubtypeHandler() override;

    // For messages -128, -127, -126, -125 and -122 of a scene's components (the sender and
    // the parameter as sent); senders that are not selections are ignored.
    void OnSubtype(BaseScene* scene, Component* sender, int32_t id, int32_t param);
    void OnTime(int32_t total, int32_t elapsed) override;
    // The look of the selection's current state, at once.
    void OnSelectedMsg(Selection* selection);
    // Sets text child `child` (for subtype -10 the text inside that child) to one font or the
    // other by the selected flag, while the selection is enabled; a ticker starts on selection
    // and stops and resets on deselection.
    void UpdateSelectionTextColor(Selection* selection, int32_t child, const Font* notSelected,
                                  const Font* selected);
    // With two children or more and the selection enabled: child 0 visible only when
    // selected, child 1 only when not.
    void UpdateSubMenuSelectionBar(Selection* selection);
    void OnSubtypeChange(Selection* selection) { OnSelectedMsg(selection); }
    // Leaves the global time and forgets the waiting selection.
    void OnDelete();

    Selection* GetWaitingSelection() const { return mWaiting; }

private:
    bool IsStillShown(const Selection* selection) const;

    Selection* mWaiting = nullptr;
    int32_t mWaited = 0;
    BaseScene* mScene = nullptr;
};
