#pragma once
// The renderer's shaders. Lighting, fog and the gradient are worked out per vertex (on
// the placed path on the CPU as the meshes are placed, on the instanced path in the
// vertex shader), so the fragment shaders stay tiny (the software rasterizer shades
// every pixel on the CPU).
#include <string>

namespace engine::gl::shaders {

// Every shader is written once for both GLSL 3.30 core and GLSL ES 3.00 (WebGL2): a
// body without its version line, which this puts in front.
enum class Glsl { Core330, Es300 };
inline std::string versioned(const char* body, Glsl glsl) {
    return std::string(glsl == Glsl::Core330 ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\n") +
           body;
}

// Instanced meshes: the mesh's own vertices (static buffers) and, per instance, the
// slot of its record in two textures that keep the records from frame to frame (256
// records a row, three texels each): the three rows of its placement (uPlacements), and
// its colour at the bottom and the top of the mesh and its emission (w: 0 lit, 1 unlit,
// 2 the sky; uColors, half floats). The colour is worked out as the placed path's
// shadeVertex does (gradient over uGradient: lowest height, 1 / span; lighting; fog).
inline const char* kInstancedMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aShade;
layout(location = 3) in uint iSlot;
uniform highp sampler2D uPlacements;
uniform highp sampler2D uColors;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uToSun;
uniform vec3 uSun;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uRim;
uniform vec3 uFog;
uniform vec3 uFogColor;
uniform vec2 uGradient;
out vec4 vColor;
void main() {
    ivec2 at = ivec2(int(iSlot % 256u) * 3, int(iSlot / 256u));
    vec4 iRow0 = texelFetch(uPlacements, at, 0);
    vec4 iRow1 = texelFetch(uPlacements, at + ivec2(1, 0), 0);
    vec4 iRow2 = texelFetch(uPlacements, at + ivec2(2, 0), 0);
    vec4 iColor = texelFetch(uColors, at, 0);
    vec4 iTop = texelFetch(uColors, at + ivec2(1, 0), 0);
    vec4 iEmission = texelFetch(uColors, at + ivec2(2, 0), 0);
    vec4 p = vec4(aPos, 1.0);
    vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
    // Normals through the inverse transpose: each column over its squared length.
    vec3 c0 = vec3(iRow0.x, iRow1.x, iRow2.x);
    vec3 c1 = vec3(iRow0.y, iRow1.y, iRow2.y);
    vec3 c2 = vec3(iRow0.z, iRow1.z, iRow2.z);
    vec3 s2 = max(vec3(dot(c0, c0), dot(c1, c1), dot(c2, c2)), vec3(1e-8));
    vec3 n = c0 * (aNormal.x / s2.x) + c1 * (aNormal.y / s2.y) + c2 * (aNormal.z / s2.z);
    float len2 = dot(n, n);
    vec3 normal = len2 > 0.0 ? n * inversesqrt(len2) : vec3(0.0, 1.0, 0.0);
    float g = clamp((aPos.y - uGradient.x) * uGradient.y, 0.0, 1.0);
    vec4 color = iColor + (iTop - iColor) * g;
    color.a *= aShade;
    vec3 c = color.rgb;
    vec3 toCam = uCamPos - world;
    float dist = length(toCam);
    if (iEmission.w < 0.5) {
        float diffuse = clamp(dot(normal, uToSun) * 0.7 + 0.3, 0.0, 1.0);
        vec3 ambient = mix(uAmbientGround, uAmbientSky, normal.y * 0.5 + 0.5);
        float rim = 1.0 - clamp(dot(normal, toCam / max(dist, 1e-4)), 0.0, 1.0);
        c = c * (ambient + uSun * diffuse) + uRim * (rim * rim * rim);
    }
    c += iEmission.rgb;
    // The sky is never fogged.
    float fog = iEmission.w > 1.5 ? 0.0 : clamp((dist - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z;
    vColor = vec4(mix(c, uFogColor, fog), color.a);
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Premultiplied output, as kColorFragment, for both GLSL versions.
inline const char* kInstancedColorFragment = R"(
in vec4 vColor;
layout(location = 0) out vec4 oColor;
void main() { oColor = vec4(vColor.rgb * vColor.a, vColor.a); }
)";

// Mesh vertices come placed in the world, lit and fogged (MeshBatch): position and
// colour.
inline const char* kMeshVertex = R"(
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
inline const char* kColorFragment = R"(
in vec4 vColor;
layout(location = 0) out vec4 oColor;
void main() { oColor = vec4(vColor.rgb * vColor.a, vColor.a); }
)";

inline const char* kFlatVertex = R"(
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
inline const char* kSpriteFragment = R"(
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

inline const char* kTextFragment = R"(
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

// Both looks in one shader, chosen per quad by its mode (the instanced path, for
// graphics hardware, where the choice costs next to nothing and saves a draw call at
// every change of look). Both atlases are read for every pixel, so that the
// derivatives stay defined on the edges between quads of the two looks; the colours are
// the ones of kSpriteFragment and kTextFragment.
inline const char* kFlatFragment = R"(
in vec2 vUV;
in vec4 vColor;
in vec4 vOutline;
in vec4 vParams;
uniform sampler2D uSprites;
uniform sampler2D uGlyphs;
layout(location = 0) out vec4 oColor;
void main() {
    vec4 t = texture(uSprites, vUV);  // premultiplied
    float d = texture(uGlyphs, vUV).r;
    float w = max(fwidth(d) * 0.7, vParams.y);
    vec4 sprite = t * vec4(vColor.rgb * vColor.a, vColor.a);
    sprite.a *= 1.0 - vParams.w;
    float fill = smoothstep(0.5 - w, 0.5 + w, d) * vColor.a;
    float edge = smoothstep(vParams.x - w, vParams.x + w, d) * vOutline.a;
    vec4 text = vec4(vColor.rgb * fill + vOutline.rgb * edge * (1.0 - fill), fill + edge * (1.0 - fill));
    oColor = vParams.z > 0.5 ? text : sprite;
}
)";

}  // namespace engine::gl::shaders
