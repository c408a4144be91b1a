#pragma once
// Small helpers shared by the art builders: colours, materials and one-call mesh parts.
// Everything the game shows is made of the engine's primitive meshes; these keep the
// builders short and the colours in one place.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitive.h"

namespace engine {
class RenderSettings;
}

namespace art {

using engine::Vec3;
using engine::Vec4;

// A colour from 0xRRGGBB (alpha 1).
constexpr Vec4 rgb(std::uint32_t hex, float alpha = 1.0f) {
    return Vec4(static_cast<float>((hex >> 16) & 0xff) / 255.0f, static_cast<float>((hex >> 8) & 0xff) / 255.0f,
                static_cast<float>(hex & 0xff) / 255.0f, alpha);
}

// Hue in turns (0..1), saturation and value in 0..1.
Vec4 hsv(float hue, float saturation, float value, float alpha = 1.0f);

// A lit, opaque material.
engine::MaterialPtr solid(Vec4 color, const std::string& name = {});
// A lit, opaque material that fades to another colour toward the top of its mesh.
engine::MaterialPtr gradient(Vec4 bottom, Vec4 top, const std::string& name = {});
// A see-through material with a little glow of its own colour.
engine::MaterialPtr glassy(Vec4 color, float glow, const std::string& name = {});
// A flat colour without light or shade (eyes, highlights).
engine::MaterialPtr flat(Vec4 color, const std::string& name = {});

// A child object carrying one primitive mesh: position and Euler angles (degrees) in
// the parent's space, scale in the mesh's own axes.
engine::GameObject& part(engine::GameObject& parent, std::string_view name, engine::PrimitiveMesh mesh,
                         const engine::MaterialPtr& material, Vec3 position, Vec3 scale, Vec3 euler = Vec3(0));
// An empty child object (a joint, a group) at a position in the parent's space.
engine::GameObject& node(engine::GameObject& parent, std::string_view name, Vec3 position = Vec3(0),
                         Vec3 euler = Vec3(0));

// Light, shade and fog that suit the bright, soft look of the art. Leaves the sky and
// the camera alone.
void applyRenderLook(engine::RenderSettings& settings);
// The scene's light: that look, with the blob shadows on the ground at height 0.
void makeLighting(engine::RenderSettings& settings);

}  // namespace art
