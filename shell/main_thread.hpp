#pragma once
// Runs work on the GTK main thread and hands its answer back to the thread
// that asked. Bridge calls run on worker threads, but every GTK object may
// only be touched from the main thread.
#include <functional>

namespace varnio::shell {

// Queues `work` to run on the main loop and returns at once.
void post_to_main(std::function<void()> work);

}  // namespace varnio::shell
