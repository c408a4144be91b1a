// Where the window opens: the first-launch fit to the screen and the remembered place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/WindowPlacement.h"

using glasspunch::WindowPlace;
using engine::FrameBorders;
using engine::ScreenRect;

TEST(WindowPlacementTest, TheFirstPlaceIsTheLargestPortraitThatFitsWithItsFrame) {
    const struct {
        ScreenRect area;
        FrameBorders frame;
        WindowPlace place;
    } cases[] = {
        // A 1366 x 768 laptop screen with a 20-unit title bar: never taller than the screen.
        {{0, 0, 1366, 768}, {20, 1, 5, 1}, {474, 20, 417, 743}},
        {{0, 0, 1366, 768}, {0, 0, 0, 0}, {467, 0, 432, 768}},
        // A full HD screen with a task bar at the bottom (usable area 1040 high).
        {{0, 0, 1920, 1040}, {30, 2, 2, 2}, {676, 30, 567, 1008}},
        // A narrow, tall area: the width decides.
        {{100, 50, 400, 1600}, {20, 0, 0, 0}, {100, 50 + 20 + (1580 - 711) / 2, 400, 711}},
        // A second display to the right.
        {{1920, 0, 1080, 1920}, {0, 0, 0, 0}, {1920, 0, 1080, 1920}},
    };
    for (const auto& c : cases) {
        const WindowPlace p = glasspunch::firstWindowPlace(c.area, c.frame);
        SCOPED_TRACE(testing::Message() << c.area.width << " x " << c.area.height);
        EXPECT_LE(p.height + c.frame.top + c.frame.bottom, c.area.height);
        EXPECT_LE(p.width + c.frame.left + c.frame.right, c.area.width);
        EXPECT_GE(p.y - c.frame.top, c.area.y) << "the title bar is on the screen";
        EXPECT_NEAR(static_cast<double>(p.width) / p.height, 9.0 / 16.0, 0.005);
        EXPECT_EQ(p.width, c.place.width);
        EXPECT_EQ(p.x, c.place.x);
        EXPECT_EQ(p.y, c.place.y);
    }
}

TEST(WindowPlacementTest, ARememberedPlaceIsKeptWhileItsTitleBarIsOnADisplay) {
    const std::vector<ScreenRect> screens{{0, 0, 1366, 768}};
    const FrameBorders frame{20, 1, 5, 1};
    const struct {
        WindowPlace saved;
        std::optional<WindowPlace> kept;
    } cases[] = {
        {{101, 80, 360, 640}, WindowPlace{101, 80, 360, 640}},
        {{101, 80, 417, 743}, WindowPlace{101, 20, 417, 743}},       // pulled up to stay on the screen
        {{10, 100, 900, 1600}, WindowPlace{10, 20, 900, 743}},       // cut to the screen
        {{2000, 80, 360, 640}, std::nullopt},                       // on a display that is gone
        {{100, 10, 360, 640}, std::nullopt},                        // title bar above the screen
        {{100, 100, 0, 640}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.saved.x << ", " << c.saved.y);
        EXPECT_EQ(glasspunch::keptWindowPlace(c.saved, screens, frame), c.kept);
    }
}

TEST(WindowPlacementTest, ThePlaceIsSavedAndReadBackAndABadFileCountsAsNone) {
    const std::string file = testing::TempDir() + "/glasspunch-window-" + std::to_string(::getpid()) + ".json";
    ASSERT_TRUE(glasspunch::saveWindowPlace(file, {-20, 40, 432, 768}));
    EXPECT_EQ(glasspunch::loadWindowPlace(file), (WindowPlace{-20, 40, 432, 768}));
    for (const char* text : {"", "[1,2]", "{\"x\": 1, \"y\": 2, \"width\": 3}", "{\"x\": 1, \"y\": 2, \"width\": 3, \"height\": \"4\"}",
                             "{\"x\": 1, \"y\": 2, \"width\": 3, \"height\": 1e12}", "{\"x\": 0, \"y\": 0, \"width\": -5, \"height\": 9}"}) {
        std::ofstream(file) << text;
        EXPECT_FALSE(glasspunch::loadWindowPlace(file)) << text;
    }
    // Spaces before a sound place: a file of 1 MB is read, one byte more is not.
    const std::string place = "{\"x\": 1, \"y\": 2, \"width\": 300, \"height\": 400}";
    for (const auto& [size, read] : {std::pair{std::size_t{1} << 20, true}, {(std::size_t{1} << 20) + 1, false}}) {
        std::ofstream(file) << std::string(size - place.size(), ' ') << place;
        EXPECT_EQ(glasspunch::loadWindowPlace(file).has_value(), read) << size;
    }
    std::filesystem::remove(file);
    EXPECT_FALSE(glasspunch::loadWindowPlace(file));
}
