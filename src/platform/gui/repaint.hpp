// Repaint requests: the event loop sleeps until input arrives or until the
// earliest requested repaint. Safe to call from any thread.
#pragma once

namespace morv {

void request_repaint();
void request_repaint_after(double seconds);

// For the runner: seconds until the earliest pending request (negative when
// one is due, a large value when none is pending), and the reset after a frame.
double seconds_until_repaint();
void clear_due_repaints();

// The runner installs the function that wakes its loop from another thread.
void set_repaint_waker(void (*wake)());

}  // namespace morv
