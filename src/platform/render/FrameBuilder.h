#pragma once
// The renderer's first half, without GL: turns a scene into a draw list. It culls what
// the camera cannot see, picks each mesh's level of detail by its size on screen, adds
// blob shadows, shards, world text and particles, sorts (opaque by mesh then front to
// back; transparent by sortingOrder then back to front), batches neighbours of one mesh
// or one shader into a command each, and appends the interface. The GL executor then
// only uploads the lists and walks the commands.
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/DrawLists.h"
#include "platform/render/InterfaceDraw.h"
#include "platform/render/MeshData.h"

namespace engine {

class Camera;
class RenderRegistry;
class Scene;
class TextLabel;
class RenderSettings;
struct SkyMaterial;
class ParticleSystem;
struct RenderStats;

// A drawn copy's key when it has none that lasts from frame to frame.
inline constexpr std::uint32_t kNoInstanceKey = 0xffffffffu;

// One drawn copy of a mesh. key: the same for the same drawable from frame to frame
// while it lives (its mesh renderer's, blob shadow's, shard's or sky dome's), unique in
// the frame, small (the instanced path keeps a drawable's record under its key and sends
// it again only when it changed); kNoInstanceKey when the copy has no lasting one.
struct MeshInstance {
    Mat4 model{1.0f};
    Vec4 color{1.0f};
    Vec4 emission{0.0f};  // w: 1 when unlit, 2 for the sky
    Vec4 top{1.0f};       // colour at the top of the mesh (= color without a gradient)
    std::uint32_t key = kNoInstanceKey;  // last: the rest is the record
};

// What a command draws, in the order the frame draws them: opaque meshes and the sky
// write depth; the rest blends without writing it. WorldQuads are the camera-facing
// and world-placed flat quads of world text and particles.
enum class CmdKind { OpaqueMeshes, Sky, Shadows, TransparentMeshes, WorldQuads, Interface };

struct DrawCmd {
    CmdKind kind;
    int mesh = 0;    // mesh slot (meshes)
    int first = 0;   // first instance (meshes), or first quad (flat)
    int count = 0;   // instances, or quads
    bool depthTest = true;
};

// Where a built-in mesh lies in the shared index buffer, and its local bounds.
struct MeshRange {
    int firstIndex = 0;
    int indexCount = 0;
    int firstVertex = 0;  // where its vertices begin in the shared vertex list
    int vertexCount = 0;
    Vec3 lo{0}, hi{0};  // local bounding box
    float minY = 0, maxY = 0;
    Vec3 centre{0};
    float radius = 1;
};

// Mesh slots: kind * kMeshDetailCount + detail.
inline constexpr int kMeshSlots = kMeshKindCount * kMeshDetailCount;
using MeshRanges = std::array<MeshRange, kMeshSlots>;

// Builds every built-in mesh at every detail: their ranges, and (when asked) all their
// vertices and indices one after the other, as the GL side uploads them.
MeshRanges buildMeshRanges(std::vector<MeshVertex>* vertices = nullptr, std::vector<std::uint32_t>* indices = nullptr);

// Frame-wide values of the mesh shader and the pass set-up.
struct FrameView {
    Mat4 viewProj{1.0f};
    Vec3 camPos{0};
    Vec3 toSun{0, 1, 0};
    Vec3 sun{0}, ambientSky{0}, ambientGround{0}, rim{0};
    Vec3 fog{0};  // start, 1 / span, on (1) or off (0)
    Vec3 fogColor{0};
    Vec4 clear{0, 0, 0, 1};
    float skySoftness = 0.35f;  // horizon blend of the sky domes
    Mat4 interfaceMatrix{1.0f};
};

// A frame ready to draw: the instances of every mesh command, the flat quads (4
// vertices each) of world text, particles and the interface, and the commands in
// drawing order.
struct DrawList {
    FrameView view;
    std::vector<MeshInstance> instances;
    std::vector<FlatVertex> flat;
    std::vector<DrawCmd> cmds;
    int quadCount() const { return static_cast<int>(flat.size() / 4); }
};

// A conservative bound of what a draw covers on screen, in normalised device coordinates
// (the desktop's rectangles in screen units are engine::ScreenRect, Window.h).
struct NdcRect {
    float x0 = std::numeric_limits<float>::infinity(), y0 = std::numeric_limits<float>::infinity();
    float x1 = -std::numeric_limits<float>::infinity(), y1 = -std::numeric_limits<float>::infinity();

