#pragma once
// Frame pacing wishes of the game; the window applies them.
namespace engine {

struct DisplaySettings {
    int vSyncCount = 1;        // 0 = off, n = present every n-th vertical blank
    int targetFrameRate = -1;  // frames per second when vSync is off; -1 = no cap of our own
};

class Display {
public:
    // Values below 0 become 0 (vSync off); values above 4 become 4.
    static void setVSyncCount(int count);
    // Any value of 0 or less means "no target" and is stored as -1.
    static void setTargetFrameRate(int framesPerSecond);

    static int vSyncCount();
    static int targetFrameRate();
    static DisplaySettings settings();
};

}  // namespace engine
