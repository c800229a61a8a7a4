#pragma once

class String;
class Text;
class TextTickerView;
class Viewport;

// The title of the message screens: the song title in upper case as the text's caption, the
// text as wide as its caption, the ticker attached to the title viewport; a title that fits
// is centred in the viewport, a longer one starts at the left and scrolls. Null parts are
// skipped.
void LayOutMessageTitle(const String& songTitle, Text* title, Viewport* viewport,
                        TextTickerView* ticker);
