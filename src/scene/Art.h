#pragma once
// The look of the game, made of the renderer's primitives. Each function dresses an
// object that the scene has already wired: it adds meshes (as children after the
// object's wired children, so fixed child positions stay as they are), materials,
// particle looks and skies. Replacing a body here never changes what the game does.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/path/Path.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"

namespace Art {

// The skies the levels choose from: bright gradients of clearly different colours.
std::vector<engine::SkyMaterialPtr> makeSkies();
// Sun, ambient light, fog and shadows of the scene.
void makeLighting(engine::RenderSettings& settings);
// Far scenery around the tracks (a sea far below the road).
void makeBackdrop(engine::GameObject& parent);

// Figures stand on their object's origin, look along its +z and bring their own blob
// shadow.
void makeRunnerFigure(engine::GameObject& figure);
void makeEnemyFigure(engine::GameObject& figure);
void makeGiantFigure(engine::GameObject& figure);
void makeDancingGiantFigure(engine::GameObject& figure);
// The fist on the punch object (whose scale shows the punch power: keep it small at 1).
void makeFist(engine::GameObject& punch);

// The road along a path, from its start to a little beyond its end.
void makeRoad(engine::GameObject& road, const engine::Path& path, float halfWidth);
// Scenery beside the road: "tree", "rock", "lamp", "flag", "dancer" or "arch".
void makeProp(engine::GameObject& prop, const std::string& kind);

// The arena of the end ring; its floor's top is at local y 2.4.
void makeRing(engine::GameObject& ring);
// A glass pane: the pane's own MeshRenderer (which the pane column colours) and its rim.
void makeGlassPane(engine::GameObject& pane);
// The tinted glass of the pane column, from the top pane down.
std::vector<engine::MaterialPtr> makeGlassMaterials(int count);

// The window icon: size x size pixels, 0xAARRGGBB, rows from the top.
std::vector<std::uint32_t> makeWindowIcon(int size);

void makePunchParticles(engine::ParticleSystem& effect);
void makeWindParticles(engine::ParticleSystem& effect);
void makeGoldParticles(engine::ParticleSystem& effect);

}  // namespace Art
