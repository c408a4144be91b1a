#pragma once
// The looks of the scene's particle effects: each sets up an effect the scene has put
// on its object.
#include "platform/render/ParticleSystem.h"

namespace art {

// A burst of hot sparks where a punch lands.
void makePunchParticles(engine::ParticleSystem& effect);
// The streaks of wind around the runner, in its own space.
void makeWindParticles(engine::ParticleSystem& effect);
// A shower of gold coins falling.
void makeGoldParticles(engine::ParticleSystem& effect);

}  // namespace art
