#pragma once

// What the subtype handler asks of selections and texts of the layers above the game, which
// it knows only through these two small interfaces:
// - a row that lays itself out again when its selected state changes (event rows, list rows,
//   leaderboard rows; the last also updates its tickers);
// - a scrolling text (a ticker) that runs while its selection is selected.
class SelfLayingSelection {
public:
    virtual ~SelfLayingSelection() = default;
    virtual void UpdateLayout() = 0;
    virtual void UpdateTickers() {}
};

class TickingText {
public:
    virtual ~TickingText() = default;
    // Whether the text is longer than its window and so needs to move.
    virtual bool NeedsToTick() const = 0;
    virtual void StartTicking() = 0;
    virtual void StopAndResetTicking() = 0;
};
