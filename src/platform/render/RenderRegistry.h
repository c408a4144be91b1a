#pragma once
// The drawable components of a scene, registered when they wake up, so the renderer
// does not have to walk the whole scene tree every frame. Destroyed components drop
// out by themselves (their handles read as empty).
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"

namespace engine {

class Camera;
class MeshRenderer;
class TextLabel;
class ShadowCaster;

class RenderRegistry : public SceneSystem {
public:
    explicit RenderRegistry(Scene&) {}
    int phase() const override { return Phase::Late; }
    void step(float) override {}

    void add(Camera& c) { cameras_.emplace_back(c); }
    void add(MeshRenderer& m) { meshes_.emplace_back(m); }
    void add(TextLabel& t) { labels_.emplace_back(t); }
    void add(ShadowCaster& s) { shadows_.emplace_back(s); }

    // Lists in registration order; entries may be empty (destroyed) until compact().
    const std::vector<Ref<Camera>>& cameras() const { return cameras_; }
    const std::vector<Ref<MeshRenderer>>& meshes() const { return meshes_; }
    const std::vector<Ref<TextLabel>>& labels() const { return labels_; }
    const std::vector<Ref<ShadowCaster>>& shadows() const { return shadows_; }
    // Drops the handles of destroyed components.
    void compact();

private:
    std::vector<Ref<Camera>> cameras_;
    std::vector<Ref<MeshRenderer>> meshes_;
    std::vector<Ref<TextLabel>> labels_;
    std::vector<Ref<ShadowCaster>> shadows_;
};

}  // namespace engine
