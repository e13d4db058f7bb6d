/*
 * Builds a popup: a dimmed layer with a panel that carries a message, a close button and optional
 * Yes, No and OK buttons. Each button's handler filters the touch through ClickRule, runs the
 * stored callback and then closes the popup through OnClick_Hide_End, which sets m_closed so that
 * later touches and back keys do nothing. The back key closes it the same way without a button. A
 * popup taken down without being closed runs the dismiss callback from cleanup instead.
 */
#include "ui/PopLayer.h"

#include "ui/ClickRule.h"
#include "ui/TouchSprite.h"

#include "app/AppManager.h"

#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"

#include <algorithm>

namespace {

// Distance of the close button's position from the panel's right and top edges.
constexpr float CLOSE_INSET = 26.0f;
// Both sides together: the centred label keeps 21 free on each.
constexpr float LABEL_MARGIN = 42.0f;

void playClick()
{
    if (AppManager* manager = AppManager::sharedAppManagerIfExists())
        manager->playSoundEffect("BTN_CLICK");
}

} // namespace

PopLayer* PopLayer::create()
{
    return engine::autoreleaseIfInit(new PopLayer());
}

engine::Scene* PopLayer::scene()
{
    engine::Scene* scene = engine::Scene::create();
    PopLayer* popup = create();
    if (!scene || !popup)
        return nullptr;
    scene->addChild(popup);
    return scene;
}

bool PopLayer::init()
{
    if (!VxLayer::initWithColor(engine::Color4B(0, 0, 0, 100)))
        return false;
    m_panel = engine::Scale9Sprite::create(PANEL_PICTURE, engine::Rect(21, 21, 6, 6));
    // The panel is required because everything else hangs from it. A missing close button or label
    // is tolerated, and the methods below test for both.
    if (!m_panel)
        return false;
    m_panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_panel->setPosition(240.0f, 400.0f);
    addChild(m_panel, 1);

    m_closeButton = TouchSprite::create(CLOSE_PICTURE, nullptr, nullptr, this, click_selector(PopLayer::OnClick_Hide));
    if (m_closeButton) {
        m_closeButton->setSelectedImageAutoCreate();
        m_panel->addChild(m_closeButton, 100);
    }

    m_messageLabel = engine::Label::create("", "", MESSAGE_FONT_SIZE, m_popSize.width - LABEL_MARGIN,
                                           engine::TextHAlignment::CENTER);
    if (m_messageLabel) {
        m_messageLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        m_messageLabel->setColor(engine::Color3B::BLACK());
        m_panel->addChild(m_messageLabel, 7);
    }
    // Comes last, because it lays out only the parts that exist by now.
    setPopSize(DEFAULT_WIDTH, DEFAULT_HEIGHT);
    return true;
}

// For 400 by 300 the close button goes to (374, 274), and the label to (200, 190) with a wrap
// width of 358. Buttons and backgrounds added earlier keep their places, so the size should be set
// before them.
void PopLayer::setPopSize(float w, float h)
{
    m_popSize = engine::Size(w, h);
    if (m_panel)
        m_panel->setPreferredSize(m_popSize);
    if (m_closeButton)
        m_closeButton->setPosition(w - CLOSE_INSET, h - CLOSE_INSET);
    if (m_messageLabel) {
        m_messageLabel->setPosition(w / 2, h / 2 + 40.0f);
        m_messageLabel->setWidth(w - LABEL_MARGIN);
    }
}

void PopLayer::setMessage(const char* text)
{
    if (m_messageLabel)
        m_messageLabel->setString(text ? text : "");
}

void PopLayer::setMessageLabel(engine::Label* label)
{
    // Without this return the label would be taken out of the panel and, having a parent no
    // longer, depend on someone else's reference to survive.
    if (label == m_messageLabel)
        return;
    if (m_messageLabel)
        m_messageLabel->removeFromParent();
    m_messageLabel = label;
    // A label that already has a parent stays there. Null leaves the popup without a message, and
    // a new label is not positioned until setPopSize or setMessagePositionY runs.
    if (label && m_panel && !label->getParent())
        m_panel->addChild(label, 7);
}

