#pragma once
// The mesh commands of a draw list as plain world-space triangles, without GL: the
// placed path's work (see SoftwareRaster.h). The software rasterizer shades every vertex
// of an instanced draw again for each instance and pays a set-up cost per instance, and
// it shades the vertices of back faces before it throws them away; so on it the renderer
// places each instance's vertices in the world here, bakes its colour, gradient, the
// soft shade of the shadow disc, the lighting and the fog into them (two attributes a
// vertex for the rasterizer to fetch and hand on), keeps only the triangles that face
// the camera where the pass culls back faces, and draws a run of commands of one state
// with a single call. The placing is shared out in pieces, handed back in drawing
// order, so the GL side can draw the first ones while the rest are placed. What an
// instance places depends only on its record, the camera, the lighting and the target:
// an instance unchanged since the frame before is not placed again (its piece is handed
// over as it was, or its triangles copied into its piece), which is most of a still menu.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/render/FrameBuilder.h"
#include "platform/render/SoftwareRaster.h"

namespace engine {

// One vertex of a placed mesh, lit and fogged: the rasterizer fetches and hands on only
// these two (it pays for every attribute of every vertex).
struct WorldVertex {
    Vec3 position;
    Vec4 color;  // straight alpha: the instance's alpha times the mesh's shade
};

// The colour of a mesh vertex at `position` with unit `normal`: `color` (the instance's
// colour at this height) lit by the frame's sun, ambient and rim light unless
// emission.w says unlit (1) or the sky (2), plus emission.rgb, then fogged by distance
// (never the sky). Alpha passes through.
Vec4 shadeVertex(const FrameView& view, Vec3 position, Vec3 normal, Vec4 color, Vec4 emission);

// True only when the triangle with these corners (in pixels) certainly colours no pixel:
// no pixel centre lies inside it, nor within `margin` of its edges (the rasterizer snaps
// the corners to its sub-pixel grid first). Triangles with many centres within their
// bounds, slivers whose winding snapping could turn, and corners that are not finite
// (behind the eye) give false.
bool coversNoPixelCentre(Vec2 a, Vec2 b, Vec2 c, float margin);

// Processor time of the calling thread so far, in milliseconds.
double threadCpuMs();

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
    // would colour nothing; coversNoPixelCentre with the target's sub-pixel precision);
    // 0 keeps them (multisampled targets).
    void build(const DrawList& list, float skySoftness, int pixelWidth = 0, int pixelHeight = 0, int subpixelBits = 8);

    // The same, handed over piece by piece in drawing order, so that the caller can draw
    // the first pieces while the workers place the rest (and send each on as it comes,
    // so that no frame is held twice). begin() starts the placing; each next() waits for
    // the next piece (placing pieces itself meanwhile), hands it over as lastVertices()
    // and lastIndices() (its indices counted on from the vertices handed over before
    // it), and returns how many of its indices belong to commands before
    // `commandLimit` (they continue the indices handed over so far); -1 once every piece
    // is in, when commandRanges() are whole. Only build() gathers the pieces into
    // vertices() and indices(). vertexBound() and indexBound() are at least the frame's
    // totals, known from begin().
    void begin(const DrawList& list, float skySoftness, int pixelWidth = 0, int pixelHeight = 0, int subpixelBits = 8);
    int next(int commandLimit);
    // The piece the last next() handed over (empty before the first; valid until the
    // next call to begin()).
    const std::vector<WorldVertex>& lastVertices() const { return last_ ? last_->vertices : kNoVertices; }
    const std::vector<std::uint32_t>& lastIndices() const { return last_ ? last_->indices : kNoIndices; }
    // Whether next() would return without waiting.
    bool nextReady();
    std::size_t vertexBound() const { return vertexBound_; }
    // Pieces the last begin() kept as they were placed the frame before: their
    // instances, the view and the target had not changed.
    int keptPieces() const { return keptPieces_; }
    std::size_t indexBound() const { return indexBound_; }
    // Processor time the workers have spent placing, over all frames so far, in
    // milliseconds (the caller's own share is the time of its calls to begin() and next()).
    double workerCpuMs() {
        std::lock_guard<std::mutex> lock(mutex_);
        return workerCpuMs_;
    }

