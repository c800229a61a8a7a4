#pragma once

#include "framework/ClassRecord.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Viewport.h"

// The parts of a scroller or selector that the layouts look for: child 0, the content viewport
// that scrolls, and the arrow bar. It has an arrow bar when it has at least two children, its
// child 1 is a viewport with at least two children, and those two are selections (the previous
// arrow, then the next arrow). Not the scrollbar that shows the part in view (Scrollbar.h).
struct ScrollerParts {
    Viewport* bar = nullptr;
    Selection* previous = nullptr;
    Selection* next = nullptr;

    explicit ScrollerParts(Scroller* scroller) {
        if (scroller == nullptr || scroller->GetChildCount() < 2) {
            return;
        }
        Viewport* candidate = AsKind<Viewport>(scroller->GetChild(1));
        if (candidate == nullptr || candidate->GetChildCount() < 2) {
            return;
        }
        Selection* first = AsKind<Selection>(candidate->GetChild(0));
        Selection* second = AsKind<Selection>(candidate->GetChild(1));
        if (first != nullptr && second != nullptr) {
            bar = candidate;
            previous = first;
            next = second;
        }
    }
    bool Exists() const { return bar != nullptr; }

    // The content viewport (child 0), or null.
    static Viewport* ContentOf(Scroller* scroller) {
        if (scroller == nullptr || scroller->GetChildCount() < 1) {
            return nullptr;
        }
        return AsKind<Viewport>(scroller->GetChild(0));
    }
};
