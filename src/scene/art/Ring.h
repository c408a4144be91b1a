#pragma once
// The end ring: a round boxing-ring arena at the end of the track, and the tinted glass
// panes of the column below it.
//
// makeRing builds the arena under the given object (the end ring's root): a round
// platform whose floor is kRingFloorHeight above the root's origin (the root sits that
// much below the road, so the floor is level with the road), eight corner posts, ropes
// between them with an opening toward -z where the runner comes in, a rim ring and a
// skirt of lights.
//
// makeGlassPane builds one pane on the pane's own object: the mesh renderer on that
// object is the slab (the game gives it one of the pane materials), its FIRST child is
// the label (the game writes "1X" .. "10X"), then the frame edges. The slab is the
// object's scale (a pane still at scale 1 is given `width` x `thickness` x `width`),
// centred on the object; the label lies on the top face, readable from above with the
// text's top toward +z. Every part carries a Shatter, so the pane breaks whole.
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"

namespace art {

inline constexpr float kRingFloorHeight = 2.4f;
inline constexpr float kRingRadius = 7.0f;
inline constexpr float kGlassPaneWidth = 13.0f;
inline constexpr float kGlassPaneThickness = 1.0f;
inline constexpr int kGlassPaneCount = 19;

struct Ring {
    engine::Ref<engine::GameObject> root;   // the arena's group (child of the parent)
    engine::Ref<engine::GameObject> floor;  // the platform
    float floorHeight = kRingFloorHeight;   // local height of the floor's top
    float radius = kRingRadius;
};
Ring makeRing(engine::GameObject& parent, float radius = kRingRadius);

struct GlassPane {
    engine::Ref<engine::MeshRenderer> slab;  // on the pane object itself
    engine::Ref<engine::TextLabel> label;    // on its first child
};
// Builds on `pane`. Without children yet it makes the label its first child; with
// children the first child is taken to be the scene's label and left as it is.
GlassPane makeGlassPane(engine::GameObject& pane, float width = kGlassPaneWidth,
                        float thickness = kGlassPaneThickness);

// The pane tints, top to bottom through the rainbow: red, orange, yellow, green, cyan,
// blue, violet; 19 unless asked for another count (none for a count below 1, at most
// 1000). Translucent, with a little glow.
std::vector<engine::MaterialPtr> makeGlassMaterials(int count = kGlassPaneCount);

}  // namespace art
