#pragma once
// Lighting and sky of a scene:  engine::RenderSettings::of(scene).skybox = sky;
// One per scene (a scene system; it does nothing per frame).
#include <memory>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/render/Material.h"

namespace engine {

class Camera;

class RenderSettings : public SceneSystem {
public:
    explicit RenderSettings(Scene&) {}
    int phase() const override { return Phase::Late; }
    void step(float) override {}

    static RenderSettings& of(Scene& scene) { return scene.system<RenderSettings>(); }
    static RenderSettings& current() { return of(Scene::current()); }

    // The sky; without one the camera's background colour fills the screen.
    std::shared_ptr<SkyMaterial> skybox;

    // Hemisphere ambient: ambientColor from above, ambientGroundColor from below.
    Vec3 ambientColor{0.50f, 0.52f, 0.60f};
    Vec3 ambientGroundColor{0.34f, 0.31f, 0.36f};
    // Direction the sunlight travels (world space; normalised when drawn).
    Vec3 sunDirection{-0.35f, -0.85f, 0.45f};
    Vec3 sunColor{1.0f, 0.96f, 0.88f};
    float sunIntensity = 0.58f;
    // Soft bright edge on the silhouettes.
    Vec3 rimColor{1.0f, 1.0f, 1.0f};
    float rimStrength = 0.22f;

    // Distance fog toward the sky's horizon colour (or fogColor without a sky).
    bool fog = false;
    Vec3 fogColor{0.8f, 0.88f, 1.0f};
    float fogStart = 40.0f;
    float fogEnd = 160.0f;

    // Blob shadows of mesh renderers that cast shadows but carry no ShadowCaster.
    float defaultShadowGroundHeight = 0.0f;
    float shadowOpacity = 0.32f;

    // The camera to draw through; when empty (or disabled) the first enabled Camera.
    Ref<Camera> mainCamera;
};

}  // namespace engine
