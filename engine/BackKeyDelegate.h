// A receiver of the back key (Escape on a desktop).
#pragma once

namespace engine {

class BackKeyDelegate
{
public:
    virtual ~BackKeyDelegate() = default;

    // True when the key was handled; then nobody else gets it.
    virtual bool onBackKey() = 0;
};

} // namespace engine