    const std::vector<WorldVertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    const std::vector<IndexRange>& commandRanges() const { return commandRanges_; }
    int triangles() const { return static_cast<int>(indices_.size() / 3); }

private:
    // Per mesh vertex, for the instance being placed: where it lands on screen, and
    // where it was placed.
    struct VertexState {
        Vec2 screen{0};            // pixels (NaN behind the eye)
        int placed = -1;           // index in the piece's vertices, or -1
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
    // A run of the frame's instances, in drawing order, placed by whichever thread takes
    // it, into lists of its own (the first piece into the frame's).
    // What the placing of one instance reads besides the frame's view: equal inputs
    // place equal triangles.
    struct Input {
        int command = 0;  // in commands_ (the piece's parts name them)
        const MeshRange* range = nullptr;
        float gradientMin = 0, gradientScale = 0;
        bool cull = false;
        MeshInstance instance;
    };
    struct Piece {
        std::size_t firstItem = 0, endItem = 0;
        std::vector<WorldVertex> vertices;
        std::vector<std::uint32_t> indices;
        std::vector<std::pair<int, int>> parts;  // (command, indices) in order
        std::vector<Input> inputs;                // what it was placed from
        // Per item: where its triangles are in vertices and indices, and whether they
        // can be copied from there (its input is the same as the frame before).
        struct Span {
            std::uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        };
        std::vector<Span> spans;
        std::vector<char> reuse;
        std::vector<WorldVertex> oldVertices;  // the frame before's, while placing
        std::vector<std::uint32_t> oldIndices;
        std::vector<Span> oldSpans;
        std::uint32_t base = 0;                   // added to its indices when handed over
        bool placed = false;                      // vertices and indices match inputs
        bool done = false;                        // placed this frame (under the mutex)
    };
    // The view and target a frame was placed for.
    struct ViewKey {
        Mat4 viewProj{0.0f};
        Vec3 camPos{0}, toSun{0}, sun{0}, ambientSky{0}, ambientGround{0}, rim{0}, fog{0}, fogColor{0};
        Vec2 viewport{0};
        float snapMargin = 0;
        bool pixelCull = false;
    };
    static bool sameInput(const Input& a, const Input& b);
    static bool sameView(const ViewKey& a, const ViewKey& b);

    // Takes and places pieces until none is left; thread 0 is the caller's.
    void placePieces(int thread);
    void placePiece(Piece& piece, std::vector<VertexState>& state);
    void place(Piece& piece, std::vector<VertexState>& state, const MeshInstance& inst, const MeshRange& range,
               float gradientMin, float gradientScale, bool cullBackFaces, Vec3 camPos, const Mat4& viewProj);
    void startWorkers();
    void work(int thread);

    MeshRanges ranges_{};
    std::vector<MeshVertex> meshVertices_;
    std::vector<std::uint32_t> meshIndices_;  // into meshVertices_
    std::vector<Vec4> planes_;                // per mesh triangle: unit normal, offset
    Vec2 viewport_{1, 1};
    bool pixelCull_ = false;
    float snapMargin_ = 1.0f / 64.0f;
    const DrawList* list_ = nullptr;  // while building
    const FrameView* view_ = nullptr;
    std::vector<Command> commands_;
    std::vector<Item> items_;
    std::vector<Piece> pieces_;
    std::vector<std::vector<VertexState>> states_;  // per thread: the caller's, then the workers'
    std::vector<WorldVertex> vertices_;  // gathered by build()
    std::vector<std::uint32_t> indices_;
    std::vector<IndexRange> commandRanges_;
    std::size_t handedVertices_ = 0;  // vertices handed over so far this frame
    const Piece* last_ = nullptr;      // the piece the last next() handed over
    static inline const std::vector<WorldVertex> kNoVertices{};
    static inline const std::vector<std::uint32_t> kNoIndices{};

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    long long generation_ = 0;
    ViewKey lastView_{};
    int keptPieces_ = 0;
    std::vector<int> todo_;  // the pieces this frame places (the others are kept from the last)
    int pieceCount_ = 0, todoCount_ = 0, nextPiece_ = 0;  // under the mutex; nextPiece_ into todo_
    int merged_ = 0, placedAt_ = 0;        // pieces handed over, and their indices
    std::size_t vertexBound_ = 0, indexBound_ = 0;
    double workerCpuMs_ = 0;  // under the mutex
    bool stop_ = false;
};

}  // namespace engine
