// Which drawing path a driver gets: the renderer strings of software rasterizers pick
// the placed path, everything else the instanced one, and the options force either.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include "support/RenderFixture.h"
#include "platform/render/SoftwareRaster.h"

using namespace engine;

namespace {

TEST(SoftwareRaster, TheRendererStringTellsASoftwareRasterizer) {
    struct Case {
        const char* renderer;
        bool software;
    };
    // The software names may stand anywhere in the string, as in the ANGLE row. The word LLVM
    // alone must not decide it: the radeonsi row contains it and is a hardware driver. glGetString
    // may return null, so that counts as not software.
    const Case cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                          {"softpipe", true},
                          {"Mesa X11 swrast", true},
                          {"Google SwiftShader", true},
                          {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)", true},
                          {"GDI Generic Software Rasterizer", true},
                          {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                          {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
                          {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
                          {"Adreno (TM) 640", false},
                          {"", false},
                          {nullptr, false}};
    // The message swaps a null name for a placeholder, since streaming a null character pointer is
    // undefined.
    for (const Case& c : cases)
        EXPECT_EQ(software::isSoftwareRenderer(c.renderer), c.software) << (c.renderer ? c.renderer : "(none)");
}

TEST(SoftwareRaster, TheDriverPicksThePathUnlessTheOptionsSay) {
    rendertest::Gpu& gpu = rendertest::Gpu::get();
    if (!gpu.placed || !gpu.instanced) GTEST_SKIP() << "no OpenGL context available";
    EXPECT_EQ(gpu.placed->path(), RenderPath::Placed);
    EXPECT_EQ(gpu.instanced->path(), RenderPath::Instanced);
    // Created without options, so the choice is left to the driver's name.
    auto automatic = Renderer::create();
    ASSERT_NE(automatic, nullptr);
    // Read from the current context, the same driver the renderer was just created on. The cast is
    // needed because glGetString returns unsigned characters.
    const bool software = software::isSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    EXPECT_EQ(automatic->path(), software ? RenderPath::Placed : RenderPath::Instanced);
    // Only the placed path has workers.
    EXPECT_EQ(gpu.instanced->workerCpuMs(), 0.0);
}

}  // namespace
