#pragma once
// The road of a track and the world around it. makeRoad lays a raised road along a path:
// slabs following the curve in short segments, striped in two colours, with kerbs on
// both edges; below it a wide water plane; beside it floating islands with trees and
// rocks, and clouds overhead. The road's top is at the height of the path, so a figure
// standing on the path stands on the road.
#include <cstdint>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/path/Path.h"

namespace art {

struct RoadStyle {
    engine::Vec4 stripeA{0.93f, 0.93f, 0.98f, 1};  // the two alternating road colours
    engine::Vec4 stripeB{0.98f, 0.72f, 0.80f, 1};
    engine::Vec4 kerbA{1.0f, 0.25f, 0.42f, 1};     // the two alternating kerb colours
    engine::Vec4 kerbB{1.0f, 1.0f, 1.0f, 1};
    engine::Vec4 side{0.55f, 0.45f, 0.95f, 1};     // the road's flanks
    engine::Vec4 waterColor{0.25f, 0.80f, 0.92f, 1};
    float segmentLength = 3.0f;   // world units per stripe
    float thickness = 1.4f;       // depth of the road slab
    float kerbWidth = 0.4f;
    float kerbHeight = 0.22f;
    // The sea lies far below the lowest road point, under the column of glass panes
    // (some 190 units deep below the end ring), so the track floats high above it.
    float waterDepth = 240.0f;
    float extendEnd = 3.0f;       // the road goes on this far past the path's end (into the ring)
    float extendStart = 16.0f;    // and starts this far behind the path's start (under the camera)
    bool water = true;
    bool scenery = true;
    std::uint32_t seed = 7;       // placement of the scenery
};

struct Road {
    engine::Ref<engine::GameObject> root;     // "Road", child of the parent
    engine::Ref<engine::GameObject> surface;  // the slabs and kerbs
    engine::Ref<engine::GameObject> water;
    engine::Ref<engine::GameObject> scenery;
    int segments = 0;
};

// Lays the road along `path` (any space; the road is placed in world space under
// `parent`). A path without length makes an empty road and one warning; a bad
// half width is clamped (one warning).
Road makeRoad(engine::GameObject& parent, const engine::Path& path, float halfWidth, const RoadStyle& style = {});

}  // namespace art
