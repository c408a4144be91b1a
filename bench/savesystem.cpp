// Cost of saving and loading the progress record through the game's SaveSystem, next to
// the bare system calls that any crash-safe whole-file write (and a plain read) of the
// same bytes needs. Prints the medians and the ratios; a save is meant to stay within
// 1.5 times the bare write.
//
// The files go to $GP_BENCH_DIR when set, else to the system's temporary directory.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/PlayerData.h"
#include "core/SaveSystem.h"
#include "platform/device/PersistentData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "ui/UIManager.h"

namespace {

namespace fs = std::filesystem;

const std::string& benchDir() {
    static const std::string dir = [] {
        const char* env = std::getenv("GP_BENCH_DIR");
        fs::path base = env && *env ? fs::path(env) : fs::temp_directory_path();
        std::string pattern = (base / "gp-bench-savesystem-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        return pattern;
    }();
    return dir;
}

// The one interface manager that owns the record, in a scene that never runs a frame.
UIManager& owner() {
    static engine::Scene scene(1);
    static UIManager& ui = [] () -> UIManager& {
        engine::setPersistentDataPath(benchDir());
        UIManager& m = scene.createObject("UIManager").addComponent<UIManager>();
        m.playerPreferences.goldInfo = 123456;
        m.playerPreferences.levelInfo = 37;
        m.playerPreferences.punchValuePref = 13.5f;
        return m;
    }();
    return ui;
}

void BM_SaveData(benchmark::State& state) {
    owner();
    for (auto _ : state) SaveSystem::SaveData();
}
BENCHMARK(BM_SaveData)->Name("save/SaveSystem::SaveData")->UseRealTime()->Repetitions(5);

// open, write, fsync, close, rename, fsync of the folder: what a write that survives a
// crash at any moment costs at the least.
void BM_BareWrite(benchmark::State& state) {
    const auto bytes = SaveSystem::encode(owner().playerPreferences);
    const std::string path = benchDir() + "/bare.fun";
    const std::string temp = path + ".tmp";
    for (auto _ : state) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                  ::fsync(fd) == 0;
        ok = fd >= 0 && ::close(fd) == 0 && ok && ::rename(temp.c_str(), path.c_str()) == 0;
        const int dirFd = ::open(benchDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok = ok && dirFd >= 0 && ::fsync(dirFd) == 0;
        if (dirFd >= 0) ::close(dirFd);
        if (!ok) state.SkipWithError("bare write failed");
    }
}
BENCHMARK(BM_BareWrite)->Name("save/bare write+fsync+rename+dirsync")->UseRealTime()->Repetitions(5);

void BM_LoadPlayer(benchmark::State& state) {
    owner();
    SaveSystem::SaveData();
    for (auto _ : state) {
        SaveSystem::LoadPlayer();
        benchmark::DoNotOptimize(owner().playerPreferences.goldInfo);
    }
    if (owner().playerPreferences.goldInfo != 123456) state.SkipWithError("the record did not read back");
}
BENCHMARK(BM_LoadPlayer)->Name("load/SaveSystem::LoadPlayer")->UseRealTime()->Repetitions(5);

void BM_BareRead(benchmark::State& state) {
    owner();
    SaveSystem::SaveData();
    const std::string path = SaveSystem::filePath();
    std::vector<std::uint8_t> buffer(4096);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const ssize_t n = fd >= 0 ? ::read(fd, buffer.data(), buffer.size()) : -1;
        if (fd >= 0) ::close(fd);
        if (n <= 0) state.SkipWithError("bare read failed");
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_BareRead)->Name("load/bare open+read+close")->UseRealTime()->Repetitions(5);


void printRatio(const RatioReporter& r, const char* what, const std::string& game, const std::string& bare,
                const char* target) {
    const auto a = r.median(game);
    const auto b = r.median(bare);
    if (!a || !b || *b <= 0) return;
    std::printf("%s: median %.1f us / bare %.1f us = %.2f%s\n", what, *a / 1000, *b / 1000, *a / *b, target);
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::setStderr(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto save = reporter.median("save/SaveSystem::SaveData");
    const auto bare = reporter.median("save/bare write+fsync+rename+dirsync");
    printRatio(reporter, "save", "save/SaveSystem::SaveData", "save/bare write+fsync+rename+dirsync",
               save && bare && *save / *bare <= 1.5 ? " (target <= 1.50: met)" : " (target <= 1.50: NOT met)");
    printRatio(reporter, "load", "load/SaveSystem::LoadPlayer", "load/bare open+read+close", "");
    std::printf("files in %s\n", benchDir().c_str());
    std::error_code ec;
    fs::remove_all(benchDir(), ec);
    return 0;
}
