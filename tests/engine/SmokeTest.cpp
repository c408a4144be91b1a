/*
 * Steps a bare scene once, without the fixture, and checks that the frame is counted.
 */
#include <gtest/gtest.h>
#include "platform/engine/Scene.h"
TEST(Smoke, Frame) { engine::Scene s; s.frame(0.016f); EXPECT_EQ(s.time().frameCount, 1); }
