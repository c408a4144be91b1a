#pragma once
// The game's binary run as a player or a script runs it, and a fresh folder per test.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

struct Outcome {
    int exitCode = -1;
    std::string output;
};

// Runs `glasspunch ARGS` (from `folder` when given) and collects its output: standard
// output and standard error together, or standard output alone.
inline Outcome glasspunch(const std::string& args, const std::string& folder = "", bool withErrors = true) {
    Outcome r;
    const std::string cmd = (folder.empty() ? "" : "cd '" + folder + "' && ") + std::string(GP_GLASSPUNCH) + " " +
                            args + (withErrors ? " 2>&1" : " 2>/dev/null");
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A folder of its own for each test, removed after it.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("glasspunch-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    void write(const std::string& name, const std::string& text) const { std::ofstream(path(name)) << text; }
    std::filesystem::path dir;
};
