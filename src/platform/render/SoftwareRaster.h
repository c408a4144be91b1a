#pragma once
// Everything the renderer does only because the GL driver rasterizes on the processor
// (Mesa's llvmpipe, softpipe or swrast, Google's SwiftShader), in one place. Such a
// driver shades every vertex of every instance again and sets up every triangle it is
// given, seen or not, so on it the frame goes the *placed* way: the game places the
// mesh instances in the world itself (MeshBatch, on the frame thread and up to three
// workers), keeps only the triangles that colour a pixel, and hands big frames over in
// parts; the window shows the frames from a presenting thread of its own. Graphics
// hardware takes the *instanced* way instead: static mesh buffers and one small record
// per instance, the colour worked out in the vertex shader.
#include <cstring>
#include <thread>

namespace engine::software {

// True when the GL_RENDERER string names a rasterizer that runs on the processor.
inline bool isSoftwareRenderer(const char* renderer) {
    if (!renderer) return false;
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Software Rasterizer"})
        if (std::strstr(renderer, name)) return true;
    return false;
}

// Threads that place a frame's instances: the frame thread and up to three workers,
// where the machine has the cores.
inline int placingThreads() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return 1;  // a page has no threads: the frame thread places every piece
#else
    const unsigned cores = std::thread::hardware_concurrency();
    return cores >= 8 ? 4 : cores >= 4 ? 2 : 1;
#endif
}

// The instances are cut into pieces of about this many mesh indices (at most
// kMaxPieces a frame), taken by the threads as they come and handed over in order.
inline constexpr long long kIndicesPerPiece = 3 * 1500;
inline constexpr long long kMaxPieces = 12;

// Triangles between the pixel centres colour nothing on a target of one sample a pixel:
// the placing leaves them out (small ones are tested centre by centre, with a margin of
// at least this many pixels for the rasterizer's snapping to its sub-pixel grid).
inline constexpr float kMinSnapMargin = 1.0f / 64.0f;

// The rasterizer keeps the set-up and bins of every triangle handed to it until it has
// drawn them all, which it starts on a flush: a frame of more than about this many mesh
// triangles goes to it in parts (the first part is rasterized while the rest comes in,
// and what it holds stays bounded); smaller frames go whole, as a flush has a cost of
// its own.
inline constexpr int kTrianglesPerFlush = 6000;

}  // namespace engine::software
