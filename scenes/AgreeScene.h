#pragma once

#include "ui/ClickEvent.h"
#include "ui/VxLayer.h"

#include "engine/Value.h"

namespace engine {
class Node;
class Scene;
class Sprite;
} // namespace engine

class TouchSprite;

// Asks a first-time player on a Korean-language device to accept the terms
// of service and the personal-data policy: two scrolling texts, each with a
// check box; ticking both stores the agreement and goes on to the logo.
// The back key ends the application. Main thread only.
class AgreeScene : public VxLayer
{
public:
    static constexpr const char* TEXTS_FILE = "raw/agree_k.xml";
    static constexpr const char* BOX_PICTURE = "agree/notice_check_00.png";
    static constexpr const char* TICK_PICTURE = "agree/notice_check_01.png";
    // Entry numbers of the two documents, first to last.
    static constexpr int SERVICE_FIRST = 0;
    static constexpr int SERVICE_LAST = 73;
    static constexpr int PERSONAL_FIRST = 100;
    static constexpr int PERSONAL_LAST = 119;
    // Seconds between the second tick and leaving.
    static constexpr float LEAVE_DELAY = 0.5f;

    // A scene holding a new agreement layer, registered as the main layer.
    static engine::Scene* scene();
    static AgreeScene* create();
    bool init() override;

    bool onClick_Agree(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    bool onClick_Agree2(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    // Stores the agreement and fades to the logo.
    void agreeEndTime(float dt);
    // Fill node with one document's lines; return their total height.
    float addService(engine::Node* node);
    float addPersonal(engine::Node* node);

    bool onBackKey() override;

    bool isServiceAgreed() const { return m_serviceAgreed; }
    bool isPersonalAgreed() const { return m_personalAgreed; }
    TouchSprite* getServiceBox() const { return m_serviceBox; }
    TouchSprite* getPersonalBox() const { return m_personalBox; }
    engine::Sprite* getServiceTick() const { return m_serviceTick; }
    engine::Sprite* getPersonalTick() const { return m_personalTick; }

protected:
    AgreeScene() = default;
    ~AgreeScene() override;

    float addLines(engine::Node* node, int first, int last);
    engine::Node* addPanel(float x, float y, bool service, TouchSprite*& box, engine::Sprite*& tick);
    bool toggle(tagCLICK_EVENT_ID phase, bool inside, bool& flag, engine::Sprite* tick);

    engine::ValueMap m_texts;
    bool m_serviceAgreed = false;
    bool m_personalAgreed = false;
    TouchSprite* m_serviceBox = nullptr;
    engine::Sprite* m_serviceTick = nullptr;
    TouchSprite* m_personalBox = nullptr;
    engine::Sprite* m_personalTick = nullptr;
};
