#pragma once

#include <functional>

class QThreadPool;

/// Moving work between threads. The Qt event loop of the main thread is the
/// main queue; background work runs on Qt thread pools.
namespace corvane::platform {

/// Queues `work` on the main thread's event loop and returns at once, also when
/// called on the main thread: the work runs on a later turn of the loop.
void runOnMain(std::function<void()> work);

/// Runs `work` on the main thread once `seconds` have passed from this call
/// (monotonic clock). It never runs early; there is no handle to cancel it. A
/// delay of centuries (or an infinite or NaN one) never comes; a negative delay
/// counts as zero.
void runOnMainAfter(double seconds, std::function<void()> work);

/// Queues `work` on the shared background queue. The queue is one serial
/// worker, so two jobs posted in a row run in that order and never overlap
/// (two usage-history writes cannot lose each other's update).
void runInBackground(std::function<void()> work);

/// The serial background queue behind `runInBackground`.
QThreadPool& backgroundQueue();

/// A separate pool for short, latency-sensitive lookups (the current page).
QThreadPool& userInteractiveQueue();

/// True on the thread that runs the application's event loop.
bool isMainThread();

/// Stops the process, in release builds too, when called off the main thread
/// (or before the application object exists). `where` names the caller.
void assertMainThread(const char* where = nullptr);

} // namespace corvane::platform
