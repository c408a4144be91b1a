/*
 * Copies Order on enabling; a later change waits for the next enabling.
 */
#include "world/MeshRendererOrder.h"

#include "platform/engine/GameObject.h"
#include "platform/render/MeshRenderer.h"

void MeshRendererOrder::onEnable() {
    if (auto* renderer = gameObject().getComponent<engine::MeshRenderer>()) renderer->sortingOrder = Order;
}
