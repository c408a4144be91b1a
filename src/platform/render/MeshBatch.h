#pragma once
// The mesh commands of a draw list as plain world-space triangles, without GL. The
// software rasterizer shades every vertex of an instanced draw again for each instance
// and pays a set-up cost per instance, and it shades the vertices of back faces before
// it throws them away; so the renderer places each instance's vertices in the world
// here, bakes its colour, gradient and the soft shade of the shadow disc into them,
// keeps only the triangles that face the camera where the pass culls back faces, and
// draws a run of commands of one state with a single call.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/render/FrameBuilder.h"

namespace engine {

// One vertex of a placed mesh: lighting, fog and the sky's flag stay with the shader.
struct WorldVertex {
    Vec3 position;
    Vec3 normal;     // unit length
    Vec4 color;      // the instance's colour at this height (gradient), alpha times shade
    Vec4 emission;   // w: 0 lit, 1 unlit, 2 the sky
};

// Where a command's triangles lie in the index list (none for flat commands).
struct IndexRange {
    int first = 0;
    int count = 0;
};

class MeshBatch {
public:
    // Builds every built-in mesh at every detail once.
    MeshBatch();
    ~MeshBatch();
    MeshBatch(const MeshBatch&) = delete;
    MeshBatch& operator=(const MeshBatch&) = delete;

    const MeshRanges& ranges() const { return ranges_; }

    // The mesh commands of `list` (the sky with skySoftness as its gradient span):
    // vertices() and indices() are replaced, commandRanges()[i] is where command i's
    // triangles are. Opaque and transparent meshes keep only the triangles turned
    // towards list.view.camPos (the ones the pass would draw); no command keeps a
    // triangle wholly beyond one side of the view. Given the size in pixels of a target
    // with one sample per pixel, triangles that cover no pixel centre go too (they
    // would colour nothing); 0 keeps them (multisampled targets).
    void build(const DrawList& list, float skySoftness, int pixelWidth = 0, int pixelHeight = 0);

    const std::vector<WorldVertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    const std::vector<IndexRange>& commandRanges() const { return commandRanges_; }
    int triangles() const { return static_cast<int>(indices_.size() / 3); }

private:
    // Per mesh vertex, for the instance being placed: where it lands on screen, and
    // where it was placed.
    struct VertexState {
        Vec2 screen{0};            // pixels (NaN behind the eye)
        int placed = -1;           // index in the share's vertices, or -1
        std::uint8_t outcode = 0;  // the sides of the view it lies beyond
        bool known = false;
    };
    struct Command {
        int index = 0;  // in the draw list
        const MeshRange* range = nullptr;
        float gradientMin = 0, gradientScale = 0;
        bool cull = false;
    };
    struct Item {
        int command;   // in commands_
        int instance;  // in the draw list
    };
    // A run of the frame's instances placed by one thread, into its own lists (the
    // first share into the frame's).
    struct Share {
        std::size_t firstItem = 0, endItem = 0;
        std::vector<WorldVertex>* vertices = nullptr;
        std::vector<std::uint32_t>* indices = nullptr;
        std::vector<WorldVertex> ownVertices;
        std::vector<std::uint32_t> ownIndices;
        std::vector<std::pair<int, int>> parts;  // (command, indices) in order
        std::vector<VertexState> state;
    };

    void placeShare(Share& share);
    void place(Share& share, const MeshInstance& inst, const MeshRange& range, float gradientMin, float gradientScale,
               bool cullBackFaces, Vec3 camPos, const Mat4& viewProj);
    void startWorkers();
    void work(int share);

    MeshRanges ranges_{};
    std::vector<MeshVertex> meshVertices_;
    std::vector<std::uint32_t> meshIndices_;  // into meshVertices_
    std::vector<Vec4> planes_;                // per mesh triangle: unit normal, offset
    Vec2 viewport_{1, 1};
    bool pixelCull_ = false;
    const DrawList* list_ = nullptr;  // while building
    std::vector<Command> commands_;
    std::vector<Item> items_;
    std::vector<Share> shares_;
    std::vector<WorldVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<IndexRange> commandRanges_;

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    long long generation_ = 0;
    int sharesToRun_ = 0, running_ = 0;
    bool stop_ = false;
};

}  // namespace engine
