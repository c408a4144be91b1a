// A game killed at any moment of a save: a child process saves the progress over and over
// and is killed with SIGKILL at a random moment, again and again. Every file it leaves
// must be the progress file, whole and readable, or a temporary file of a cut-off save;
// the progress never goes back; and the next launch clears the temporary files away.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "core/PlayerData.h"
#include "core/SaveSystem.h"
#include "platform/device/FileSystem.h"
#include "platform/device/PersistentData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "ui/UIManager.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The child: saves gold 1, 2, 3, ... and reports each gold once its save has returned.
[[noreturn]] void saveForever(const std::string& dir, int report, int from) {
    engine::Log::setStderr(false);
    engine::setPersistentDataPath(dir);
    engine::Scene scene(1);
    UIManager& ui = scene.createObject("UIManager").addComponent<UIManager>();
    const int ready = -1;
    if (::write(report, &ready, sizeof ready) != sizeof ready) ::_exit(3);
    for (int gold = from;; ++gold) {
        ui.playerPreferences.SetGold(gold);
        if (::write(report, &gold, sizeof gold) != sizeof gold) ::_exit(3);
    }
}

TEST(CrashConsistency, AKillDuringASaveNeverLosesOrBreaksTheProgress) {
    const testsupport::TempDir folder("gp-crash");
    const std::string dir = folder.str();
    const std::string file = dir + "/player.fun";
    std::mt19937 rng(424242);
    int durable = 0;  // the highest gold whose save had returned before a kill
    int kills = 0;
    int cutOff = 0;  // kills that left a save half-written
    for (int round = 0; round < 150; ++round) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            saveForever(dir, pipeEnds[1], durable + 1);
        }
        ::close(pipeEnds[1]);
        int ready = 0;
        ASSERT_EQ(::read(pipeEnds[0], &ready, sizeof ready), static_cast<ssize_t>(sizeof ready));  // saving from now on
        const auto before = fs::file_time_type::clock::now() - std::chrono::milliseconds(1);
        ::usleep(static_cast<useconds_t>(rng() % 4000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;
        ++kills;
        for (int gold; ::read(pipeEnds[0], &gold, sizeof gold) == sizeof gold;) durable = std::max(durable, gold);
        ::close(pipeEnds[0]);

        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            SCOPED_TRACE(name);
            if (name == "player.fun") continue;
            EXPECT_TRUE(name.starts_with("player.fun.tmp.")) << "no other file is ever left";
            cutOff += fs::last_write_time(entry.path()) > before ? 1 : 0;
        }
        if (!fs::exists(file)) {
            EXPECT_EQ(durable, 0) << "once written, the progress file is always there";
            continue;
        }
        PlayerData onDisk;
        std::string error;
        const auto bytes = engine::readFile(file);
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(SaveSystem::decode(*bytes, onDisk, error)) << "round " << round << ": " << error;
        EXPECT_GE(onDisk.goldInfo, durable) << "a save that returned is never lost";
        EXPECT_LE(onDisk.goldInfo, durable + 1);
        durable = onDisk.goldInfo;
    }
    EXPECT_EQ(kills, 150);
    EXPECT_GT(durable, 0) << "saves went through between the kills";
    EXPECT_GT(cutOff, 0) << "some kills landed in the middle of a save";

    // The next launch, holding the data folder, clears the cut-off saves away.
    engine::Log::setStderr(false);
    engine::setPersistentDataPath(dir);
    ASSERT_EQ(engine::lockPersistentData(), engine::DataLock::Taken);
    {
        engine::Scene scene(1);
        UIManager& ui = scene.createObject("UIManager").addComponent<UIManager>();
        SaveSystem::LoadPlayer();
        EXPECT_EQ(ui.playerPreferences.goldInfo, durable);
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "player.fun" || name == "instance.lock") << name;
    }
    engine::setPersistentDataPath("");
    engine::Log::setStderr(true);
    fs::remove_all(dir);
}

}  // namespace
