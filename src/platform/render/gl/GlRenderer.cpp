// The OpenGL renderer: a frame builder turns the scene into a draw list (no GL), the
// resources hold programs, buffers and atlases, and the executor draws the list into
// the window or the offscreen target.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#ifdef __EMSCRIPTEN__
#include "platform/render/web/WebGlDriver.h"
#endif
#include "platform/device/Png.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/FrameBuilder.h"
#include "platform/render/Renderer.h"
#include "platform/render/SoftwareRaster.h"
#include "platform/render/gl/GlExecutor.h"
#include "platform/render/gl/GlResources.h"
#include "platform/render/gl/GlTarget.h"

namespace engine {

struct Renderer::Impl {
    Impl(std::unique_ptr<FontAtlas> font, RenderPath path)
        : path(path),
          meshes(buildMeshRanges(path == RenderPath::Instanced ? &meshVertices : nullptr,
                                 path == RenderPath::Instanced ? &meshIndices : nullptr)),
          resources(std::move(font)),
          batch(path == RenderPath::Placed ? std::make_unique<MeshBatch>() : nullptr),
          builder(meshes, resources.font(), resources.sprites()),
          executor(resources, meshes, batch.get()) {}

    RenderPath path;
    std::vector<MeshVertex> meshVertices;  // the instanced path's, until they are uploaded
    std::vector<std::uint32_t> meshIndices;
    MeshRanges meshes;
    gl::GlResources resources;
    std::unique_ptr<MeshBatch> batch;  // the placed path's
    FrameBuilder builder;
    gl::DrawListExecutor executor;
    DrawList list;
    gl::OffscreenTarget target;
    gl::FramePacer pacer;

    void init() {
        resources.init(path == RenderPath::Instanced, &meshVertices, &meshIndices);
        meshVertices = {};
        meshIndices = {};
    }
    // Where frames go: the window's framebuffer or the offscreen target. Each keeps its
    // sample count for its life, so the executor asks it again only on a change.
    enum class Into { Nothing, Window, Offscreen };
    Into into = Into::Nothing;
    // The window's samples a pixel, asked as the renderer starts (a page's GPU process
    // answers at once then; in the first frame the answer waits behind its other work).
    int windowSamples = -1;
    void drawInto(Into where) {
        if (where != into) executor.targetChanged(where == Into::Window ? windowSamples : -1);
        into = where;
    }
    void draw(Scene& scene, int w, int h, bool drawInterface, RenderStats& stats) {
        stats = {};
        resources.finishArt();
        const double t0 = threadCpuMs();
        builder.build(scene, w, h, drawInterface, list, stats);
        stats.buildCpuMs = threadCpuMs() - t0;
        // Only now, with the list built (and the pictures it shows drawn), the frame
        // waits for shaders still compiling.
        std::string why;
        if (!resources.finishPrograms(why)) throw std::runtime_error(why);
        pacer.waitForOldest();
        executor.execute(list, w, h, stats);
        pacer.frameSubmitted();
        resources.drawStartArtAfterFrame(2.0);
    }
    void destroy() {
        pacer.destroy();
        target.destroy();
        resources.destroy();
    }
};

// --- Renderer -----------------------------------------------------------------------------

Renderer::Renderer(const RendererOptions& options) : options_(options) {}

Renderer::~Renderer() {
    if (!impl_) return;
    impl_->resources.finishArt();
    // Deleting GL objects needs a current context; without one, only the worker is joined.
    if (SDL_GL_GetCurrentContext()) impl_->destroy();
}

std::unique_ptr<Renderer> Renderer::create(const RendererOptions& options, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Renderer> {
        Log::error(why);
        if (error) *error = why;
        return nullptr;
    };
    if (!SDL_GL_GetCurrentContext()) return fail("Cannot start the renderer: no OpenGL context is current");
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33)
        return fail("Cannot start the renderer: OpenGL 3.3 is needed, the context offers " +
                    std::to_string(epoxy_gl_version() / 10) + "." + std::to_string(epoxy_gl_version() % 10));
    std::unique_ptr<Renderer> r(new Renderer(options));
    std::string why;
    auto font = FontAtlas::open(options.fontPath, options.boldFontPath, why);
    if (!font) return fail(why);
    // Rasterizers on the processor take the placed path, graphics hardware the
    // instanced one, unless the options say.
    const char* driver = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
#ifdef __EMSCRIPTEN__
    // A page's GL_RENDERER names the browser; the driver (SwiftShader, say) is told apart.
    const std::string webDriver = webGlDriverName();
    if (!webDriver.empty()) driver = webDriver.c_str();
#endif
    const bool software = software::isSoftwareRenderer(driver);
    RenderPath path = options.path;
    if (path == RenderPath::Auto) path = software ? RenderPath::Placed : RenderPath::Instanced;
    Log::info(std::string("Renderer: ") + (path == RenderPath::Placed ? "placed" : "instanced") + " meshes on " +
              (driver ? driver : "an unnamed driver") +
              (options.path != RenderPath::Auto ? " (as asked)"
               : software                       ? " (a software rasterizer)"
                                                : " (graphics hardware)"));
    r->impl_ = std::make_unique<Impl>(std::move(font), path);
#ifdef __EMSCRIPTEN__
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    r->impl_->windowSamples = std::max(0, static_cast<int>(samples));
#endif
    r->impl_->init();
#ifndef __EMSCRIPTEN__
    // (A page's browser compiles the shaders in its GPU process while the game goes on
    // building its scene; the first frame waits for them, and says so should one not
    // build. Drawing them once more before that frame would only hold it back.)
    if (!r->impl_->resources.finishPrograms(why)) {
        r->impl_->resources.finishArt();
        return fail(why);
    }
    r->impl_->resources.warmUp();
#endif
    return r;
}

void Renderer::render(Scene& scene, int width, int height) {
    if (width < 2 || height < 2 || width > 16384 || height > 16384) return;
    impl_->drawInto(Impl::Into::Window);
    impl_->draw(scene, width, height, options_.drawInterface, stats_);
}

RenderPath Renderer::path() const { return impl_->path; }

double Renderer::workerCpuMs() const { return impl_->batch ? impl_->batch->workerCpuMs() : 0.0; }

bool Renderer::renderToPixels(Scene& scene, int width, int height, std::vector<unsigned char>& rgba) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192) return false;
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    if (!impl_->target.ensure(width, height)) return false;
    impl_->target.bind();
    impl_->drawInto(Impl::Into::Offscreen);
    impl_->draw(scene, width, height, options_.drawInterface, stats_);
    impl_->target.readBack(width, height, rgba);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return true;
}

bool Renderer::saveScreenshot(const std::string& path) {
    if (!Scene::hasCurrent()) {
        Log::error("Cannot take a screenshot: there is no scene");
        return false;
    }
    // The picture's size comes from the default arguments in the declaration.
    return saveScreenshot(Scene::current(), path);
}

bool Renderer::saveScreenshot(Scene& scene, const std::string& path, int width, int height) {
    std::vector<unsigned char> pixels;
    if (!renderToPixels(scene, width, height, pixels)) {
        Log::error("Cannot take a screenshot of " + std::to_string(width) + " x " + std::to_string(height));
        return false;
    }
    if (path.empty()) {
        Log::error("Cannot write a screenshot without a file name");
        return false;
    }
    return writePng(path, width, height, pixels);
}

}  // namespace engine
