/*
 * Tunes particle systems handed in by the caller, by writing their fields; nothing is created or
 * kept here. Fields a function does not write keep the values the component came with, so a reused
 * effect can carry over earlier settings.
 */
#include "scene/art/Particles.h"

namespace art {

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
    // At 60 a second, each living 0.6 seconds, about 36 streaks are alive at once.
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

}  // namespace art
