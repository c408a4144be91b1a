// The shatter effect: shards of an object's mesh that outlive it, fly, fall and fade.
#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shatter.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

class ShatterTest : public ::testing::Test {
protected:
    // The box is scaled to 8 x 0.5 x 8, so it reaches 4 units to each side of its centre. Its
    // material has alpha 0.5, which the shards must take over.
    GameObject& pane(Vec3 at) {
        GameObject& o = scene.createObject("pane");
        o.setPosition(at);
        o.setLocalScale({8, 0.5f, 8});
        auto glass = Material::makeTransparent({0.6f, 0.8f, 1.0f, 0.5f});
        o.addComponent<MeshRenderer>(PrimitiveMesh::Box, glass);
        return o;
    }
    void run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) scene.frame(kFrame);
    }
    Scene scene;
};

TEST_F(ShatterTest, ShardsOutliveTheObjectFlyFallAndFade) {
    GameObject& o = pane({0, 10, 0});
    Shatter& s = o.addComponent<Shatter>();
    int made = s.explode();
    EXPECT_GE(made, 20);
    EXPECT_LE(made, 40);
    // The shards belong to the scene's ShatterSystem, so destroying their source right after
    // explode() must leave the full number.
    scene.destroy(o);
    ShatterSystem& shards = scene.system<ShatterSystem>();
    ASSERT_EQ(shards.shardCount(), static_cast<std::size_t>(made));
    for (const Shard& sh : shards.shards()) {
        // Half the pane's width is 4, with 0.1 to spare for rounding.
        EXPECT_LE(std::abs(sh.position.x), 4.1f);  // from within the pane
        EXPECT_TRUE(sh.transparent);
        EXPECT_FLOAT_EQ(sh.color.a, 0.5f);
    }

    run(0.5f);
    ASSERT_GT(shards.shardCount(), 0u);
    float spread = 0, meanY = 0;
    for (const Shard& sh : shards.shards()) {
        // Only x and z count here, so falling does not pass for spreading.
        spread += glm::length(Vec2(sh.position.x, sh.position.z)) / shards.shardCount();
        meanY += sh.position.y / shards.shardCount();
    }
    EXPECT_GT(spread, 2.0f);
    run(0.5f);
    meanY = 0;
    for (const Shard& sh : shards.shards()) meanY += sh.position.y / shards.shardCount();
    // One second in, gravity must have brought the mean height below the starting 10, whatever
    // upward push the shards began with.
    EXPECT_LT(meanY, 10.0f);

    run(1.0f);
    EXPECT_EQ(shards.shardCount(), 0u);  // gone after about 1.5 s
}

TEST_F(ShatterTest, FadeShrinksTowardTheEnd) {
    Shard s;
    s.lifetime = 1.0f;
    EXPECT_FLOAT_EQ(s.fade(), 1.0f);
    s.age = 0.8f;
    EXPECT_GT(s.fade(), 0.0f);
    EXPECT_LT(s.fade(), 1.0f);
    s.age = 1.0f;
    EXPECT_FLOAT_EQ(s.fade(), 0.0f);
    // With no lifetime there is no age ratio to compute. The result must be 0 rather than a
    // division by zero.
    s.lifetime = 0;
    EXPECT_FLOAT_EQ(s.fade(), 0.0f);
}

TEST_F(ShatterTest, WithoutAMeshNothingHappens) {
    GameObject& o = scene.createObject("empty");
    EXPECT_EQ(o.addComponent<Shatter>().explode(), 0);
    EXPECT_EQ(scene.system<ShatterSystem>().shardCount(), 0u);
}

TEST_F(ShatterTest, ExplodeAllReachesTheChildrenAndPieceCountsAreClamped) {
    GameObject& root = pane({0, 0, 0});
    root.addComponent<Shatter>().pieces = 1000;
    GameObject& child = scene.createObject("child", &root);
    child.addComponent<MeshRenderer>(PrimitiveMesh::Sphere);
    child.addComponent<Shatter>().pieces = -3;
    // The root's 1000 pieces are cut to 200 and the child's -3 raised to 1. The returned sum
    // covers both objects and must match the shards in the system.
    int made = Shatter::explodeAll(root);
    EXPECT_EQ(made, 200 + 1);
    EXPECT_EQ(scene.system<ShatterSystem>().shardCount(), 201u);
}

}  // namespace
