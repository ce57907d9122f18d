#pragma once
// One process-wide pool of worker threads (the hardware threads, at most 8) that
// the software effect renderer splits its row bands over. Several callers may
// run at once (the UI, the histogram worker and export each realize on their
// own thread); each caller also works on its own job, so none waits on another.
#include <functional>

// Runs task(0) .. task(count - 1) on the pool and the calling thread; returns
// when all have finished.
void ParallelFor(int count, const std::function<void(int)>& task);

// Number of threads a job may use, the caller included (1 = the caller alone);
// 0 restores the default. For the benchmark.
void SetEffectThreadLimit(int threads);
int EffectThreadLimit();
