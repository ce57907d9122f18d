#include "app/effect_events.h"

#include <atomic>

#include "base/messages.h"
#include "viewer/timing_log.h"

bool EffectEventQueue::Add(EffectEvent event, int value) {
    // The backend is chosen once; only a refusal's slot tells one event from another.
    const int key = event == EffectEvent::kBackendChosen ? 0 : value;
    std::lock_guard lock(mutex_);
    if (!seen_.insert({event, key}).second) return false;
    pending_.push_back({event == EffectEvent::kBackendChosen ? "effects_backend" : "effect_refused", value});
    return true;
}

std::vector<EffectLogLine> EffectEventQueue::Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(pending_, {});
}

namespace {

// Never destroyed: a renderer thread let go at shutdown may still add to it while exit runs.
EffectEventQueue& Queue() {
    static EffectEventQueue* queue = new EffectEventQueue;
    return *queue;
}

std::atomic<DWORD> g_interfaceThread{0};
std::atomic<HWND> g_window{nullptr};

}  // namespace

void NoteEffectEvent(EffectEvent event, int value) {
    if (!Queue().Add(event, value)) return;
    if (GetCurrentThreadId() == g_interfaceThread.load()) {
        WriteEffectEvents();
    } else if (HWND window = g_window.load()) {
        PostMessageW(window, WM_EFFECT_EVENTS, 0, 0);
    }
}

void StartEffectEvents() { g_interfaceThread.store(GetCurrentThreadId()); }

void WriteEffectEvents() {
    for (const EffectLogLine& line : Queue().Take()) LogEvent(line.name.c_str(), line.value, false);
}

void SetEffectEventWindow(HWND window) { g_window.store(window); }
