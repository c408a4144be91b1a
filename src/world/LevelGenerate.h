#pragma once
// On the root of every episode, next to its path: when the level instance comes alive
// it places the end ring behind the path's last point.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

class LevelGenerate : public engine::Behaviour<LevelGenerate> {
public:
    engine::Ref<engine::GameObject> largeRing;   // the end ring template
    engine::Ref<engine::GameObject> ringParent;  // parent of the end ring clone
    engine::Ref<engine::GameObject> ring;        // the end ring clone, set before the first frame

    // Clones the end ring and sets it at (0, -2.4, z + 6), z being the world z of the
    // path's last control point.
    void InstantiateEpisode();

protected:
    void start() override;
};
