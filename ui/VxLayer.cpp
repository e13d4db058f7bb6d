/*
 * Runs a stack of child layers on top of a layer and decides which of them take touches. addLayer
 * puts a child both in m_childLayers and in the node tree; removeLayer takes it out of both, then
 * works the touch flags out again from the records that are left. The records are owned here and
 * deleted by removeLayer or the destructor, while m_parentLayer is only a plain back pointer.
 */
#include "ui/VxLayer.h"

#include "app/AppManager.h"

#include <algorithm>
#include <climits>

VxLayer* VxLayer::create()
{
    return engine::autoreleaseIfInit(new VxLayer());
}

engine::Scene* VxLayer::sceneWith(VxLayer* screen)
{
    engine::Scene* scene = engine::Scene::create();
    if (!scene || !screen)
        return nullptr;
    scene->addChild(screen);
    if (AppManager* manager = AppManager::sharedAppManagerIfExists())
        manager->setMainLayer(screen);
    return scene;
}

VxLayer::~VxLayer()
{
    for (_LayerData* data : m_childLayers) {
        // A child that another layer has opened since then keeps its newer parent.
        if (data->layer && data->layer->m_parentLayer == this)
            data->layer->m_parentLayer = nullptr;
        delete data;
    }
    m_childLayers.clear();
    // The manager keeps a plain pointer; it must not outlive the layer.
    AppManager* manager = AppManager::sharedAppManagerIfExists();
    if (manager && manager->getMainLayer() == this)
        manager->setMainLayer(nullptr, nullptr);
}

bool VxLayer::initWithColor(const engine::Color4B& color, float width, float height)
{
    if (!engine::LayerColor::initWithColor(color, width, height))
        return false;
    setTouchEnabled(true);
    setBackKeyEnabled(true);
    return true;
}

bool VxLayer::addLayer(VxLayer* layer, bool modal, int zOrder)
{
    if (!layer)
        return true;
    layer->m_parentLayer = this;
    if (modal) {
        // The new layer is not in the list yet, so it keeps its own touches.
        for (_LayerData* data : m_childLayers)
            data->layer->setTouchEnabled(false);
        setTouchEnabled(false);
        // What a modal layer blocks is never drawn over it: it goes above
        // every child already there (HUD, result screens, other popups).
        for (const engine::Node* child : getChildren()) {
            // The check keeps the + 1 from overflowing. With children at 1 and 2, a request for 0
            // becomes 3, while a request for 500 stays 500.
            if (child->getLocalZOrder() < INT_MAX)
                zOrder = std::max(zOrder, child->getLocalZOrder() + 1);
        }
    }
    m_childLayers.push_back(new _LayerData{layer, modal, zOrder});
    addChild(layer, zOrder);
    return true;
}

bool VxLayer::removeLayer(VxLayer* layer)
{
    if (m_childLayers.empty())
        return false;

    // Keep this layer alive while a closing child's cleanup runs callbacks.
    retain();
    for (auto it = m_childLayers.begin(); it != m_childLayers.end();) {
        _LayerData* data = *it;
        if (data->layer != layer) {
            ++it;
            continue;
        }
        // The record and the back pointer go first, so callbacks run by removeChild find the layer
        // already closed.
        it = m_childLayers.erase(it);
        if (data->layer->m_parentLayer == this)
            data->layer->m_parentLayer = nullptr;
        removeChild(data->layer, true);
        delete data;
    }

    // A layer takes touches when the layer directly above it is not modal; the
    // newest one always does.
    if (m_childLayers.empty()) {
        setTouchEnabled(true);
    } else {
        // With a modal A below a non-modal B, B and A both get true and this layer gets false,
        // because A lies directly above it.
        bool enabled = true;
        for (auto it = m_childLayers.rbegin(); it != m_childLayers.rend(); ++it) {
            (*it)->layer->setTouchEnabled(enabled);
            enabled = !(*it)->modal;
        }
        setTouchEnabled(enabled);
    }
    release();
    return true;
}

bool VxLayer::isUpLayerExistAndModal() const
{
    for (const _LayerData* data : m_childLayers) {
        if (data->modal)
            return true;
    }
    return false;
}

void VxLayer::onEnter()
{
    engine::LayerColor::onEnter();
    m_entered = true;
}

void VxLayer::onEnterTransitionDidFinish()
{
    engine::LayerColor::onEnterTransitionDidFinish();
    m_entered = true;
}

void VxLayer::onExitTransitionDidStart()
{
    m_entered = false;
    engine::LayerColor::onExitTransitionDidStart();
}

void VxLayer::onExit()
{
    m_entered = false;
    engine::LayerColor::onExit();
}
