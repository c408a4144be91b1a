/*
 * Exercises game objects in a scene: their poses under a parent, Euler angle conversion, tags,
 * handles, destruction, cloning from a template and the mark for surviving a scene load. Each test
 * builds its objects in the fixture's scene and reads them back directly or through Ref handles.
 * Destruction takes two steps, a request and then the frame that carries it out, so the tests run
 * a frame before they expect a handle to be empty.
 */
#include <glm/gtc/epsilon.hpp>

#include "EngineFixture.h"

using namespace engine;

namespace {
// Compares component by component: each must differ by less than eps. Poses pass through float
// quaternions, so exact equality would be too strict.
bool near(const Vec3& a, const Vec3& b, float eps = 1e-4f) { return glm::all(glm::epsilonEqual(a, b, eps)); }

// Holds one handle to an object and one to a component, so that cloning can be checked for both
// kinds.
struct Holder : Behaviour<Holder> {
    Ref<GameObject> target;
    Ref<Recorder> recorder;
};
}  // namespace

TEST_F(EngineTest, ReparentKeepsWorldPose) {
    auto& a = scene.createObject("a");
    a.setLocalPosition({1, 2, 3});
    a.setLocalEulerAngles({0, 90, 0});
    // The scale is uniform: under a rotated parent, an uneven one would bring shear, which
    // position, rotation and scale cannot express, and the world pose could not be kept.
    a.setLocalScale({2, 2, 2});
    auto& b = scene.createObject("b");
    b.setPosition({5, 0, 0});
    b.setEulerAngles({10, 20, 30});
    const Vec3 pos = b.position();
    const Quat rot = b.rotation();

    b.setParent(&a, true);
    EXPECT_TRUE(near(b.position(), pos));
    // A quaternion and its negation are the same rotation, so a dot product of 1 or -1 both count
    // as a match.
    EXPECT_NEAR(std::abs(glm::dot(b.rotation(), rot)), 1.0f, 1e-5f);
    // The parent's scale is 2, so the local scale must have become 0.5 for the world scale to stay
    // 1.
    EXPECT_TRUE(near(b.lossyScale(), {1, 1, 1}));
    EXPECT_EQ(&a.child(0), &b);

    // The offset from a was (4, -2, -3), about 5.39 long, and halved by a's scale it is about
    // 2.69. Kept as the world position, it cannot equal (5, 0, 0).
    b.setParent(nullptr, false);  // keeps the local pose instead
    EXPECT_FALSE(near(b.position(), pos));
    EXPECT_THROW(a.child(5), std::out_of_range);
    EXPECT_THROW(a.setParent(&a), std::invalid_argument);
}

TEST_F(EngineTest, EulerAnglesRoundTrip) {
    // Degrees, with each pitch outside 90 to 270, where a rotation has a second spelling: (100, 0,
    // 0) is also (80, 180, 180). The last case shows that angles come back as 300 and 350, not as
    // -60 and -10.
    const Vec3 cases[] = {{22, 0, 0}, {36, 235, 0}, {67, 180, 0}, {15, 0, 0}, {0, 195, 0}, {10, 20, 30}, {300, 10, 350}};
    for (const Vec3& e : cases) {
        const Vec3 back = eulerFromQuat(quatFromEuler(e));
        EXPECT_TRUE(near(back, e, 1e-2f)) << e.x << "," << e.y << "," << e.z << " -> " << back.x << "," << back.y
                                          << "," << back.z;
    }
    // Yaw 90 turns forward into right, as in the common editors.
    EXPECT_TRUE(near(quatFromEuler({0, 90, 0}) * kForward, kRight));
    // Pitch down: a positive x angle tips forward towards -y.
    EXPECT_LT((quatFromEuler({30, 0, 0}) * kForward).y, 0);
}

TEST_F(EngineTest, TagsMustBeDeclared) {
    scene.declareTags({"player", "giantEnemy"});
    auto& o = scene.createObject("giant");
    o.setTag("giantEnemy");
    EXPECT_TRUE(o.compareTag("giantEnemy"));
    // A rejected tag leaves the earlier one in place.
    EXPECT_THROW(o.setTag("giantEnemy2"), std::invalid_argument);
    EXPECT_EQ(o.tag(), "giantEnemy");
    scene.declareTag("giantEnemy2");
    o.setTag("giantEnemy2");
    EXPECT_FALSE(o.compareTag("giantEnemy"));
}

TEST_F(EngineTest, HandlesEmptyAfterDestructionAtEndOfFrame) {
    auto& o = scene.createObject("o");
    auto& c = o.addComponent<Recorder>();
    Ref<GameObject> obj = o;
    Ref<Recorder> comp = c;
    Ref<Component> base = comp;
    scene.destroy(o);
    EXPECT_TRUE(obj);  // still there until the frame ends
    frames(1);
    EXPECT_FALSE(obj);
    EXPECT_TRUE(comp == nullptr);
    EXPECT_TRUE(base == nullptr);
    // Going through an empty handle throws instead of touching the destroyed object.
    EXPECT_THROW(obj->setActive(true), NullReference);
    EXPECT_THROW(comp->note("x"), NullReference);
}

TEST_F(EngineTest, DestroyingOneComponentKeepsTheObject) {
    auto& o = scene.createObject("o");
    auto& c = o.addComponent<Recorder>();
    Ref<Recorder> comp = c;
    scene.destroy(c);
    // The reference is still valid here because the first request waits for the end of the frame.
    // After frames(1) only the handle and the object may be used.
    scene.destroy(c);  // twice is harmless
    frames(1);
    EXPECT_FALSE(comp);
    EXPECT_EQ(o.componentCount(), 0);
    EXPECT_EQ(o.getComponent<Recorder>(), nullptr);
}

TEST_F(EngineTest, CloneRedirectsInnerHandlesAndKeepsOuterOnes) {
    auto& outside = scene.createObject("manager");
    auto& tmpl = scene.createTemplate("gate");
    tmpl.setLocalPosition({0, 1, 0});
    auto& label = scene.createObject("label", &tmpl);
    auto& rec = label.addComponent<Recorder>();
    auto& h = tmpl.addComponent<Holder>();
    h.target = label;
    h.recorder = rec;
    auto& keep = label.addComponent<Holder>();
    // This handle points outside the template, so the clone must share its target, while the two
    // above must move to the clone's own parts.
    keep.target = outside;

    auto& parent = scene.createObject("parent");
    parent.setPosition({10, 0, 0});
    GameObject& clone = scene.instantiate(tmpl, &parent);
    auto* ch = clone.getComponent<Holder>();
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->target.get(), &clone.child(0));
    EXPECT_EQ(ch->recorder.get(), clone.child(0).getComponent<Recorder>());
    EXPECT_EQ(clone.child(0).getComponent<Holder>()->target.get(), &outside);
    // The template's local pose is kept under the new parent: (10, 0, 0) plus (0, 1, 0) gives (10,
    // 1, 0) in the world.
    EXPECT_TRUE(near(clone.localPosition(), {0, 1, 0}));
    EXPECT_TRUE(near(clone.position(), {10, 1, 0}));
    // The template itself never runs and its handles still point at its own parts.
    EXPECT_TRUE(tmpl.isTemplate());
    EXPECT_FALSE(clone.isTemplate());
    EXPECT_EQ(h.target.get(), &label);
}

TEST_F(EngineTest, SurviveSceneLoadMark) {
    auto& o = scene.createObject("managers");
    EXPECT_FALSE(o.survivesSceneLoad());
    o.markSurviveSceneLoad();
    EXPECT_TRUE(o.survivesSceneLoad());
}
