// The game's own frames drawn both ways (--renderer placed and instanced): the start
// screen, a run and the finale of the first level, at a fixed seed and fixed times,
// agree within the tolerance of PictureMatch.h; and the log says which path draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameProcess.h"
#include "support/PictureMatch.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

std::vector<unsigned char> readPng(const std::string& file, int& width, int& height) {
    int channels = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &width, &height, &channels, 4);
    if (!pixels) return {};
    std::vector<unsigned char> rgba(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return rgba;
}

class RenderPathTest : public FolderTest {};

TEST_F(RenderPathTest, TheGamesFramesAgreeFromEitherPath) {
    // The finale of the first level with the bot at seed 1: the runner in the ring, the
    // taps on the giant, the fall through the panes, the landing, the level end.
    struct Shot {
        const char* name;
        double at;
    };
    const std::vector<Shot> played = {{"run", 8},   {"ring", 18},    {"taps", 22},
                                      {"fall", 28}, {"landing", 32}, {"level-end", 36}};
    for (const char* path : {"placed", "instanced"}) {
        const std::string p = path;
        std::string script;
        double now = 0;
        for (const Shot& s : played) {
            script += "wait " + std::to_string(s.at - now) + "\nscreenshot " + this->path(p + "-" + s.name + ".png") + "\n";
            now = s.at;
        }
        write(p + ".txt", script);
        const Outcome bot = glasspunch("--headless --seed 1 --autoplay --renderer " + p + " --data-dir " +
                                       this->path(p + "-data") + " --script " + this->path(p + ".txt") +
                                       " --seconds 37 --verbose");
        ASSERT_EQ(bot.exitCode, 0) << bot.output;
        EXPECT_NE(bot.output.find("Renderer: " + p + " meshes on "), std::string::npos) << bot.output;
        // The start screen, before any press.
        const Outcome start = glasspunch("--headless --seed 1 --renderer " + p + " --data-dir " +
                                         this->path(p + "-start-data") + " --screenshot " +
                                         this->path(p + "-start.png") + " --at 2 --seconds 2.1");
        ASSERT_EQ(start.exitCode, 0) << start.output;
    }
    std::vector<std::string> names = {"start"};
    for (const Shot& s : played) names.push_back(s.name);
    for (const std::string& name : names) {
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        const auto placed = readPng(path("placed-" + name + ".png"), w1, h1);
        const auto instanced = readPng(path("instanced-" + name + ".png"), w2, h2);
        ASSERT_FALSE(placed.empty()) << name;
        ASSERT_EQ(w1, 1080);
        ASSERT_EQ(h1, 1920);
        const picturematch::Difference d = picturematch::compare(placed, instanced);
        EXPECT_TRUE(d.within()) << name << ": " << d.describe();
    }
}

TEST_F(RenderPathTest, AnUnknownPathIsRefused) {
    const Outcome r = glasspunch("--headless --renderer vulkan --seconds 0.1 --data-dir " + path("data"));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("--renderer"), std::string::npos) << r.output;
}

}  // namespace
