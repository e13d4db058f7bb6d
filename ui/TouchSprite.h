#pragma once

#include "ui/ClickEvent.h"

#include "engine/Sprite.h"
#include "engine/TargetedTouchDelegate.h"

#include <functional>

// The game's button: a sprite with a normal, a selected (pressed) and a
// disabled picture that takes touches straight from the touch dispatcher
// (priority 0, one touch at a time) while it is on stage, and reports every
// phase of a touch to one callback. Main thread only.
class TouchSprite : public engine::Sprite, public engine::TargetedTouchDelegate
{
public:
    // Tags and z-orders of the three pictures (children of the button).
    static constexpr int TAG_NORMAL = 10;
    static constexpr int TAG_SELECTED = 20;
    static constexpr int TAG_DISABLED = 30;
    static constexpr int Z_NORMAL = -30;
    static constexpr int Z_SELECTED = -20;
    static constexpr int Z_DISABLED = -10;
    // Touch priority of every button.
    static constexpr int TOUCH_PRIORITY = 0;

    // A callback as a function, for owners that are not engine objects.
    using ClickFunc =
        std::function<bool(TouchSprite* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside)>;

    // Pictures by file (null: no picture for that state); autoreleased, or
    // null when the normal picture cannot be loaded.
    static TouchSprite* create(const char* normal, const char* selected, const char* disabled, engine::Ref* target,
                               SEL_ClickHandler callback);
    // Pictures as nodes (retained as children); null without a normal picture.
    static TouchSprite* createWithSprites(engine::Sprite* normal, engine::Sprite* selected, engine::Sprite* disabled,
                                          engine::Ref* target, SEL_ClickHandler callback);

    bool initWithNormalImage(const char* normal, const char* selected, const char* disabled, engine::Ref* target,
                             SEL_ClickHandler callback);
    bool initWithNormalSprite(engine::Sprite* normal, engine::Sprite* selected, engine::Sprite* disabled,
                              engine::Ref* target, SEL_ClickHandler callback);

    // A non-null target switches touch reporting on.
    void setCallBack(engine::Ref* target, SEL_ClickHandler callback);
    // Same for a function; used when no member callback is set.
    void setClickFunc(ClickFunc func);

    void setNormalImage(engine::Sprite* image);
    void setSelectedImage(engine::Sprite* image);
    void setDisabledImage(engine::Sprite* image);
    engine::Sprite* getNormalImage() const { return m_normalImage; }
    engine::Sprite* getSelectedImage() const { return m_selectedImage; }
    engine::Sprite* getDisabledImage() const { return m_disabledImage; }
    // The selected picture: the normal one slightly smaller and translucent.
    void setSelectedImageAutoCreate();
    // The disabled picture: the normal one darkened.
    void setDisabledImageAutoCreate();

    virtual void selected();
    virtual void unselected();
    virtual bool isSelected() const { return m_selected; }
    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const { return m_enabled; }
    virtual void updateImagesVisibility();

    void setTouchEnable(bool enable) { m_touchEnable = enable; }
    bool getTouchEnable() const { return m_touchEnable; }
    // Applies from the next time the button enters the stage.
    void setSwallow(bool swallow) { m_swallow = swallow; }
    bool getSwallow() const { return m_swallow; }
    tagCLICK_EVENT_ID getPhase() const { return m_phase; }

    // The hit area in node space, around the anchor point.
    engine::Rect rect() const;
    bool containsTouchLocation(engine::Touch* touch) const;
    // True when node and all its ancestors are visible.
    static bool getIsParentVisible(engine::Node* node);
    // Calls the callback; false without one.
    bool OnClick(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;

    void onEnter() override;
    void onExit() override;

protected:
    TouchSprite() = default;
    ~TouchSprite() override;

    bool isActive();
    void attachImage(engine::Sprite*& slot, engine::Sprite* image, int zOrder, int tag);

    tagCLICK_EVENT_ID m_phase = CLICK_BEGAN;
    bool m_touchEnable = false;
    bool m_swallow = true;
    bool m_selected = false;
    bool m_enabled = false;
    engine::Ref* m_target = nullptr; // not owned
    SEL_ClickHandler m_callback = nullptr;
    ClickFunc m_clickFunc;
    engine::Sprite* m_normalImage = nullptr;   // child
    engine::Sprite* m_selectedImage = nullptr; // child
    engine::Sprite* m_disabledImage = nullptr; // child
};
