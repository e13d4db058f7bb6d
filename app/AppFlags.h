#pragma once

#include <atomic>

// Process-wide flags of the launch and of the host's entry points. Atomic:
// the host may set them from its own thread.

// The app went to the background and its sound has not been resumed yet.
extern std::atomic<bool> g_pauseApp;
// The host asks for the agreement scene.
extern std::atomic<bool> continueAndroidAgree;
// The launch sequence has finished and the first scene runs.
extern std::atomic<bool> g_bAppInitEnd;