void PopLayer::setMessagePositionY(float f)
{
    f = std::clamp(f, 0.0f, 1.0f);
    // Maps f from 0 at the bottom to 1 at the top. At a height of 300, 0 gives y = 31, 0.5 gives
    // 160 and 1 gives 289.
    if (m_messageLabel)
        m_messageLabel->setPosition(m_popSize.width / 2, (m_popSize.height - 42.0f) / 10.0f * (f * 10.0f) + 31.0f);
}

void PopLayer::setBackground(engine::Sprite* sprite, float fx, float fy)
{
    if (!sprite || !m_panel)
        return;
    // fx and fy are fractions of the panel size at the time of the call. Order 5 puts the picture
    // behind the message at 7.
    sprite->setPosition(fx * m_popSize.width, fy * m_popSize.height);
    m_panel->addChild(sprite, 5);
}

void PopLayer::hide_Back_Btn()
{
    // This also changes the back key: with the button hidden, onBackKey runs the OK callback in
    // place of the hide callback.
    if (m_closeButton)
        m_closeButton->setVisible(false);
}

void PopLayer::hide_Back_Img()
{
    // Made transparent and not removed, since the label and buttons are its children.
    if (m_panel)
        m_panel->setOpacity(0);
}

TouchSprite* PopLayer::addButton(const char* picture, const char* selectedPicture, float x, float y, int zOrder,
                                 SEL_ClickHandler handler)
{
    if (!m_panel)
        return nullptr;
    TouchSprite* button = TouchSprite::create(picture, selectedPicture, nullptr, this, handler);
    if (!button)
        return nullptr;
    // Without a pressed picture, a greyed copy of the normal one is used, shrunk by one unit of
    // width: at 101 wide the scale is 100/101. The test of w avoids dividing by zero.
    if (!selectedPicture) {
        if (engine::Sprite* pressed = engine::Sprite::create(picture)) {
            float w = pressed->getContentSize().width;
            pressed->setOpacity(200);
            pressed->setColor(engine::Color3B(200, 200, 200));
            if (w > 0.0f)
                pressed->setScale((w - 1.0f) / w);
            button->setSelectedImage(pressed);
        }
    }
    button->setPosition(x, y);
    m_panel->addChild(button, zOrder);
    return button;
}

TouchSprite* PopLayer::addYesBtn(const char* picture, float x, float y, engine::Ref* target, SEL_CallFunc callback)
{
    return addYesBtn(picture, nullptr, x, y, target, callback);
}

TouchSprite* PopLayer::addYesBtn(const char* picture, const char* selectedPicture, float x, float y,
                                 engine::Ref* target, SEL_CallFunc callback)
{
    // There is one slot for each kind of button, so a second Yes button would replace the callback
    // of the first.
    m_yes = Callback{target, callback};
    return addButton(picture, selectedPicture, x, y, Z_YES, click_selector(PopLayer::yesCallBack));
}

TouchSprite* PopLayer::addNoBtn(const char* picture, float x, float y, engine::Ref* target, SEL_CallFunc callback)
{
    return addNoBtn(picture, nullptr, x, y, target, callback);
}

TouchSprite* PopLayer::addNoBtn(const char* picture, const char* selectedPicture, float x, float y, engine::Ref* target,
                                SEL_CallFunc callback)
{
    // The back key runs this callback too, whether or not the button could be made.
    m_no = Callback{target, callback};
    return addButton(picture, selectedPicture, x, y, Z_NO, click_selector(PopLayer::noCallBack));
}

TouchSprite* PopLayer::addOkBtn(const char* picture, float x, float y, engine::Ref* target, SEL_CallFunc callback)
{
    return addOkBtn(picture, nullptr, x, y, target, callback);
}

TouchSprite* PopLayer::addOkBtn(const char* picture, const char* selectedPicture, float x, float y, engine::Ref* target,
                                SEL_CallFunc callback)
{
    // Also run by the back key when no close button is visible.
    m_ok = Callback{target, callback};
    return addButton(picture, selectedPicture, x, y, Z_OK, click_selector(PopLayer::okCallBack));
}

