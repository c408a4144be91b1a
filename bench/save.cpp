// Cost of one save of the progress record, against the bare system calls that any durable
// whole-file write needs, and of loading it back. Prints the ratio save / bare write; the
// save path is meant to stay within 1.5 times the bare write. Both writes are repeated and
// compared by their medians, since a sync to a real disk varies from one run to the next.
// The save costs one more sync than the bare write: the directory's, which makes the
// rename itself survive a power loss.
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

#include "platform/device/FileSystem.h"
#include "platform/serialize/Nrbf.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

nrbf::ClassObject progressRecord() {
    nrbf::ClassObject o;
    o.libraryName = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    o.className = "PlayerData";
    auto add = [&](const char* name, nrbf::PrimitiveType type, nrbf::Value value) {
        o.members.push_back({std::string("<") + name + ">k__BackingField", type, value});
    };
    using P = nrbf::PrimitiveType;
    add("soundValue", P::Boolean, true);
    add("musicValue", P::Boolean, true);
    add("punchValuePref", P::Single, 1.0f);
    add("goldValuePref", P::Int32, 3);
    add("goldInfo", P::Int32, 0);
    add("levelInfo", P::Int32, 0);
    add("boxLevelInfo", P::Int32, 1);
    add("goldLevelInfo", P::Int32, 1);
    add("goldLevelUpInfo", P::Int32, 100);
    add("boxLevelUpInfo", P::Int32, 100);
    add("lastEpisode", P::Int32, -1);
    add("lastEpisodePref", P::Int32, -1);
    add("skyboxInfo", P::Int32, 5);
    add("vibrate", P::Boolean, true);
    add("animationIndex", P::Int32, -1);
    return o;
}

const std::string& benchDir() {
    static const std::string dir = [] {
        const char* env = std::getenv("GP_BENCH_DIR");
        fs::path base = env && *env ? fs::path(env) : fs::temp_directory_path();
        std::string pattern = (base / "gp-bench-save-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        return pattern;
    }();
    return dir;
}

void BM_SaveRecord(benchmark::State& state) {
    const auto record = progressRecord();
    const std::string path = benchDir() + "/player.fun";
    for (auto _ : state) {
        const auto bytes = nrbf::write(record);
        if (!writeFileAtomically(path, bytes)) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_SaveRecord)->Name("save/encode+writeFileAtomically")->UseRealTime()->Repetitions(5);

void BM_BareWrite(benchmark::State& state) {
    const auto bytes = nrbf::write(progressRecord());
    const std::string path = benchDir() + "/bare.fun";
    const std::string temp = path + ".tmp";
    for (auto _ : state) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0)
            state.SkipWithError("bare write failed");
    }
}
BENCHMARK(BM_BareWrite)->Name("save/bare open+write+fsync+close+rename")->UseRealTime()->Repetitions(5);

void BM_LoadRecord(benchmark::State& state) {
    const std::string path = benchDir() + "/load.fun";
    writeFileAtomically(path, nrbf::write(progressRecord()));
    for (auto _ : state) {
        const auto bytes = readFile(path);
        if (!bytes) {
            state.SkipWithError("read failed");
            break;
        }
        auto result = nrbf::read(*bytes);
        if (!result.object) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_LoadRecord)->Name("load/readFile+decode")->UseRealTime();


}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto save = reporter.median("save/encode+writeFileAtomically");
    const auto bare = reporter.median("save/bare open+write+fsync+close+rename");
    if (save && bare && *bare > 0) {
        const double ratio = *save / *bare;
        std::printf("median save %.1f us / bare write %.1f us = %.2f (target <= 1.50) in %s: %s\n",
                    *save / 1000, *bare / 1000, ratio, benchDir().c_str(), ratio <= 1.5 ? "met" : "NOT met");
    }
    std::error_code ec;
    fs::remove_all(benchDir(), ec);
    return 0;
}
