// The histogram worker: one background thread that renders the edit panel's
// reduced copy of the photo through the working recipe, counts the histograms
// of the result and of the tones before the curves, publishes them and asks
// the window to repaint. At most one render starts per 100 ms, always of the
// newest request; requests that arrive meanwhile only replace the waiting one.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "edit/engine/histogram_counts.h"
#include "edit/engine/recipe.h"

// Called on the UI thread. Starts the worker when none runs, puts the job in
// the one slot (replacing a job not taken yet) and wakes the worker. pixels:
// premultiplied BGRA rows of width * 4 bytes, not changed after the hand-over.
// window (may be null) is repainted when the result is ready. When the system
// refuses the thread the request is not served and nothing stays pending.
void RequestHistogram(HWND window, std::shared_ptr<const std::vector<uint8_t>> pixels, int width, int height,
                      const Recipe& recipe);
// Hands out the newest published result once: true with result filled, else
// false with result untouched.
bool TakeHistogram(HistogramResult& result);
// Drops a waiting job, stops the worker and joins it. A published result stays
// until taken; a later request starts a new worker.
void CancelHistogram();

// True while a request waits in the slot, not yet taken by the worker.
bool HistogramRequestWaitingForTesting();

// Tests: renders in place of the worker's device (same contract as
// RenderForHistogram); an empty function brings the device back. Set only
// while no worker runs.
using HistogramRenderFunction = std::function<bool(const uint8_t* pixels, uint32_t width, uint32_t height,
                                                   const Recipe& recipe, std::vector<uint8_t>& out,
                                                   uint32_t& outWidth, uint32_t& outHeight)>;
void SetHistogramRenderForTesting(HistogramRenderFunction render);