void PopLayer::setYesDataFunc(engine::Ref* target, SEL_CallFuncDD callback, void* first, void* second)
{
    // Used only while no plain Yes callback is set. The two data pointers are stored as given and
    // never freed here, so they must stay valid until Yes is pressed.
    m_yesDataTarget = target;
    m_yesDataFunc = callback;
    m_yesData1 = first;
    m_yesData2 = second;
}

void PopLayer::setNoClickFunc(engine::Ref* target, SEL_CallFunc callback)
{
    // Despite its name this is not run by the No button: cleanup runs it when the popup goes away
    // without having been closed.
    m_dismiss = Callback{target, callback};
}

void PopLayer::setHideClickFunc(engine::Ref* target, SEL_CallFunc callback)
{
    // Run by the close button, and by the back key while that button is visible.
    m_hide = Callback{target, callback};
}

void PopLayer::callYes()
{
    // A plain callback wins over the one with data; the two never both run.
    if (m_yes.isSet())
        m_yes.call();
    else if (m_yesDataTarget && m_yesDataFunc)
        (m_yesDataTarget->*m_yesDataFunc)(m_yesData1, m_yesData2);
}

bool PopLayer::yesCallBack(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    // A closing popup still holds the touch, but acts no more.
    const ClickRule click(isTouchEnabled(), phase, inside);
    if (!click.due() || m_closed)
        return click.claims();
    // The callback may take the popup down and drop its last other reference. This one keeps it
    // alive until the closing below is done.
    retain();
    playClick();
    callYes();
    // Closing follows the callback. If the callback has already closed the popup, m_closed makes
    // this call do nothing.
    OnClick_Hide_End();
    release();
    return click.claims();
}

bool PopLayer::noCallBack(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    // A closing popup still holds the touch, but acts no more.
    const ClickRule click(isTouchEnabled(), phase, inside);
    if (!click.due() || m_closed)
        return click.claims();
    // Held for the same reason as in yesCallBack: the No callback may remove the popup.
    retain();
    playClick();
    m_no.call();
    OnClick_Hide_End();
    release();
    return click.claims();
}

bool PopLayer::okCallBack(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    // A closing popup still holds the touch, but acts no more.
    const ClickRule click(isTouchEnabled(), phase, inside);
    if (!click.due() || m_closed)
        return click.claims();
    retain();
    playClick();
    m_ok.call();
    OnClick_Hide_End();
    release();
    return click.claims();
}

bool PopLayer::OnClick_Hide(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    // A closing popup still holds the touch, but acts no more.
    const ClickRule click(isTouchEnabled(), phase, inside);
    if (!click.due() || m_closed)
        return click.claims();
    // The close button runs only the hide callback, not the No callback, and again needs the popup
    // alive until it has closed.
    retain();
    playClick();
    m_hide.call();
    OnClick_Hide_End();
    release();
    return click.claims();
}

void PopLayer::OnClick_Hide_End()
{
    if (m_closed)
        return;
    // Set before the removal, because the removal can lead to cleanup, which would otherwise take
    // the popup for one that was never closed and run the dismiss callback.
    m_closed = true;
    if (VxLayer* parent = getParentLayer())
        parent->removeLayer(this);
    else
        removeFromParent();
}

bool PopLayer::onBackKey()
{
    // False tells the caller that the key was not used here.
    if (!isTouchEnabled() || m_closed)
        return false;
    retain();
    // Unlike a touch, the back key plays no click sound and goes through two callbacks: No first,
    // then hide if the close button is visible, otherwise OK.
    m_no.call();
    if (m_closeButton && m_closeButton->isVisible())
        m_hide.call();
    else
        m_ok.call();
    OnClick_Hide_End();
    release();
    return true;
}

void PopLayer::cleanup()
{
    // Taken down without being closed (its screen went away): the owner is
    // told while the tree is still alive.
    if (!m_closed && !m_dismissed) {
        // Set before the call, so that a second cleanup, even one started by the callback, does
        // not report again.
        m_dismissed = true;
        m_dismiss.call();
    }
    VxLayer::cleanup();
}
