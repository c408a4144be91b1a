#pragma once
// Scenery and pick-ups: world coins, trees, rocks, clouds, banners and small floating
// islands. Each builder makes one child of the parent at a position in the parent's
// space and returns it; sizes are in world units at scale 1.
#include <cstdint>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace art {

// A spinning gold coin standing up (face toward +z), about 0.9 across.
engine::GameObject& makeCoin3D(engine::GameObject& parent, engine::Vec3 position = engine::Vec3(0));

// A low-poly tree about `height` tall. Variant 0 round, 1 pine, 2 blossom (pink),
// 3 tall round; other numbers wrap.
engine::GameObject& makeTree(engine::GameObject& parent, engine::Vec3 position, float height = 3.0f, int variant = 0);
// A lumpy rock about `size` across.
engine::GameObject& makeRock(engine::GameObject& parent, engine::Vec3 position, float size = 1.2f,
                             std::uint32_t seed = 1);
// A soft white cloud of puffs, about `size` long, drifting gently.
engine::GameObject& makeCloud(engine::GameObject& parent, engine::Vec3 position, float size = 8.0f,
                              std::uint32_t seed = 1);
// Far scenery around the tracks: a few clouds drifting high on both sides (the road
// brings its own islands and sea).
void makeBackdrop(engine::GameObject& parent);
// Two poles and a cloth across them with a word on it, facing -z (toward a runner
// coming along +z); `width` between the poles, cloth bottom at `clearance`.
engine::GameObject& makeBanner(engine::GameObject& parent, engine::Vec3 position, float width,
                               const std::string& text, engine::Vec4 color, float clearance = 3.2f);
// A floating grassy island with a sandy rim, trees and rocks on it, about `radius`.
engine::GameObject& makeIsland(engine::GameObject& parent, engine::Vec3 position, float radius = 4.0f,
                               std::uint32_t seed = 1);

// A street lamp with a glowing bulb, about 4.4 tall.
engine::GameObject& makeLamp(engine::GameObject& parent, engine::Vec3 position);
// A pole with a waving pennant, about 4 tall.
engine::GameObject& makeFlag(engine::GameObject& parent, engine::Vec3 position, engine::Vec4 color);
// A round-topped arch over the road, `halfWidth` from its centre to each pillar.
engine::GameObject& makeArch(engine::GameObject& parent, engine::Vec3 position, float halfWidth = 4.0f);
// A cheering spectator: a figure in bright colours that dances when its animator plays a
// dance state (and idles otherwise).
engine::GameObject& makeDancer(engine::GameObject& parent, engine::Vec3 position, std::uint32_t seed = 1);

// Dresses a prop object by kind, at the object's own origin: "tree", "rock", "lamp",
// "flag", "dancer", "arch", "cloud", "island", "coin". An unknown kind logs one warning
// and adds nothing.
void makeProp(engine::GameObject& prop, const std::string& kind);

}  // namespace art
