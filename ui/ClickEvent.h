#pragma once

namespace engine {
class Ref;
class Touch;
} // namespace engine

// The phase of a touch as every button callback sees it.
enum tagCLICK_EVENT_ID : int
{
    CLICK_BEGAN = 0,
    CLICK_MOVED = 1,
    CLICK_ENDED = 2,
};

// A button callback: (sender, touch, phase, the button's tag, the touch point
// lies inside the button). The result of the CLICK_BEGAN call claims the touch.
typedef bool (engine::Ref::*SEL_ClickHandler)(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase,
                                              int tag, bool inside);
// A callback without arguments (popup buttons, closing).
typedef void (engine::Ref::*SEL_CallFunc)();
// A callback with two stored values (the popup's Yes with data).
typedef void (engine::Ref::*SEL_CallFuncDD)(void* first, void* second);

#define click_selector(_SELECTOR) static_cast<SEL_ClickHandler>(&_SELECTOR)
#define callfunc_selector(_SELECTOR) static_cast<SEL_CallFunc>(&_SELECTOR)
#define callfuncDD_selector(_SELECTOR) static_cast<SEL_CallFuncDD>(&_SELECTOR)
