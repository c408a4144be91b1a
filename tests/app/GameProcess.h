#pragma once
// The game's binary run as a player or a script runs it, and a fresh folder per test.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempDir.h"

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

// A folder of its own for each test, named after it, removed after it.
class FolderTest : public ::testing::Test {
protected:
    static std::string testName() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("glasspunch-") + test->test_suite_name() + "-" + test->name();
        std::replace(name.begin(), name.end(), '/', '-');
        return name;
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    void write(const std::string& name, const std::string& text) const { std::ofstream(path(name)) << text; }
    const testsupport::TempDir folder{testName()};
    const std::filesystem::path dir = folder.path();
};
