// The threads' message queues and timers (internal to the platform layer).
#pragma once

#include <functional>
#include <optional>

#include "win/messages.h"

namespace plat::user {

// The calling thread's id (GetCurrentThreadId).
unsigned ThisThread();

// Adds to a thread's queue (created when missing) and wakes it. Any thread.
void PostInput(unsigned thread, const MSG& m);
void PostToThread(unsigned thread, const MSG& m);
// Runs the task on that thread the next time it looks at its queue (before
// posted messages), as a message sent from another process. Any thread.
void SendToThread(unsigned thread, std::function<void()> task);
bool HasQueue(unsigned thread);
// Drops what waits for a window (it is being destroyed).
void DropQueuedFor(HWND hwnd);
// Drops the posted messages of that window, number and wParam, from the
// queue of the window's thread. Any thread.
void DropPosted(HWND hwnd, UINT message, WPARAM wParam);
void ClearQueues();

// The calling thread's first pending timer that passes the filter; taking it
// (remove) makes the timer wait for its next period. Timers due by the clock
// become pending first.
std::optional<MSG> TakeTimer(HWND filter, UINT first, UINT last, bool remove);
// Ticks until the calling thread's next timer is due (0: one is pending).
std::optional<DWORD> TicksToNextTimer();
bool AnyTimerPending();
void DropTimersOf(HWND hwnd);
void ClearTimers();

// Key auto-repeat: queues the repeats of a held key that are due by the
// clock; the ticks until the next one, when a key is held.
void QueueDueRepeats();
std::optional<DWORD> TicksToNextRepeat();
// Milliseconds between repeats at a keyboard speed (0 ... 31).
DWORD RepeatPeriod(UINT speed);
// The character a key makes with the device's modifier state now (0: none).
char DeviceCharacterOf(int virtualKey);

// The thread's key state follows a message it takes from the queue.
void NoteRetrieved(const MSG& m);

// One round of the idle hook (a test-clock loop with nothing to do).
void RunIdleRound();

}  // namespace plat::user
