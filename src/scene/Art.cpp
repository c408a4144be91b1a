#include "scene/Art.h"

#include "scene/art/Icon.h"

#include "platform/engine/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ShadowCaster.h"
#include "scene/art/Figure.h"
#include "scene/art/FigureAnimator.h"
#include "scene/art/Look.h"
#include "scene/art/Props.h"
#include "scene/art/Ring.h"
#include "scene/art/Skies.h"
#include "scene/art/Track.h"

// The scene's visual hooks, dressed by the art module (src/scene/art).
namespace Art {

using engine::GameObject;
using engine::MaterialPtr;

std::vector<engine::SkyMaterialPtr> makeSkies() { return art::makeSkies(); }

void makeLighting(engine::RenderSettings& settings) {
    art::applyRenderLook(settings);
    settings.defaultShadowGroundHeight = 0.0f;
}

void makeBackdrop(GameObject& parent) {
    // The road brings its islands and sea; a few clouds drift high around the tracks.
    for (int i = 0; i < 8; ++i) {
        const float side = (i % 2) ? 1.0f : -1.0f;
        art::makeCloud(parent, {side * (28.0f + 9.0f * static_cast<float>(i % 3)), 26.0f + 4.0f * static_cast<float>(i % 4),
                                40.0f + 60.0f * static_cast<float>(i)},
                       9.0f, static_cast<std::uint32_t>(i + 1));
    }
}

void makeRunnerFigure(GameObject& figure) {
    // The glove is the punch object's (makeFist), so the runner's own hands stay bare.
    art::FigureLook look = art::runnerLook();
    look.bigGlove = false;
    art::makeFigure(figure, look);
}

void makeEnemyFigure(GameObject& figure) { art::makeEnemyFigure(figure); }
void makeGiantFigure(GameObject& figure) { art::makeGiantFigure(figure); }
void makeDancingGiantFigure(GameObject& figure) { art::makeDancingGiantFigure(figure); }

void makeFist(GameObject& punch) {
    // A fist-sized glove at power 0: the power scales it up to ten times.
    art::makeGlove(punch, 0.55f);
    // The runner's figure carries the punch at its right wrist, so the glove swings with
    // the punches while the game scales it with the power.
    if (GameObject* runner = punch.parent())
        if (auto* pose = runner->getComponentInChildren<art::FigureAnimator>()) pose->glove = punch;
}

void makeRoad(GameObject& road, const engine::Path& path, float halfWidth) { art::makeRoad(road, path, halfWidth); }

void makeProp(GameObject& prop, const std::string& kind) { art::makeProp(prop, kind); }
std::vector<std::uint32_t> makeWindowIcon(int size) { return art::makeWindowIcon(size); }

void makeRing(GameObject& ring) { art::makeRing(ring); }

void makeGlassPane(GameObject& pane) { art::makeGlassPane(pane); }

std::vector<MaterialPtr> makeGlassMaterials(int count) { return art::makeGlassMaterials(count); }

void makePunchParticles(engine::ParticleSystem& effect) {
    effect.burstCount = 24;
    effect.startLifetime = 0.6f;
    effect.startSpeed = 6.0f;
    effect.startSize = 0.35f;
    effect.startColor = {1.0f, 0.92f, 0.35f, 1};
    effect.endColor = {1.0f, 0.45f, 0.1f, 0};
    effect.gravityModifier = 0.4f;
    effect.additive = true;
}

void makeWindParticles(engine::ParticleSystem& effect) {
    effect.burstCount = 0;
    effect.rateOverTime = 60.0f;
    effect.looping = true;
    effect.startLifetime = 0.6f;
    effect.startSpeed = 14.0f;
    effect.startSize = 0.18f;
    effect.endSize = 0.6f;
    effect.startColor = {1, 1, 1, 0.7f};
    effect.endColor = {0.8f, 0.9f, 1.0f, 0};
    effect.shape = engine::ParticleSystem::Shape::Cone;
    effect.coneAngle = 12.0f;
    effect.shapeRadius = 2.0f;
    effect.worldSpace = false;
}

void makeGoldParticles(engine::ParticleSystem& effect) {
    effect.burstCount = 18;
    effect.startLifetime = 0.8f;
    effect.startSpeed = 5.0f;
    effect.startSize = 0.3f;
    effect.startColor = {1.0f, 0.84f, 0.2f, 1};
    effect.endColor = {1.0f, 0.7f, 0.1f, 0};
    effect.gravityModifier = 1.5f;
}

}  // namespace Art
