#pragma once

#include <cstdint>

// The registry of framework message ids and animation channels, shared by every
// subsystem that sends component messages or animates component values.

// Framework component messages: negative ids from -128 to -94. Ids of the range that
// are not listed here are unused. A message sent without sender has a null sender.
namespace FrameworkMsg {
enum : int32_t {
    kFirst = -128,
    kFocusChanged = -128,    // a component to itself; 1 gained, 0 lost
    kSelectedChanged = -127, // a selection to itself; new state 1 or 0
    kEnabledChanged = -126,  // a selection to itself; new state 1 or 0
    kPushed = -125,          // a selection to itself; 1 pressed, 0 released, 2 repeat, 3 cancelled
    kActivated = -124,       // a selection to itself; 1 from the pen, else the value set
    kAttached = -122,        // a viewport to itself after OnAttach; 1 attached, 0 detached
    kKeyUp = -121,           // the application to the focus; key code
    kKeyDown = -120,         // the application to the focus; key code
    kKeyPressed = -119,      // the application to the focus, also each repeat; key code
    kPenUp = -118,           // the pen manager; packed pen parameter
    kPenDown = -117,         // the pen manager; packed pen parameter
    kPenDrag = -116,         // the pen manager; packed pen parameter
    kPenLeft = -115,         // to the component the pen moved off; packed pen parameter
    kPenCancelled = -114,    // -16 + pen index
    kResetScroller = -108,   // to a scroller; parameter ignored
    kScrolled = -105,        // a scroller or selector to itself
    kSocialLoginFinished = -103,      // to the focus, no sender; login status
    kSocialPermissionFinished = -102, // to the focus, no sender; login status
    kVideoEnded = -101,               // to the focus, no sender; -1
    kKeyboardClosed = -100,           // to the focus, no sender; -1
    kMailFinished = -99,              // to the focus, no sender; 1 sent or saved, else 0
    kCrossPromoEvent = -98,           // to the focus, no sender; the bridge's event code
    kPushNotification = -97,          // to the application, no sender; event code 0 to 5
    kContentServerState = -96,        // to the client's listener, listener as sender; request state
    kTrackerNearlyFull = -95,         // to the application, no sender, once; 0
    kQuitRequest = -94,               // the application to itself; 0
    kLast = -94,
};
} // namespace FrameworkMsg

// Animated values a component or node exposes to controllers (ControlValue).
namespace Channel {
enum : int {
    kPosition = 1,         // two int16: left, top
    kSize = 2,             // two int16: width, height
    kCentredSize = 3,      // two int16: size about the centre
    kRect = 4,             // rectangle: left, top, width, height
    kVisibility = 5,       // bool
    kOpacity = 6,          // long used as 0-255; viewports pass it to every child
    kFrame = 7,            // long: current frame of an indexed sprite
    kColor = 8,            // Color888 of a shape
    kTranslation = 9,      // 3-vector of a translation node
    kRotation = 10,        // rotation of a rotation node
    kScale = 11,           // 3-vector of a scaling node
    kContentRotation = 12, // quaternion of a transform viewport
    kContentScale = 13,    // 3-vector of a transform viewport
    kViewportRect = 14,    // rectangle of a viewport, scroll offset following the corner
};
} // namespace Channel

// The packed pen parameter: x << 18 | y << 4 | pen index, in game coordinates.
inline int32_t PackPenParam(int x, int y, int penIndex) {
    return static_cast<int32_t>((static_cast<uint32_t>(x) << 18) |
                                ((static_cast<uint32_t>(y) & 0x3fffu) << 4) |
                                (static_cast<uint32_t>(penIndex) & 0xfu));
}
inline int PenParamX(int32_t param) {
    return param >> 18;
}
inline int PenParamY(int32_t param) {
    return (param >> 4) & 0x3fff;
}
inline int PenParamIndex(int32_t param) {
    return param & 0xf;
}
