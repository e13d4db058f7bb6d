/*
 * Defines the process-wide atomic flags, all false until something sets them.
 */
#include "app/AppFlags.h"

std::atomic<bool> g_pauseApp{false};
std::atomic<bool> continueAndroidAgree{false};
std::atomic<bool> g_bAppInitEnd{false};
