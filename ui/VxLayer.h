#pragma once

#include "app/LayerListener.h"

#include "engine/LayerColor.h"
#include "engine/Scene.h"

#include <vector>

class VxLayer;

// One child layer opened with VxLayer::addLayer.
struct _LayerData
{
    VxLayer* layer;
    bool modal;
    int zOrder;
};

// The base of every screen and popup: a colour layer with touches and the
// back key on, and a stack of child layers it opened. While a modal child is
// open, the layers below it have their touch input off; buttons check their
// layer's isTouchEnabled() before acting. Main thread only.
class VxLayer : public engine::LayerColor, public LayerListener
{
public:
    // A transparent layer over the visible area; autoreleased, or null.
    static VxLayer* create();
    // A new scene holding `screen`, which becomes the app manager's main layer;
    // null (and nothing registered) when either is null.
    static engine::Scene* sceneWith(VxLayer* screen);
    using engine::LayerColor::initWithColor;
    // Every colour initialisation ends here: touches and the back key go on.
    bool initWithColor(const engine::Color4B& color, float width, float height) override;

    // Opens `layer` as a child at zOrder; a modal one switches touches off
    // below it and is raised above every child already there. Always true.
    bool addLayer(VxLayer* layer, bool modal, int zOrder);
    // Closes `layer` (removed with cleanup) and recomputes which layers take
    // touches; false when no child layer is open at all.
    bool removeLayer(VxLayer* layer);
    // True when an open child layer is modal.
    bool isUpLayerExistAndModal() const;

    void onResume() override {}
    void onPause() override {}

    // The layer that opened this one; null for a screen.
    VxLayer* getParentLayer() const { return m_parentLayer; }
    // True while on stage (between its enter and exit transitions).
    bool isEntered() const { return m_entered; }
    const std::vector<_LayerData*>& getChildLayers() const { return m_childLayers; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

protected:
    VxLayer() = default;
    ~VxLayer() override;

    std::vector<_LayerData*> m_childLayers; // owned records, oldest first
    VxLayer* m_parentLayer = nullptr;
    bool m_entered = false;
};
