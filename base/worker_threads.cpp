/*
 * Keeps the process-wide test flag that makes TryStartThread act as if threads were refused.
 */
#include "base/worker_threads.h"

#include <atomic>

namespace {
std::atomic<bool> refuseThreads{false};
}

void SetThreadStartRefusedForTesting(bool refused) { refuseThreads = refused; }
bool ThreadStartRefusedForTesting() { return refuseThreads.load(); }
