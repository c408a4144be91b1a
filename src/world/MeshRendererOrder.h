#pragma once
// Gives the renderer on its object a fixed sorting order (drawn after lower orders
// among the see-through objects) whenever it is enabled.
#include "platform/engine/Component.h"

class MeshRendererOrder : public engine::Behaviour<MeshRendererOrder> {
public:
    int Order = 0;  // sorting order of the renderer on this object (scene data)

protected:
    void onEnable() override;
};
