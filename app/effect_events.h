// The effect renderer's events in the timing log: "effects_backend" once (1 for
// Direct2D's built-in effects, 0 for the software renderer) and "effect_refused"
// once per slot (the value is the slot). The renderer meets them on whichever
// thread builds a graph; the log is written on the interface thread only.
#pragma once

#include <windows.h>

#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "edit/engine/edit_hooks.h"

struct EffectLogLine {
    std::string name;
    int value = 0;
    bool operator==(const EffectLogLine& other) const = default;
};

// The lines still to be written, each event or slot taken once per queue.
class EffectEventQueue {
public:
    // False when the same event (for a refusal: the same slot) was taken before.
    bool Add(EffectEvent event, int value);
    // The lines added since the last call, oldest first.
    std::vector<EffectLogLine> Take();

private:
    std::mutex mutex_;
    std::set<std::pair<EffectEvent, int>> seen_;
    std::vector<EffectLogLine> pending_;
};

// The edit hooks' effectEvent: any thread. On the interface thread the line is
// written at once; from another thread it waits for WM_EFFECT_EVENTS (posted to
// the window named by SetEffectEventWindow) or the next WriteEffectEvents.
void NoteEffectEvent(EffectEvent event, int value);
// Takes the calling thread as the interface thread; start-up calls it first thing.
void StartEffectEvents();
// Interface thread only: writes what waits.
void WriteEffectEvents();
// The window that hears of events met on other threads; null before it exists.
void SetEffectEventWindow(HWND window);
