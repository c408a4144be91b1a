#pragma once
// Per-scene audio step (after the late updates): pushes changed source volumes to
// the device. Sources register themselves when they awake.
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"

namespace engine {

class AudioSource;

class AudioSystem : public SceneSystem {
public:
    explicit AudioSystem(Scene& scene) : scene_(scene) {}
    int phase() const override { return Phase::Late; }
    void step(float deltaTime) override;

    void add(AudioSource& source);
    // Live registered sources.
    std::size_t sourceCount() const;

private:
    Scene& scene_;
    std::vector<Ref<AudioSource>> sources_;
};

}  // namespace engine
