#pragma once

// What the application calls on the main screen when it goes to the
// background and comes back.
class LayerListener
{
public:
    virtual ~LayerListener() = default;

    virtual void onResume() = 0;
    virtual void onPause() = 0;
};
