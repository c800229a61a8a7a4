#pragma once

// The frame every screen package of the menus starts with: the root viewport over the
// background colour holding the screen's components, then the two soft keys, written as the
// package's entries 0, 1 and 2:
//
//   ScreenFrame frame;                       // select 0, clear -68 (back)
//   frame.Start(p, {list, title});           // entries 0-2, the components in the root
//   p.Add(list);                             // entry 3 ...

#include <initializer_list>

#include "content/Look.h"
#include "content/SoftKeys.h"

struct ScreenFrame {
    std::shared_ptr<bundle::ViewportNode> root = bundle::Viewport(look::kScreen);
    std::shared_ptr<bundle::SelectionNode> select;
    std::shared_ptr<bundle::SelectionNode> clear;

    explicit ScreenFrame(int16_t selectCommand = 0, int16_t clearCommand = -68)
        : select(softkeys::Key(softkeys::kSelect, selectCommand)),
          clear(softkeys::Key(softkeys::kClear, clearCommand)) {
        root->Add(bundle::Shape(look::kScreen, look::kBackground));
    }
    // Adds the components to the root (in drawing order), then the soft keys over them, and
    // writes the root and the soft keys as entries 0-2.
    void Start(bundle::Description& p, std::initializer_list<bundle::Obj> components) {
        for (const bundle::Obj& c : components) {
            root->Add(c);
        }
        root->Add(select);
        root->Add(clear);
        p.Add(root);
        p.Add(select);
        p.Add(clear);
    }
};
