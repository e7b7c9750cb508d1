// The worker threads libvips starts, found by the name it gives them, so that shut-down can wait
// until they have really ended.
#pragma once

namespace WorkerThreads {

// Waits up to `timeoutMs` for every thread of this process named "libvips worker" to end.
void WaitForExit(unsigned long timeoutMs);

}  // namespace WorkerThreads
