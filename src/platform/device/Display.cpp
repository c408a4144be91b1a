#include "platform/device/Display.h"

#include <algorithm>
#include <atomic>

namespace engine {

namespace {
// The window may read these from another thread than the game's.
std::atomic<int> gVSyncCount{DisplaySettings{}.vSyncCount};
std::atomic<int> gTargetFrameRate{DisplaySettings{}.targetFrameRate};
}  // namespace

void Display::setVSyncCount(int count) { gVSyncCount = std::clamp(count, 0, 4); }

void Display::setTargetFrameRate(int framesPerSecond) {
    gTargetFrameRate = framesPerSecond > 0 ? framesPerSecond : -1;
}

int Display::vSyncCount() { return gVSyncCount; }
int Display::targetFrameRate() { return gTargetFrameRate; }
DisplaySettings Display::settings() { return {vSyncCount(), targetFrameRate()}; }

}  // namespace engine
