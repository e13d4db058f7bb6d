#pragma once

#include <string>

// Entry points the host calls. Those that act on the engine or on the
// settings are carried over to the main thread (they run at the start of the
// next frame); NativeVxPlayGameMessageEnd only queues the event. Any thread.

// Asks for the agreement scene (seen by AppManager::checkAndroidAgree).
void NativeContinueGame(bool agree);
// Music and sound effects off / on.
int NativeSetSoundMuteOn();
int NativeSetSoundMuteOff();
// Resumes the music after the app came back, once.
int NativeSetSoundResume();
// Ends the application.
int NativeGoEnd();
// Accepted; nothing depends on it.
int NativeCountryCode(int code);
int NativeSetCloudReset(bool on);
// The cloud-reset setting. Main thread.
bool NativeGetCloudReset();
// Pauses the main layer (the play scene pauses its match).
int NativeSetPause();
// Queues one game-service event for delivery on the main thread.
int NativeVxPlayGameMessageEnd(const std::string& event);
