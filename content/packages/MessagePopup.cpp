// Package 0x25004a: the content of message and request popups. 0 the content viewport (its
// height becomes the text's), 1 the message (fonts 35 and 36 of the menu fonts), 2 the
// ellipsis of a request popup.

#include "content/Look.h"

using namespace bundle;

TARNWICK_PACKAGE(message_popup) {
    Description p("message-popup", 0x25004a);
    p.DependsOn({0x805e8088, 0x248049, 0x80570085, 0x80598086});
    const Obj plain = From(0x805e8088, 35);
    const Obj highlighted = From(0x805e8088, 36);
    const auto message = TextObj({0, 0, look::kPopupTextWidth, 20}, nullptr, {plain, highlighted},
                                 {0, true});
    p.Add(Viewport({0, 0, look::kPopupTextWidth, 20})->Add(message));
    p.Add(message);
    p.Add(TextObj({0, 20, 40, 20}, nullptr, {plain}));
    return p;
}
