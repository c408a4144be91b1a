/*
 * Keeps one process-wide StartArt behind a mutex: registerStartArt() adds the particle dot when
 * the list lacks it and replaces the whole value, and startArt() returns a copy made under the
 * lock.
 */
#include "platform/render/RenderContent.h"

#include <algorithm>
#include <mutex>

namespace engine {

namespace {
constexpr const char* kParticleDot = "~particle";
std::mutex gMutex;
StartArt& registered() {
    static StartArt art{{kParticleDot}, {}};
    return art;
}
}  // namespace

void registerStartArt(StartArt art) {
    if (std::find(art.sprites.begin(), art.sprites.end(), kParticleDot) == art.sprites.end())
        art.sprites.emplace_back(kParticleDot);
    std::lock_guard lock(gMutex);
    registered() = std::move(art);
}

StartArt startArt() {
    std::lock_guard lock(gMutex);
    return registered();
}

}  // namespace engine
