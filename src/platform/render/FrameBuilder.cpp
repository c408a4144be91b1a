/*
 * Turns a scene into one frame's draw list: mesh instances, flat quads and an ordered run of
 * commands that point into both by first index and count. build() drives it. The camera stage sets
 * the matrices and frustum that later stages cull and sort with, collectors fill small sortable
 * items beside separate instance arrays, and the sort stages write those out as commands.
 * Transparent items first become commands with screen rectangles, which groupTransparent()
 * reorders to save shader switches. The member lists are scratch storage reused from frame to
 * frame, so the stages must run in build()'s order.
 */
#include "platform/render/FrameBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShadowCaster.h"
#include "platform/render/Shatter.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/UILayout.h"

namespace engine {

namespace {

// A renderer without a material gets an opaque light grey and so still shows.
Vec4 materialColor(const Material* m) { return m ? m->color : Vec4(0.82f, 0.82f, 0.85f, 1); }

bool finiteMatrix(const Mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

// Meshes smaller than this on screen (pixels across their bounding sphere's radius)
// take the coarser level of detail, and the coarsest below kFarDetailPixels.
constexpr float kDetailPixels = 28.0f;
constexpr float kFarDetailPixels = 10.0f;

}  // namespace

// --- meshes -----------------------------------------------------------------------------

MeshRanges buildMeshRanges(std::vector<MeshVertex>* vertices, std::vector<std::uint32_t>* indices) {
    // Slots run kind by kind, each with its details in order, so slot = kind * kMeshDetailCount +
    // detail; detailSlot() and the stages below rely on this. Either output may be null, and the
    // ranges still come out the same.
    MeshRanges ranges{};
    int firstIndex = 0;
    std::uint32_t base = 0;
    for (int slot = 0; slot < kMeshSlots; ++slot) {
        MeshData m = buildMesh(slot / kMeshDetailCount, slot % kMeshDetailCount);
        MeshRange& r = ranges[slot];
        r.firstIndex = firstIndex;
        r.indexCount = static_cast<int>(m.indices.size());
        r.firstVertex = static_cast<int>(base);
        r.vertexCount = static_cast<int>(m.vertices.size());
        Vec3 lo(1e9f), hi(-1e9f);
        for (const MeshVertex& v : m.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        r.lo = lo;
        r.hi = hi;
        r.minY = lo.y;
        r.maxY = hi.y;
        r.centre = (lo + hi) * 0.5f;
        // Half the diagonal of the bounding box: a unit cube gives about 0.866. The small addition
        // keeps the radius above zero even for a mesh that is a single point.
        r.radius = glm::length(hi - lo) * 0.5f + 1e-3f;
        firstIndex += r.indexCount;
        if (vertices) vertices->insert(vertices->end(), m.vertices.begin(), m.vertices.end());
        // Indices are shifted by the vertices of the slots before, so they address the joint
        // vertex list directly. A draw that also added firstVertex would count the shift twice.
        if (indices)
            for (std::uint32_t i : m.indices) indices->push_back(base + i);
        base += static_cast<std::uint32_t>(m.vertices.size());
    }
    return ranges;
}

// --- screen rectangles and transparent groups ---------------------------------------------

void NdcRect::add(const Vec4& clip) {
    // A point at or behind the camera's plane has no usable projection, so the rectangle becomes
    // the whole plane and the item is taken to overlap everything. Later points cannot shrink it,
    // as min and max keep the infinities. The negated comparison also catches a NaN w.
    if (!(clip.w > 1e-5f) || !std::isfinite(clip.x + clip.y)) {
        x0 = y0 = -std::numeric_limits<float>::infinity();
        x1 = y1 = std::numeric_limits<float>::infinity();
        return;
    }
    float x = clip.x / clip.w, y = clip.y / clip.w;
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
}

void NdcRect::add(const NdcRect& r) {
    x0 = std::min(x0, r.x0);
    y0 = std::min(y0, r.y0);
    x1 = std::max(x1, r.x1);
    y1 = std::max(y1, r.y1);
}

// Commands arrive in drawing order. Each looks back from the newest group for one of its own kind,
// and may pass a group of the other kind only if their rectangles do not overlap. With quads A on
// the left, mesh B on the right and quads C on the left, C passes B and joins A, giving two groups
// instead of three. If C touched B, it would start a third group.
void groupTransparent(std::vector<TransparentCmd>& cmds, float marginX, float marginY,
                      std::vector<TransparentGroup>& groups, std::vector<DrawCmd>& out) {
    groups.clear();
    for (int i = 0; i < static_cast<int>(cmds.size()); ++i) {
        TransparentCmd& c = cmds[i];
        // Each group is a chain of indices through the commands themselves, from first to last by
        // next, so joining a group allocates nothing.
        c.next = -1;
        const bool isFlat = c.cmd.kind == CmdKind::WorldQuads;
        int target = -1;
        for (int g = static_cast<int>(groups.size()) - 1; g >= 0; --g) {
            // Kind is tested before overlap because joining the group at hand is fine even when
            // the two overlap: the command goes to the end of the chain and still draws after the
            // earlier members.
            if (groups[g].flat == isFlat) {
                target = g;
                break;
            }
            if (groups[g].rect.overlaps(c.rect, marginX, marginY)) break;
        }
        if (target < 0) {
            groups.push_back({isFlat, c.rect, i, i});
            continue;
        }
        TransparentGroup& group = groups[target];
        // The group's rectangle grows to cover the newcomer, so later commands are tested against
        // everything in the group. The union may include empty screen between members, which can
        // cost a merge but not the drawing order.
        group.rect.add(c.rect);
        cmds[group.last].next = i;
        group.last = i;
    }
    for (const TransparentGroup& group : groups)
        for (int i = group.first; i >= 0; i = cmds[i].next) out.push_back(cmds[i].cmd);
}

// --- the frame ----------------------------------------------------------------------------

FrameBuilder::FrameBuilder(const MeshRanges& meshes, FontAtlas& font, SpriteAtlas& sprites)
    : meshes_(meshes), font_(font), sprites_(sprites) {
    // Room for a busy frame up front, so the lists rarely grow while the game runs.
    opaque_.reserve(1024);
    opaqueInstances_.reserve(1024);
    transparent_.reserve(256);
    transparentInstances_.reserve(256);
    shadowInstances_.reserve(128);
    labels_.reserve(64);
    particleSystems_.reserve(16);
    transparentCmds_.reserve(128);
    transparentGroups_.reserve(64);
}

// Sphere against the six planes. They are normalised, so the sum is a distance in world units, and
// a sphere is rejected only when it lies wholly outside one plane. Near the frustum's corners some
// unseen spheres pass. A NaN centre fails the comparison and counts as visible, so callers that
// need finite values test for them separately.
bool FrameBuilder::visible(const Vec3& c, float r) const {
    for (const Vec4& p : frustum_)
        if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
}

// A soft disc on the ground straight below `at`, when it is on screen and not faded out.
void FrameBuilder::addBlobShadow(Vec3 at, float groundHeight, float radius, float alpha, std::uint32_t key) {
    if (alpha <= 0.003f || !(radius > 0) || !visible({at.x, groundHeight, at.z}, radius)) return;
    MeshInstance s;
    // The disc is lifted 0.03 above the ground, since two surfaces at the same height would
    // flicker against each other in the depth test.
    s.model = glm::scale(glm::translate(Mat4(1), {at.x, groundHeight + 0.03f, at.z}), {radius, 1, radius});
    s.color = s.top = {0.04f, 0.05f, 0.14f, alpha};
    s.emission = {0, 0, 0, 1};
    s.key = key;
    shadowInstances_.push_back(s);
}

// Screen bounds of a run of quads, four vertices each. One vertex behind the camera is enough to
// make the result cover the whole screen.
NdcRect FrameBuilder::flatRect(const DrawList& out, int firstQuad, int quads) const {
    NdcRect rect;
    const auto begin = static_cast<std::size_t>(firstQuad) * 4, end = begin + static_cast<std::size_t>(quads) * 4;
    for (std::size_t i = begin; i < end; ++i) rect.add(viewProj_ * Vec4(out.flat[i].position, 1.0f));
    return rect;
}

// A frame is a row of stages, each adding its part to the lists in drawing order: the
// camera first (it culls everything after it), then the scene's meshes with their level
// of detail, blob shadows, shards, world text and particles; the opaque sort, the sky,
// the shadows, the transparent sort, the interface, and the frame-wide shading values.
void FrameBuilder::build(Scene& scene, int w, int h, bool drawInterface, DrawList& out, RenderStats& stats) {
    Frame f{RenderSettings::of(scene), scene.system<RenderRegistry>(), Camera::main(scene), nullptr, w, h};
    f.sky = f.settings.skybox.get();
    f.registry.compact();
    // Instance keys are split into ranges so that sources do not share them: two per mesh (itself
    // and its blob shadow), then one per shadow caster, then the shards. With 10 mesh keys and 4
    // caster keys, casters start at kMeshKeys + 20 and shards at kMeshKeys + 24. The counts are
    // read after compact(), as the collectors read the registry in that state.
    casterKeys_ = kMeshKeys + 2 * f.registry.meshKeyCount();
    shardKeys_ = casterKeys_ + f.registry.shadowKeyCount();
    clear(out);
    placeCamera(f);
    // Without a camera there is nothing to cull or sort against, so the scene lists stay empty.
    // The stages below still run: the sky's command, the interface and the view are produced
    // either way.
    if (f.camera) {
        collectMeshes(f, stats);
        collectShadowCasters(f);
        collectShards(scene);
        collectLabels(f);
        collectParticles(scene);
        sortOpaque(out);
    }
    addSky(f, out);
    addShadows(out);
    sortTransparent(f, out, stats);
    addInterface(scene, drawInterface, out, stats);
    setView(f, out.view);
}

// Clearing a vector keeps its capacity, so a frame no larger than earlier ones needs no new memory
// here. The transparent groups are cleared by groupTransparent() itself, and setView() overwrites
// the view.
void FrameBuilder::clear(DrawList& out) {
    opaque_.clear();
    opaqueInstances_.clear();
    transparentInstances_.clear();
    transparent_.clear();
    shadowInstances_.clear();
    labels_.clear();
    particleSystems_.clear();
    transparentCmds_.clear();
    out.instances.clear();
    out.flat.clear();
    out.cmds.clear();
}

// The camera's place, axes, view-projection, frustum planes and pixels per unit.
void FrameBuilder::placeCamera(Frame& f) {
    // Defaults for a frame without a camera; setView() passes this matrix and position on even
    // then.
    viewProj_ = Mat4(1.0f);
    camPos_ = Vec3(0);
    camForward_ = {0, 0, 1};
    camRight_ = {1, 0, 0};
    camUp_ = {0, 1, 0};
    if (!f.camera) return;
    const GameObject& co = f.camera->gameObject();
    camPos_ = co.position();
    Quat cr = co.rotation();
    camForward_ = glm::normalize(cr * kForward);
    camRight_ = glm::normalize(cr * kRight);
    camUp_ = glm::normalize(cr * kUp);
    viewProj_ = f.camera->projectionMatrix(static_cast<float>(f.w) / static_cast<float>(f.h)) * f.camera->viewMatrix();
    // Frustum planes (inside: dot(n, p) + d >= 0).
    Mat4 t = glm::transpose(viewProj_);
    // After the transpose, t[i] is row i of the matrix. A visible point satisfies -w <= x <= w,
    // and x >= -w is the same as dot(row3 + row0, point) >= 0; the other five follow alike. The
    // depth pair assumes clip depth from -w to w.
    Vec4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (int i = 0; i < 6; ++i) {
        float len = glm::length(Vec3(planes[i]));
        // Dividing by the normal's length turns the plane value into a world distance, which
        // visible() compares with a radius. A degenerate plane becomes (0, 0, 0, 1), which rejects
        // no sphere.
        frustum_[i] = len > 0 ? planes[i] / len : Vec4(0, 0, 0, 1);
    }

    // Pixels per world unit at distance 1, for the level of detail.
    f.pixelsPerUnit = 0.5f * static_cast<float>(f.h) /
                      std::tan(glm::radians(std::clamp(f.camera->fieldOfView, 1.0f, 179.0f)) * 0.5f);
    // The clamp above does not remove a NaN field of view, so a result that is not finite falls
    // back to the frame height. As a normal case, 1080 pixels at 60 degrees give 540 / tan(30) =
    // about 935.
    if (!std::isfinite(f.pixelsPerUnit)) f.pixelsPerUnit = static_cast<float>(f.h);
}

// The mesh slot of a mesh kind whose bounding sphere is `pixels` across its radius on
// screen. (Shapes that are the same at every detail stay in one batch.)
int FrameBuilder::detailSlot(int kind, float pixels) const {
    // Detail 0 is the finest. Equal index counts are taken to mean equal meshes, and the loop then
    // steps back to the finer slot: counts of 960, 240 and 240 turn detail 2 into 1, and three
    // equal counts end at 0.
    int detail = pixels < kFarDetailPixels ? 2 : pixels < kDetailPixels ? 1 : 0;
    while (detail > 0 && meshes_[kind * kMeshDetailCount + detail].indexCount ==
                             meshes_[kind * kMeshDetailCount + detail - 1].indexCount)
        --detail;
    return kind * kMeshDetailCount + detail;
}

// The scene's mesh renderers that the camera sees, each at its level of detail, opaque
// or transparent; a shadow-casting one without a caster of its own puts its blob shadow
// on the scene's default ground (seen or not).
void FrameBuilder::collectMeshes(const Frame& f, RenderStats& stats) {
    const auto& meshes = f.registry.meshes();
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        MeshRenderer* mr = meshes[i].get();
        const std::uint32_t key = kMeshKeys + 2 * f.registry.meshKeys()[i];
        if (!mr || !mr->isActiveAndEnabled()) continue;
        int kind = static_cast<int>(mr->mesh);
        // The kind indexes the mesh table, so a value outside the primitives has to be dropped
        // before the lookup below.
        if (kind < 0 || kind >= kPrimitiveMeshCount) continue;
        const GameObject& o = mr->gameObject();
        const Mat4& model = o.localToWorld();
        const MeshRange& range = meshes_[kind * kMeshDetailCount];
        Vec3 centre = Vec3(model * Vec4(range.centre, 1));
        // The longest axis scales the bounding sphere, so an object stretched to (1, 3, 1) is
        // culled with three times the radius rather than cut off early.
        float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
        if (!std::isfinite(scale) || !std::isfinite(centre.x + centre.y + centre.z)) continue;
        const Material* mat = mr->material.get();
        Vec4 color = materialColor(mat);

        // This comes before the visibility test on purpose of the shadow: an object above the view
        // can still have its blob on screen, and addBlobShadow() does its own culling.
        if (mr->castShadows && !mr->shadowFromCaster()) {
            // The scene's default ground; the radius follows the object's scale.
            const Vec3 p = o.position();
            const float height = p.y - f.settings.defaultShadowGroundHeight;
            // A tolerance of 0.01 keeps the shadow of an object resting a hair below the ground.
            // The opacity falls linearly to zero over 8 units, so at height 2 it is 0.75 of the
            // setting.
            if (height >= -0.01f)
                addBlobShadow(p, f.settings.defaultShadowGroundHeight,
                              0.5f * std::max(glm::length(Vec3(model[0])), glm::length(Vec3(model[2]))),
                              f.settings.shadowOpacity * std::clamp(1.0f - height / 8.0f, 0.0f, 1.0f), key + 1);
        }
        if (!visible(centre, range.radius * scale)) continue;
        if (mat && color.a <= 0.001f && mat->transparent) continue;
        MeshInstance inst;
        inst.model = model;
        inst.color = color;
        // The fourth component carries a shading mode, not a colour: 0 for lit and 1 for unlit
        // here, while addSky() writes 2 for its domes.
        inst.emission = Vec4(mat ? mat->emission : Vec3(0), mat && mat->unlit ? 1.0f : 0.0f);
        inst.top = mat && mat->gradientTopColor ? *mat->gradientTopColor : color;
        inst.key = key;
        // Depth along the view axis, not straight-line distance; it serves both the level of
        // detail and the sort.
        float distance = glm::dot(centre - camPos_, camForward_);
        // The lower bound of 0.05 avoids dividing by zero or a negative depth when a large
        // object's centre is beside or behind the camera, which then gets a fine level. With 935
        // pixels per unit, a radius of 0.5 at distance 20 spans about 23 pixels and takes detail
        // 1.
        int slot = detailSlot(kind, range.radius * scale * f.pixelsPerUnit / std::max(distance, 0.05f));
        if (mat && mat->transparent) {
            transparent_.push_back({mr->sortingOrder, distance, ItemKind::Mesh, slot,
                                    static_cast<int>(transparentInstances_.size())});
            transparentInstances_.push_back(inst);
        } else {
            // Only this small item is sorted; the larger instance stays where it is and is found
            // by index.
            opaque_.push_back({slot, distance, static_cast<int>(opaqueInstances_.size())});
            opaqueInstances_.push_back(inst);
        }
        ++stats.meshes;
    }
}

// Blob shadows of shadow casters, fading out as they rise.
void FrameBuilder::collectShadowCasters(const Frame& f) {
    const auto& casters = f.registry.shadows();
    for (std::size_t i = 0; i < casters.size(); ++i) {
        ShadowCaster* sc = casters[i].get();
        if (!sc || !sc->isActiveAndEnabled()) continue;
        Vec3 p = sc->gameObject().position();
        float height = p.y - sc->groundHeight;
        // Written as a negation so that a NaN height is rejected too.
        if (!(height >= -0.01f) || !std::isfinite(p.x + p.z)) continue;
        // A fade height of zero or less means no fading. With 4, a caster 1 unit up keeps 0.75 of
        // its opacity.
        float fade = sc->fadeHeight > 0 ? std::clamp(1.0f - height / sc->fadeHeight, 0.0f, 1.0f) : 1.0f;
        addBlobShadow(p, sc->groundHeight, std::max(0.0f, sc->radius),
                      f.settings.shadowOpacity * std::clamp(sc->opacity, 0.0f, 1.0f) * fade,
                      casterKeys_ + f.registry.shadowKeys()[i]);
    }
}

// Shards of shattered objects, shrinking (and the transparent ones fading) with age.
void FrameBuilder::collectShards(Scene& scene) {
    auto* shatter = scene.findSystem<ShatterSystem>();
    if (!shatter) return;
    const int kind = static_cast<int>(InternalMesh::Shard) * kMeshDetailCount;
    const std::vector<Shard>& shards = shatter->shards();
    for (std::size_t i = 0; i < shards.size(); ++i) {
        const Shard& s = shards[i];
        float f = s.fade();
        if (f <= 0 || !visible(s.position, glm::length(s.size))) continue;
        MeshInstance inst;
        // Size goes from full at fade 1 through 0.675 at 0.5 towards 0.35, so a shard disappears
        // at about a third of its size rather than shrinking to a point.
        inst.model = glm::translate(Mat4(1), s.position) * glm::mat4_cast(s.rotation) *
                     glm::scale(Mat4(1), s.size * (0.35f + 0.65f * f));
        if (!finiteMatrix(inst.model)) continue;
        inst.color = inst.top = s.color;
        inst.emission = Vec4(s.emission, s.unlit ? 1.0f : 0.0f);
        inst.key = shardKeys_ + static_cast<std::uint32_t>(i);
        float distance = glm::dot(s.position - camPos_, camForward_);
        if (s.transparent) {
            inst.color.a *= f;
            // The top colour was copied before the alpha was faded, so it has to be copied again
            // or the two ends would differ in opacity.
            inst.top = inst.color;
            transparent_.push_back({0, distance, ItemKind::Mesh, kind, static_cast<int>(transparentInstances_.size())});
            transparentInstances_.push_back(inst);
        } else {
            opaque_.push_back({kind, distance, static_cast<int>(opaqueInstances_.size())});
            opaqueInstances_.push_back(inst);
        }
    }
}

// World text the camera may see (its quads are laid out when the sorted items are added).
void FrameBuilder::collectLabels(const Frame& f) {
    for (const auto& ref : f.registry.labels()) {
        TextLabel* t = ref.get();
        if (!t || !t->isActiveAndEnabled() || t->text.empty() || t->color.a <= 0.002f) continue;
        Vec3 p = t->gameObject().position();
        // The radius is a rough bound, font size times the byte count, which avoids laying out
        // text only to cull it. Characters of several bytes just make it larger.
        if (!visible(p, std::max(1.0f, t->fontSize * static_cast<float>(t->text.size())))) continue;
        transparent_.push_back({t->sortingOrder, glm::dot(p - camPos_, camForward_), ItemKind::Label, 0,
                                static_cast<int>(labels_.size())});
        labels_.push_back(t);
    }
}

// Particle systems with live particles.
void FrameBuilder::collectParticles(Scene& scene) {
    auto* sim = scene.findSystem<ParticleSystemSim>();
    if (!sim) return;
    for (const auto& ref : sim->systems()) {
        ParticleSystem* ps = ref.get();
        if (!ps || ps->particleCount() == 0 || !ps->isActiveAndEnabled()) continue;
        Vec3 p = ps->gameObject().position();
        // A system is one item, sorted by its object's position and not culled by the frustum, as
        // its particles may be far from that point. Inside the system they keep their own order.
        transparent_.push_back({0, glm::dot(p - camPos_, camForward_), ItemKind::Particles, 0,
                                static_cast<int>(particleSystems_.size())});
        particleSystems_.push_back(ps);
    }
}

// Opaque: per mesh slot, front to back; one command per run of a slot.
void FrameBuilder::sortOpaque(DrawList& out) {
    // A NaN distance would break the strict ordering that std::sort requires, which is undefined
    // behaviour.
    for (OpaqueItem& e : opaque_)
        if (!std::isfinite(e.distance)) e.distance = 0;
    std::sort(opaque_.begin(), opaque_.end(), [](const OpaqueItem& a, const OpaqueItem& b) {
        if (a.slot != b.slot) return a.slot < b.slot;
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.index < b.index;
    });
    for (const OpaqueItem& e : opaque_) {
        // A new command starts with count 0 and the line after raises it, so slots 3, 3, 7 give
        // two commands with counts 2 and 1. Each command's instances lie side by side because they
        // are appended in the same pass.
        if (out.cmds.empty() || out.cmds.back().kind != CmdKind::OpaqueMeshes || out.cmds.back().mesh != e.slot)
            out.cmds.push_back({CmdKind::OpaqueMeshes, e.slot, static_cast<int>(out.instances.size()), 0});
        ++out.cmds.back().count;
        out.instances.push_back(opaqueInstances_[e.index]);
    }
}

// Two domes around the camera, just inside the far plane: horizon to top above, horizon
// to bottom below (mirrored). Without a sky the command only marks the switch to the
// blending state.
void FrameBuilder::addSky(const Frame& f, DrawList& out) const {
    if (!f.camera || !f.sky) {
        out.cmds.push_back({CmdKind::Sky, 0, 0, 0});
        return;
    }
    const Camera& camera = *f.camera;
    float nearPlane = std::isfinite(camera.nearClipPlane) ? std::max(camera.nearClipPlane, 1e-4f) : 0.3f;
    float farPlane = std::isfinite(camera.farClipPlane) ? camera.farClipPlane : 1000.0f;
    // Unusable plane distances still yield a dome between the planes: near 10 and far 5 make far
    // 21 and a radius of 10 + 11 * 0.9 = 19.9.
    if (farPlane <= nearPlane * 1.001f) farPlane = nearPlane * 2.0f + 1.0f;
    float radius = nearPlane + (farPlane - nearPlane) * 0.9f;
    MeshInstance dome;
    dome.color = f.sky->horizonColor;
    dome.emission = {0, 0, 0, 2};
    dome.model = glm::scale(glm::translate(Mat4(1), camPos_), Vec3(radius));
    dome.top = f.sky->topColor;
    dome.key = 0;
    out.cmds.push_back({CmdKind::Sky, static_cast<int>(InternalMesh::SkyDome) * kMeshDetailCount,
                        static_cast<int>(out.instances.size()), 2});
    out.instances.push_back(dome);
    // Negative height scale turns the dome upside down, which also reverses the winding of its
    // triangles.
    dome.model = glm::scale(glm::translate(Mat4(1), camPos_), Vec3(radius, -radius, radius));
    dome.top = f.sky->bottomColor;
    dome.key = 1;
    out.instances.push_back(dome);
}

// One command covers the whole list. It goes in after the opaque meshes and the sky, so the discs
// blend over finished ground, and before the transparent items.
void FrameBuilder::addShadows(DrawList& out) const {
    if (shadowInstances_.empty()) return;
    out.cmds.push_back({CmdKind::Shadows, static_cast<int>(InternalMesh::ShadowDisc) * kMeshDetailCount,
                        static_cast<int>(out.instances.size()), static_cast<int>(shadowInstances_.size())});
    out.instances.insert(out.instances.end(), shadowInstances_.begin(), shadowInstances_.end());
}

// Transparent: by sorting order, then back to front; neighbours of a kind batch up, and
// the commands then gather by shader where nothing between them overlaps.
// (Ties keep the order of collection; std::sort with that last key does not allocate.)
void FrameBuilder::sortTransparent(const Frame& f, DrawList& out, RenderStats& stats) {
    for (std::size_t i = 0; i < transparent_.size(); ++i) {
        transparent_[i].sequence = static_cast<int>(i);
        if (!std::isfinite(transparent_[i].distance)) transparent_[i].distance = 0;  // keeps the order strict
    }
    std::sort(transparent_.begin(), transparent_.end(), [](const TransparentItem& a, const TransparentItem& b) {
        // Sorting order outranks distance: an item of order 1 at distance 50 draws after one of
        // order 0 at distance 5. Within an order the farthest goes first, so that nearer ones
        // blend over it.
        if (a.order != b.order) return a.order < b.order;
        if (a.distance != b.distance) return a.distance > b.distance;
        return a.sequence < b.sequence;
    });
    for (const TransparentItem& item : transparent_) addTransparent(item, out, stats);
    // Normalised coordinates span 2 across the frame, so 4 / w is a margin of two pixels.
    groupTransparent(transparentCmds_, 4.0f / static_cast<float>(f.w), 4.0f / static_cast<float>(f.h),
                     transparentGroups_, out.cmds);
}

void FrameBuilder::addInterface(Scene& scene, bool drawInterface, DrawList& out, RenderStats& stats) {
    // Interface quads share the flat list with world text and particles, so the command covers
    // what was added since this count. With the interface off nothing is added and no command is
    // made.
    int interfaceFirst = out.quadCount();
    if (drawInterface) stats.widgets = buildInterface(scene, font_, sprites_, out.flat, interfaceScratch_);
    int interfaceQuads = out.quadCount() - interfaceFirst;
    if (interfaceQuads > 0) out.cmds.push_back({CmdKind::Interface, 0, interfaceFirst, interfaceQuads});
}

// Frame-wide shading values: sun, ambient, rim, fog, clear colour, and the interface's
// canvas fitted into the frame.
void FrameBuilder::setView(const Frame& f, FrameView& v) const {
    const RenderSettings& settings = f.settings;
    const SkyMaterial* sky = f.sky;
    const int w = f.w, h = f.h;
    v.viewProj = viewProj_;
    v.camPos = camPos_;
    Vec3 toSun = -settings.sunDirection;
    // The setting points the way the light travels, so it is turned round; a zero vector cannot be
    // normalised and becomes straight up.
    v.toSun = glm::length(toSun) > 1e-6f ? glm::normalize(toSun) : Vec3(0, 1, 0);
    v.sun = settings.sunColor * settings.sunIntensity;
    v.ambientSky = settings.ambientColor;
    v.ambientGround = settings.ambientGroundColor;
    v.rim = settings.rimColor * settings.rimStrength;
    // The reciprocal is stored, so fog from 20 to 70 gives 0.02 per unit. The minimum span keeps
    // an end at or before the start from dividing by zero or flipping the sign.
    const float fogSpan = std::max(settings.fogEnd - settings.fogStart, 1e-3f);
    v.fog = {settings.fogStart, 1.0f / fogSpan, settings.fog ? 1.0f : 0.0f};
    v.fogColor = sky ? Vec3(sky->horizonColor) : settings.fogColor;
    v.clear = f.camera ? f.camera->backgroundColor : Vec4(0.45f, 0.70f, 0.95f, 1);
    if (sky) v.clear = sky->horizonColor;
    v.skySoftness = sky && std::isfinite(sky->horizonSoftness) ? std::clamp(sky->horizonSoftness, 0.01f, 4.0f) : 0.35f;
    CanvasFit fit = canvasFit(w, h);
    v.interfaceMatrix = Mat4(1.0f);
    // Canvas units become pixels by scale and centre, then -1 to 1 across the frame. With scale 2,
    // width 1920 and centre 960, canvas x 0 maps to 0 and x 480 to 1, the right edge.
    v.interfaceMatrix[0][0] = 2.0f * fit.scale / w;
    v.interfaceMatrix[1][1] = 2.0f * fit.scale / h;
    v.interfaceMatrix[3][0] = 2.0f * fit.centre.x / w - 1.0f;
    v.interfaceMatrix[3][1] = 2.0f * fit.centre.y / h - 1.0f;
}

// One transparent item into the lists: a mesh instance, or the quads of a label or a
// particle system, joined to the previous command when it is of the same kind.
void FrameBuilder::addTransparent(const TransparentItem& item, DrawList& out, RenderStats& stats) {
    // Items join only the directly preceding command, which preserves the sorted order and keeps
    // its instances or quads contiguous. The pointer is not used after a push_back, which could
    // move the list.
    TransparentCmd* last = transparentCmds_.empty() ? nullptr : &transparentCmds_.back();
    if (item.kind == ItemKind::Mesh) {
        const MeshInstance& inst = transparentInstances_[item.index];
        const MeshRange& range = meshes_[item.mesh];
        NdcRect rect;
        const Mat4 toClip = viewProj_ * inst.model;
        // The bits of the counter choose low or high per axis: corner 5 is high x, low y, high z.
        // Going through the full matrix keeps the rectangle right for rotated meshes.
        for (int corner = 0; corner < 8; ++corner)
            rect.add(toClip * Vec4(corner & 1 ? range.hi.x : range.lo.x, corner & 2 ? range.hi.y : range.lo.y,
                                   corner & 4 ? range.hi.z : range.lo.z, 1.0f));
        if (last && last->cmd.kind == CmdKind::TransparentMeshes && last->cmd.mesh == item.mesh) {
            ++last->cmd.count;
            last->rect.add(rect);
        } else {
            transparentCmds_.push_back(
                {{CmdKind::TransparentMeshes, item.mesh, static_cast<int>(out.instances.size()), 1}, rect});
        }
        out.instances.push_back(inst);
        return;
    }
    int first = out.quadCount();
    int quads = 0;
    bool depthTest = true;
    if (item.kind == ItemKind::Label) {
        const TextLabel& t = *labels_[item.index];
        const Mat4& m = t.gameObject().localToWorld();
        Vec3 origin(m[3]);
        Vec3 ax(m[0]), ay(m[1]);
        // Facing the camera replaces the object's directions but keeps the lengths of its axes, so
        // its scale still applies.
        if (t.faceCamera) {
            ax = camRight_ * glm::length(ax);
            ay = camUp_ * glm::length(ay);
        }
        TextStyle style;
        style.size = t.fontSize;
        style.color = t.color;
        style.bold = t.bold;
        style.align = t.alignment;
        if (t.outlineColor.a > 0 && t.outlineWidth > 0) {
            style.outlineColor = t.outlineColor;
            // The width is relative to the font size, so the outline keeps its proportion when the
            // text is resized.
            style.outlineWidth = t.outlineWidth * t.fontSize;
        }
        decodeUtf8(t.text, decoded_);
        quads = appendText(font_, decoded_, style, origin, ax, ay, out.flat);
        stats.glyphs += quads;
        depthTest = t.depthTest;
    } else {
        const ParticleSystem& ps = *particleSystems_[item.index];
        Mat4 toWorld = ps.worldSpace ? Mat4(1) : ps.gameObject().localToWorld();
        const SpriteEntry& dot = sprites_.get("~particle");
        Vec2 uv0 = dot.layers[0].uv0, uv1 = dot.layers[0].uv1;
        float additive = ps.additive ? 1.0f : 0.0f;
        for (const Particle& p : ps.particles()) {
            // A particle without a lifetime is shown in its end state.
            float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
            // Half the width, as the corners lie this far either side of the centre. Size 2 with
            // endSize 0.5 halfway through gives 2 * 0.75 * 0.5 = 0.75, a quad 1.5 wide.
            float size = p.size * (1.0f + (ps.endSize - 1.0f) * t) * 0.5f;
            if (!(size > 0)) continue;
            Vec4 c = glm::mix(p.color, ps.endColor, t);
            Vec3 pos = Vec3(toWorld * Vec4(p.position, 1));
            if (!std::isfinite(pos.x + pos.y + pos.z) || !std::isfinite(size)) continue;
            std::uint32_t col = packColor(c);
            Vec3 r = camRight_ * size, u = camUp_ * size;
            // Four corners from the lower left, counter-clockwise as the camera sees them;
            // flatRect() counts on four vertices per quad. The additive flag travels in each
            // vertex, so additive and ordinary systems can share a command.
            out.flat.push_back({pos - r - u, {uv0.x, uv1.y}, col, 0, 0.5f, 0, 0, additive});
            out.flat.push_back({pos + r - u, {uv1.x, uv1.y}, col, 0, 0.5f, 0, 0, additive});
            out.flat.push_back({pos + r + u, {uv1.x, uv0.y}, col, 0, 0.5f, 0, 0, additive});
            out.flat.push_back({pos - r + u, {uv0.x, uv0.y}, col, 0, 0.5f, 0, 0, additive});
            ++quads;
        }
    }
    // Text or particles that produced no quads leave no empty command behind.
    if (quads == 0) return;
    NdcRect rect = flatRect(out, first, quads);
    // The depth test is set per command, so quads that differ in it cannot be joined.
    if (last && last->cmd.kind == CmdKind::WorldQuads && last->cmd.depthTest == depthTest) {
        last->cmd.count += quads;
        last->rect.add(rect);
    } else {
        transparentCmds_.push_back({{CmdKind::WorldQuads, 0, first, quads, depthTest}, rect});
    }
}

}  // namespace engine
