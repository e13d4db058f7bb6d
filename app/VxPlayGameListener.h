#pragma once

#include <string>

// Receives the game service's events on the main thread, in the order the
// host sent them. Every operation does nothing unless overridden.
class VxPlayGameListener
{
public:
    virtual ~VxPlayGameListener() = default;

    virtual void onLoginSuccess() {}
    virtual void onLoginFail() {}
    virtual void onLogoutSuccess() {}
    virtual void onLogoutFail() {}
    // An invitation was accepted while signing in.
    virtual void onLoginInvited() {}
    // An invitation arrived while the game runs.
    virtual void onInvited() {}
    virtual void onError(std::string message) {}
    // A message from the peer.
    virtual void onMessage(std::string message) {}
    // A room event (JSON text with "setdatacom").
    virtual void onSetData(std::string data) {}
};
