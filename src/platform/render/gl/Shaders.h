#pragma once
// The renderer's shaders. Lighting, fog and the gradient are worked out per vertex, so
// the fragment shaders stay tiny (the software rasterizer shades every pixel on the CPU).
namespace engine::gl::shaders {

// Mesh vertices come placed in the world (MeshBatch): position, unit normal, the
// instance's colour at that height, and its emission (w: 0 lit, 1 unlit, 2 the sky).
inline const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aEmission;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uToSun;
uniform vec3 uSun;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec3 uRim;
uniform vec3 uFog;
uniform vec3 uFogColor;
out vec4 vColor;
void main() {
    gl_Position = uViewProj * vec4(aPos, 1.0);
    vec3 c = aColor.rgb;
    vec3 toCam = uCamPos - aPos;
    float dist = length(toCam);
    if (aEmission.w < 0.5) {
        vec3 n = aNormal;
        float diffuse = clamp(dot(n, uToSun) * 0.7 + 0.3, 0.0, 1.0);
        vec3 ambient = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
        float rim = 1.0 - clamp(dot(n, toCam / max(dist, 1e-4)), 0.0, 1.0);
        c = c * (ambient + uSun * diffuse) + uRim * (rim * rim * rim);
    }
    c += aEmission.rgb;
    // The sky is never fogged.
    float f = clamp((dist - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z * step(aEmission.w, 1.5);
    vColor = vec4(mix(c, uFogColor, f), aColor.a);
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
