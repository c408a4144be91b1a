#pragma once
// The renderer's shaders. Lighting, fog and the gradient are worked out per vertex (the
// meshes' on the CPU as they are placed), so the fragment shaders stay tiny (the
// software rasterizer shades every pixel on the CPU).
namespace engine::gl::shaders {

// Mesh vertices come placed in the world, lit and fogged (MeshBatch): position and
// colour.
inline const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    gl_Position = uViewProj * vec4(aPos, 1.0);
    vColor = aColor;
}
)";

// Premultiplied output: opaque meshes (alpha 1) are unchanged, blended ones use the same
// blend as everything else.
inline const char* kColorFragment = R"(#version 330 core
in vec4 vColor;
layout(location = 0) out vec4 oColor;
void main() { oColor = vec4(vColor.rgb * vColor.a, vColor.a); }
)";

inline const char* kFlatVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in vec4 aParams;
uniform mat4 uMatrix;
uniform float uOnTop;
out vec2 vUV;
out vec4 vColor;
out vec4 vOutline;
out vec4 vParams;
void main() {
    vUV = aUV;
    vColor = aColor;
    vOutline = aOutline;
    vParams = aParams;
    gl_Position = uMatrix * vec4(aPos, 1.0);
    // On top: on the near plane, in front of everything drawn so far.
    if (uOnTop > 0.5) gl_Position.z = -gl_Position.w;
}
)";

// Flat quads come in two looks, each with its own shader so that a pixel samples only
// the atlas it needs: sprites (mode 0, atlas stored premultiplied; additive 1 adds the
// colour to the picture, for glowing particles) and distance-field text (mode 1, fill
// and outline). Output is premultiplied.
inline const char* kSpriteFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
in vec4 vOutline;
in vec4 vParams;
uniform sampler2D uSprites;
layout(location = 0) out vec4 oColor;
void main() {
    vec4 t = texture(uSprites, vUV);  // premultiplied
    vec4 sprite = t * vec4(vColor.rgb * vColor.a, vColor.a);
    sprite.a *= 1.0 - vParams.w;
    oColor = sprite;
}
)";

inline const char* kTextFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
in vec4 vOutline;
in vec4 vParams;
uniform sampler2D uGlyphs;
layout(location = 0) out vec4 oColor;
void main() {
    float d = texture(uGlyphs, vUV).r;
    float w = max(fwidth(d) * 0.7, vParams.y);
    float fill = smoothstep(0.5 - w, 0.5 + w, d) * vColor.a;
    float edge = smoothstep(vParams.x - w, vParams.x + w, d) * vOutline.a;
    oColor = vec4(vColor.rgb * fill + vOutline.rgb * edge * (1.0 - fill), fill + edge * (1.0 - fill));
}
)";

}  // namespace engine::gl::shaders
