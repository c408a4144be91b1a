#pragma once
// The drawable components of a scene, registered when they wake up, so the renderer
// does not have to walk the whole scene tree every frame. Destroyed components drop
// out by themselves (their handles read as empty), and their handles are dropped at the
// end of a frame once the lists have grown to twice what was alive at the last clean-up,
// with or without a renderer, so rebuilding levels never piles them up.
#include <cstdint>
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
    void step(float) override {
        if (added_ > kSlack && added_ > kept_) compact();
    }

    void add(Camera& c) { cameras_.emplace_back(c); ++added_; }
    void add(MeshRenderer& m) {
        meshes_.emplace_back(m);
        meshKeys_.push_back(meshKeyPool_.take());
        ++added_;
    }
    void add(TextLabel& t) { labels_.emplace_back(t); ++added_; }
    void add(ShadowCaster& s) {
        shadows_.emplace_back(s);
        shadowKeys_.push_back(shadowKeyPool_.take());
        ++added_;
    }
    // Handles held now, empty ones included.
    std::size_t size() const { return cameras_.size() + meshes_.size() + labels_.size() + shadows_.size(); }

    // Lists in registration order; entries may be empty (destroyed) until compact().
    const std::vector<Ref<Camera>>& cameras() const { return cameras_; }
    const std::vector<Ref<MeshRenderer>>& meshes() const { return meshes_; }
    const std::vector<Ref<TextLabel>>& labels() const { return labels_; }
    const std::vector<Ref<ShadowCaster>>& shadows() const { return shadows_; }
    // A small number for each entry of meshes() (and of shadows()) that stays the
    // drawable's while it lives, whatever compact() drops around it; the numbers of
    // dropped ones are given out again. Every one is below the count.
    const std::vector<std::uint32_t>& meshKeys() const { return meshKeys_; }
    const std::vector<std::uint32_t>& shadowKeys() const { return shadowKeys_; }
    std::uint32_t meshKeyCount() const { return meshKeyPool_.count; }
    std::uint32_t shadowKeyCount() const { return shadowKeyPool_.count; }
    // Drops the handles of destroyed components.
    void compact();

private:
    struct KeyPool {
        std::vector<std::uint32_t> free;
        std::uint32_t count = 0;
        std::uint32_t take() {
            if (free.empty()) return count++;
            const std::uint32_t key = free.back();
            free.pop_back();
            return key;
        }
    };

    std::vector<Ref<Camera>> cameras_;
    std::vector<Ref<MeshRenderer>> meshes_;
    std::vector<Ref<TextLabel>> labels_;
    std::vector<Ref<ShadowCaster>> shadows_;
    std::vector<std::uint32_t> meshKeys_, shadowKeys_;  // beside meshes_ and shadows_
    KeyPool meshKeyPool_, shadowKeyPool_;
    static constexpr std::size_t kSlack = 256;
    std::size_t added_ = 0;  // registrations since the last compact()
    std::size_t kept_ = 0;   // handles left by the last compact()
};

}  // namespace engine
