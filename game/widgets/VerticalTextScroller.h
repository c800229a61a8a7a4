#pragma once

class Scroller;
class String;

// Fills a scroller with a block of text: its element 0, a text, goes into the content viewport
// (child 0) at the scroller's size with a copy of the text as caption. With whole lines asked
// for and more lines than fit, the content viewport is cut to the lines that fit whole. A null
// scroller or text, a missing content viewport or element, and a font of no height are
// ignored.
class VerticalTextScroller {
public:
    static void Initialize(Scroller* scroller, const String* text, bool wholeLines);
};
