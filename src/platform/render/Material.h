#pragma once
// Surface looks shared by mesh renderers (one material may colour many objects), and
// the gradient sky material of a scene. Plain values: change them at any time.
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Math.h"

namespace engine {

struct Material {
    std::string name;
    Vec4 color{1, 1, 1, 1};          // rgb and alpha (alpha is used when transparent)
    bool transparent = false;        // alpha blended, drawn after the opaque objects
    Vec3 emission{0, 0, 0};          // added after lighting
    bool unlit = false;              // color as is, no light, no shade
    // When set, the mesh fades from color at its bottom to this colour at its top
    // (in the mesh's own y).
    std::optional<Vec4> gradientTopColor;

    static std::shared_ptr<Material> make(Vec4 color, std::string name = {}) {
        auto m = std::make_shared<Material>();
        m->color = color;
        m->name = std::move(name);
        return m;
    }
    static std::shared_ptr<Material> makeTransparent(Vec4 color, std::string name = {}) {
        auto m = make(color, std::move(name));
        m->transparent = true;
        return m;
    }
};

using MaterialPtr = std::shared_ptr<Material>;

// A gradient sky drawn behind everything: topColor straight up, horizonColor at the
// horizon, bottomColor straight down.
struct SkyMaterial {
    std::string name;
    Vec4 topColor{0.33f, 0.62f, 0.98f, 1};
    Vec4 horizonColor{0.78f, 0.90f, 1.0f, 1};
    Vec4 bottomColor{0.95f, 0.86f, 0.80f, 1};
    // Width of the horizon band (0.05 sharp .. 1 very soft).
    float horizonSoftness = 0.35f;

    static std::shared_ptr<SkyMaterial> make(std::string name, Vec4 top, Vec4 horizon, Vec4 bottom) {
        auto s = std::make_shared<SkyMaterial>();
        s->name = std::move(name);
        s->topColor = top;
        s->horizonColor = horizon;
        s->bottomColor = bottom;
        return s;
    }
};

using SkyMaterialPtr = std::shared_ptr<SkyMaterial>;

}  // namespace engine
