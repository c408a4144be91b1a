#pragma once
// The gradient skies the levels cycle through: bright, soft and clearly different from
// one another (day blue, candy pink, sunset, mint, lavender dusk, golden morning, ...).
#include <vector>

#include "platform/render/Material.h"

namespace art {

std::vector<engine::SkyMaterialPtr> makeSkies();

}  // namespace art
