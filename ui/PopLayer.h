#pragma once

#include "ui/ClickEvent.h"
#include "ui/VxLayer.h"

namespace engine {
class Label;
class Scale9Sprite;
class Scene;
class Sprite;
} // namespace engine

class TouchSprite;

// The game's dialog: a dimmed full-screen layer with a nine-slice panel, a
// message, an optional close button and Yes / No / OK buttons that call back
// into the screen that opened it. Open it with addLayer(popup, true, z) on a
// screen; any button or the back key closes it once. Main thread only.
class PopLayer : public VxLayer
{
public:
    static constexpr const char* PANEL_PICTURE = "common/popup.png";
    static constexpr const char* CLOSE_PICTURE = "common/popup_close.png";
    static constexpr float DEFAULT_WIDTH = 400.0f;
    static constexpr float DEFAULT_HEIGHT = 280.0f;
    static constexpr float MESSAGE_FONT_SIZE = 20.0f;
    static constexpr int Z_YES = 20;
    static constexpr int Z_NO = 30;
    static constexpr int Z_OK = 40;

    static PopLayer* create();
    // A scene holding one new popup; null on failure.
    static engine::Scene* scene();
    bool init() override;

    // Panel size (table px); moves the close button and the message.
    void setPopSize(float w, float h);
    // The message; "|" is not special here (callers turn it into line breaks).
    void setMessage(const char* text);
    engine::Label* getMessageLabel() const { return m_messageLabel; }
    void setMessageLabel(engine::Label* label);
    // 0 puts the message low on the panel, 1 high; clamped to 0..1.
    void setMessagePositionY(float f);
    // Puts a picture on the panel at (fx, fy) of its size.
    void setBackground(engine::Sprite* sprite, float fx, float fy);
    void hide_Back_Btn();
    void hide_Back_Img();

    // Buttons on the panel at (x, y), panel space. The one-picture forms make
    // the pressed picture from the same file. Null when the picture is missing.
    TouchSprite* addYesBtn(const char* picture, float x, float y, engine::Ref* target, SEL_CallFunc callback);
    TouchSprite* addYesBtn(const char* picture, const char* selectedPicture, float x, float y, engine::Ref* target,
                           SEL_CallFunc callback);
    TouchSprite* addNoBtn(const char* picture, float x, float y, engine::Ref* target, SEL_CallFunc callback);
    TouchSprite* addNoBtn(const char* picture, const char* selectedPicture, float x, float y, engine::Ref* target,
                          SEL_CallFunc callback);
    TouchSprite* addOkBtn(const char* picture, float x, float y, engine::Ref* target, SEL_CallFunc callback);
    TouchSprite* addOkBtn(const char* picture, const char* selectedPicture, float x, float y, engine::Ref* target,
                          SEL_CallFunc callback);
    // The Yes callback with two stored values, used when no plain Yes callback is set.
    void setYesDataFunc(engine::Ref* target, SEL_CallFuncDD callback, void* first, void* second);
    // Called when the popup is taken down without having been closed.
    void setNoClickFunc(engine::Ref* target, SEL_CallFunc callback);
    // Called when the back key closes a popup whose close button shows.
    void setHideClickFunc(engine::Ref* target, SEL_CallFunc callback);

    // Closes the popup (once).
    void OnClick_Hide_End();
    bool isClosed() const { return m_closed; }
    engine::Scale9Sprite* getPanel() const { return m_panel; }
    TouchSprite* getCloseButton() const { return m_closeButton; }
    const engine::Size& getPopSize() const { return m_popSize; }

    bool yesCallBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    bool noCallBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    bool okCallBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    bool OnClick_Hide(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);

    bool onBackKey() override;
    void cleanup() override;

protected:
    PopLayer() = default;

    struct Callback
    {
        engine::Ref* target = nullptr;
        SEL_CallFunc func = nullptr;
        void call() const
        {
            if (target && func)
                (target->*func)();
        }
        bool isSet() const { return target && func; }
    };

    TouchSprite* addButton(const char* picture, const char* selectedPicture, float x, float y, int zOrder,
                           SEL_ClickHandler handler);
    void callYes();

    engine::Size m_popSize{DEFAULT_WIDTH, DEFAULT_HEIGHT};
    engine::Scale9Sprite* m_panel = nullptr; // child
    TouchSprite* m_closeButton = nullptr;    // child of the panel
    engine::Label* m_messageLabel = nullptr; // child of the panel
    bool m_closed = false;
    bool m_dismissed = false;
    Callback m_yes, m_no, m_ok, m_hide, m_dismiss;
    engine::Ref* m_yesDataTarget = nullptr;
    SEL_CallFuncDD m_yesDataFunc = nullptr;
    void* m_yesData1 = nullptr;
    void* m_yesData2 = nullptr;
};
