#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/engine/Scene.h"
#include "scene/art/Figure.h"
#include "support/SteppedScene.h"

// A scene stepped with fixed frames, its log captured.
class ArtTest : public testsupport::SteppedScene {
protected:
    ArtTest() : SteppedScene(1.0f / 60, 7) {}

    void seconds(float s, float dt = 1.0f / 60) { frames(static_cast<int>(std::lround(s / dt)), dt); }

    // An object with an animator playing `controller`, dressed by `build`.
    template <class Build>
    art::Figure figureWith(std::shared_ptr<const engine::AnimatorController> controller, Build build,
                           const std::string& name = "Actor") {
        engine::GameObject& actor = scene.createObject(name);
        auto& animator = actor.addComponent<engine::Animator>();
        animator.setController(std::move(controller));
        return build(actor);
    }
};

inline bool finite(const engine::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool finite(const engine::Quat& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// The joint rotations of a figure as one list of numbers (for comparing poses).
inline std::vector<float> poseOf(const art::Figure& f) {
    std::vector<float> out;
    for (auto& j : f.joints) {
        const engine::Quat q = j ? j->localRotation() : engine::Quat(1, 0, 0, 0);
        // q and -q are the same turn.
        const float s = q.w < 0 ? -1.0f : 1.0f;
        out.insert(out.end(), {s * q.w, s * q.x, s * q.y, s * q.z});
    }
    const engine::Vec3 p = f.joints[art::Body] ? f.joints[art::Body]->localPosition() : engine::Vec3(0);
    out.insert(out.end(), {p.x, p.y, p.z});
    return out;
}

inline float poseDistance(const std::vector<float>& a, const std::vector<float>& b) {
    float d = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) d += std::fabs(a[i] - b[i]);
    return d;
}
