#pragma once
// Draws a scene through its main camera: the meshes (opaque front to back), the gradient
// sky behind them, blob shadows, then transparent meshes, world text and particles (by
// sortingOrder, then back to front), the shards of shattered objects, and last the
// interface layers (canvases by sortingOrder, widgets in hierarchy order, canvas-group
// alphas multiplied down). Interface looks: buttons and toggles take their look tint
// (greyed when not interactable, darker and slightly smaller while pressed); a Toggle
// without onGraphic and offGraphic is drawn as a switch (knob left and grey when off,
// right and green when on) over its own Image; screen text without an outline gets a
// soft drop shadow; the sprite names are listed in SpriteArt.h.
// Needs a current OpenGL 3.3 context (a Window makes one); everything it draws comes
// from plain components, so the scene itself never needs a context.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scene;

// How the meshes reach the GL driver. Placed: the game places every instance in the
// world as plain lit triangles (for rasterizers that run on the processor, see
// SoftwareRaster.h). Instanced: static mesh buffers and a record per instance, lit in
// the vertex shader (graphics hardware). Auto picks by the driver's renderer string.
enum class RenderPath { Auto, Placed, Instanced };

struct RendererOptions {
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string boldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    bool drawInterface = true;
    RenderPath path = RenderPath::Auto;
};

struct RenderStats {
    int drawCalls = 0;
    int meshes = 0;      // mesh renderers drawn
    int triangles = 0;
    int glyphs = 0;
    int widgets = 0;     // interface images, texts and toggles drawn
    long long uploadBytes = 0;      // sent to GL: vertices, indices, instances, pictures
    long long meshUploadBytes = 0;  // of them the meshes' (placed triangles or instance records)
    // Processor time of the frame's drawing on the frame thread, GL calls left out:
    // building the draw list, and placing or packing the mesh instances.
    double buildCpuMs = 0, meshCpuMs = 0;
};

class Renderer {
public:
    // Fails (nullptr, one error line in the log, and the line in *error) when the GL
    // context is missing or too old, a font file cannot be opened or a shader does not
    // build. In a page the shaders are checked by the first frame instead, which throws
    // std::runtime_error with the reason should one not build.
    static std::unique_ptr<Renderer> create(const RendererOptions& options = {},
                                            std::string* error = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the scene into the window's framebuffer (width x height drawable pixels).
    // A size below 2 x 2 draws nothing.
    void render(Scene& scene, int width, int height);

    // Renders the current scene offscreen at 1080 x 1920 and writes it as a PNG.
    // False (and one log line) when there is no scene or the file cannot be written.
    bool saveScreenshot(const std::string& path);
    bool saveScreenshot(Scene& scene, const std::string& path, int width = 1080, int height = 1920);
    // Renders offscreen and reads the picture back: rgba rows from the top, 4 bytes a
    // pixel. False for a size outside 1 .. 8192.
    bool renderToPixels(Scene& scene, int width, int height, std::vector<unsigned char>& rgba);

    const RenderStats& lastStats() const { return stats_; }
    // The path the meshes take (never Auto once created).
    RenderPath path() const;
    // Processor time the placing workers have spent, over all frames so far (0 on the
    // instanced path), in milliseconds.
    double workerCpuMs() const;
    void setDrawInterface(bool on) { options_.drawInterface = on; }

    struct Impl;

private:
    explicit Renderer(const RendererOptions& options);
    RendererOptions options_;
    RenderStats stats_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