    // Adds a point in clip coordinates; one at or behind the eye's plane could land
    // anywhere, so it makes the rectangle the whole screen.
    void add(const Vec4& clip);
    void add(const NdcRect& r);
    // Overlap with a margin (a couple of pixels), so that pixels on a shared edge count.
    bool overlaps(const NdcRect& r, float marginX, float marginY) const {
        return x0 - marginX < r.x1 && r.x0 - marginX < x1 && y0 - marginY < r.y1 && r.y0 - marginY < y1;
    }
};

// A transparent command with what it covers on screen.
struct TransparentCmd {
    DrawCmd cmd;
    NdcRect rect;
    int next = -1;  // the next command of its group
};

// Transparent draws blend and write no depth, so their order only matters where they
// cover the same pixels. Each switch between the mesh and the flat shader costs the
// software rasterizer a copy of its shading state for every frame it holds, and glass
// panels with their labels would switch at every item. So a command moves up into the
// latest group of its own shader when nothing it would pass over overlaps it on screen
// (margins in NDC); the picture is the same, pixel for pixel. Appends the commands in
// their new order to out; groups is working space.
struct TransparentGroup {
    bool flat;  // world quads (else meshes)
    NdcRect rect;
    int first, last;  // commands
};
void groupTransparent(std::vector<TransparentCmd>& cmds, float marginX, float marginY,
                      std::vector<TransparentGroup>& groups, std::vector<DrawCmd>& out);

class FrameBuilder {
public:
    FrameBuilder(const MeshRanges& meshes, FontAtlas& font, SpriteAtlas& sprites);

    // Fills out (cleared first) with the frame of the scene at w x h pixels; counts the
    // meshes, glyphs and widgets into stats. Keeps its working lists between frames.
    void build(Scene& scene, int w, int h, bool drawInterface, DrawList& out, RenderStats& stats);

private:
    enum class ItemKind { Mesh, Label, Particles };
    struct TransparentItem {
        int order;
        float distance;
        ItemKind kind;
        int mesh;
        int index;  // into transparentInstances_, labels_ or particleSystems_
        int sequence = 0;
    };
    // An opaque mesh to draw: sorted by mesh slot, then front to back.
    struct OpaqueItem {
        int slot;
        float distance;
        int index;  // into opaqueInstances_
    };

    // What every stage of a frame reads: the scene's settings and drawables, the
    // camera and sky (either may be missing), the frame's size.
    struct Frame {
        RenderSettings& settings;
        RenderRegistry& registry;
        Camera* camera;
        const SkyMaterial* sky;
        int w, h;
        float pixelsPerUnit = 1;  // on screen at distance 1, for the level of detail
    };

    // The stages of build(), in their order.
    void clear(DrawList& out);
    void placeCamera(Frame& f);
    void collectMeshes(const Frame& f, RenderStats& stats);
    void collectShadowCasters(const Frame& f);
    void collectShards(Scene& scene);
    void collectLabels(const Frame& f);
    void collectParticles(Scene& scene);
    void sortOpaque(DrawList& out);
    void addSky(const Frame& f, DrawList& out) const;
    void addShadows(DrawList& out) const;
    void sortTransparent(const Frame& f, DrawList& out, RenderStats& stats);
    void addInterface(Scene& scene, bool drawInterface, DrawList& out, RenderStats& stats);
    void setView(const Frame& f, FrameView& v) const;

    int detailSlot(int kind, float pixels) const;
    bool visible(const Vec3& centre, float radius) const;
    void addBlobShadow(Vec3 at, float groundHeight, float radius, float alpha, std::uint32_t key);
    void addTransparent(const TransparentItem& item, DrawList& out, RenderStats& stats);
    NdcRect flatRect(const DrawList& out, int firstQuad, int quads) const;

    const MeshRanges& meshes_;
    FontAtlas& font_;
    SpriteAtlas& sprites_;

    // This frame's camera.
    // Instance keys: the two sky domes first, then two per mesh renderer's registry key
    // (its copy, its blob shadow), then the shadow casters' registry keys, then the
    // shards by their place in the list.
    static constexpr std::uint32_t kMeshKeys = 2;
    std::uint32_t casterKeys_ = kMeshKeys, shardKeys_ = kMeshKeys;

    std::array<Vec4, 6> frustum_{};
    Mat4 viewProj_{1.0f};
    Vec3 camPos_{0}, camForward_{0, 0, 1}, camRight_{1, 0, 0}, camUp_{0, 1, 0};

    std::vector<OpaqueItem> opaque_;
    std::vector<MeshInstance> opaqueInstances_;
    std::vector<MeshInstance> transparentInstances_;
    std::vector<TransparentItem> transparent_;
    std::vector<MeshInstance> shadowInstances_;
    std::vector<const TextLabel*> labels_;
    std::vector<const ParticleSystem*> particleSystems_;
    std::vector<TransparentCmd> transparentCmds_;
    std::vector<TransparentGroup> transparentGroups_;
    std::u32string decoded_;
    InterfaceScratch interfaceScratch_;
};

}  // namespace engine
