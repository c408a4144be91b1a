#include <glm/gtc/epsilon.hpp>

#include "EngineFixture.h"

using namespace engine;

namespace {
bool near(const Vec3& a, const Vec3& b, float eps = 1e-4f) { return glm::all(glm::epsilonEqual(a, b, eps)); }

struct Holder : Behaviour<Holder> {
    Ref<GameObject> target;
    Ref<Recorder> recorder;
};

// Sets its handles in the body of its copy constructor, by assignment, from a raw
// pointer and through a base-class handle, instead of copying them member by member.
struct Assigner : Behaviour<Assigner> {
    Ref<GameObject> target;
    Ref<Recorder> recorder;
    Ref<Component> base;
    Ref<GameObject> fromPointer;
    Assigner() = default;
    Assigner(const Assigner& other) : Behaviour<Assigner>(other) {
        target = other.target;
        recorder = other.recorder;
        base = other.recorder;
        fromPointer = other.target.get();
    }
};
}  // namespace

TEST_F(EngineTest, ReparentKeepsWorldPose) {
    auto& a = scene.createObject("a");
    a.setLocalPosition({1, 2, 3});
    a.setLocalEulerAngles({0, 90, 0});
    a.setLocalScale({2, 2, 2});
    auto& b = scene.createObject("b");
    b.setPosition({5, 0, 0});
    b.setEulerAngles({10, 20, 30});
    const Vec3 pos = b.position();
    const Quat rot = b.rotation();

    b.setParent(&a, true);
    EXPECT_TRUE(near(b.position(), pos));
    EXPECT_NEAR(std::abs(glm::dot(b.rotation(), rot)), 1.0f, 1e-5f);
    EXPECT_TRUE(near(b.lossyScale(), {1, 1, 1}));
    EXPECT_EQ(&a.child(0), &b);

    b.setParent(nullptr, false);  // keeps the local pose instead
    EXPECT_FALSE(near(b.position(), pos));
    EXPECT_THROW(a.child(5), std::out_of_range);
    EXPECT_THROW(a.setParent(&a), std::invalid_argument);
}

TEST_F(EngineTest, EulerAnglesRoundTrip) {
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
    EXPECT_THROW(obj->setActive(true), NullReference);
    EXPECT_THROW(comp->note("x"), NullReference);
}

TEST_F(EngineTest, DestroyingOneComponentKeepsTheObject) {
    auto& o = scene.createObject("o");
    auto& c = o.addComponent<Recorder>();
    Ref<Recorder> comp = c;
    scene.destroy(c);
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
    keep.target = outside;

    auto& parent = scene.createObject("parent");
    parent.setPosition({10, 0, 0});
    GameObject& clone = scene.instantiate(tmpl, &parent);
    auto* ch = clone.getComponent<Holder>();
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->target.get(), &clone.child(0));
    EXPECT_EQ(ch->recorder.get(), clone.child(0).getComponent<Recorder>());
    EXPECT_EQ(clone.child(0).getComponent<Holder>()->target.get(), &outside);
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

TEST_F(EngineTest, HierarchyFlagsFollowActivationReparentingAndTemplates) {
    // A chain as deep as the scene's figures, with a component at the bottom.
    std::vector<std::string> ev;
    GameObject* chain[12];
    chain[0] = &scene.createObject("root");
    for (int i = 1; i < 12; ++i) chain[i] = &scene.createObject("link", chain[i - 1]);
    auto& r = chain[11]->addComponent<Recorder>();
    r.events = &ev;
    r.id = "r";
    frames(1);

    chain[4]->setActive(false);
    EXPECT_FALSE(chain[11]->activeInHierarchy());
    EXPECT_TRUE(chain[3]->activeInHierarchy());
    EXPECT_FALSE(r.isActiveAndEnabled());
    EXPECT_EQ(ev.back(), "r.disable");

    // Out from under the inactive link: active again, at once.
    chain[8]->setParent(chain[2]);
    EXPECT_TRUE(chain[11]->activeInHierarchy());
    EXPECT_EQ(ev.back(), "r.enable");
    chain[4]->setActive(true);  // nothing below it changes now
    EXPECT_EQ(ev.back(), "r.enable");

    // Into a template: nothing there runs.
    auto& tmpl = scene.createTemplate("tmpl");
    chain[8]->setParent(&tmpl);
    EXPECT_TRUE(chain[11]->isTemplate());
    EXPECT_FALSE(chain[11]->activeInHierarchy());
    EXPECT_EQ(ev.back(), "r.disable");
    ev.clear();
    frames(1);
    EXPECT_TRUE(ev.empty());

    // A clone of it lives in the world; an object made under a clone does too.
    GameObject& clone = scene.instantiate(tmpl, chain[0]);
    EXPECT_FALSE(clone.isTemplate());
    EXPECT_TRUE(clone.child(0).child(0).child(0).activeInHierarchy());
    EXPECT_TRUE(scene.createObject("late", &clone.child(0)).activeInHierarchy());
    EXPECT_TRUE(scene.createObject("made", &tmpl).isTemplate());

    // Back out of the templates.
    chain[8]->setParent(chain[0]);
    EXPECT_FALSE(chain[11]->isTemplate());
    EXPECT_TRUE(chain[11]->activeInHierarchy());
    EXPECT_EQ(ev.back(), "r.enable");
}

TEST_F(EngineTest, WorldPoseFollowsEveryAncestorChange) {
    auto& a = scene.createObject("a");
    auto& b = scene.createObject("b", &a);
    auto& c = scene.createObject("c", &b);
    c.setLocalPosition({0, 0, 1});
    EXPECT_TRUE(near(c.position(), {0, 0, 1}));
    EXPECT_TRUE(near(c.lossyScale(), {1, 1, 1}));
    const unsigned v0 = c.transformVersion();

    // Twice in a row with nothing read between: each shows at the bottom.
    a.setLocalEulerAngles({0, 90, 0});
    b.setLocalScale({2, 3, 4});
    EXPECT_TRUE(near(c.position(), {4, 0, 0}));
    EXPECT_NEAR(std::abs(glm::dot(c.rotation(), quatFromEuler({0, 90, 0}))), 1.0f, 1e-5f);
    EXPECT_TRUE(near(c.lossyScale(), {2, 3, 4}));
    const unsigned v1 = c.transformVersion();
    EXPECT_NE(v1, v0);

    b.setLocalEulerAngles({0, 90, 0});
    EXPECT_NEAR(std::abs(glm::dot(c.rotation(), quatFromEuler({0, 180, 0}))), 1.0f, 1e-5f);
    EXPECT_NE(c.transformVersion(), v1);
    const unsigned v2 = c.transformVersion();
    EXPECT_EQ(c.transformVersion(), v2);  // nothing moved

    // A move to another parent, the pose kept or not, is a change too.
    auto& d = scene.createObject("d");
    d.setLocalScale({5, 5, 5});
    c.setParent(&d, false);
    EXPECT_TRUE(near(c.lossyScale(), {5, 5, 5}));
    EXPECT_TRUE(near(c.position(), {0, 0, 5}));
    EXPECT_NE(c.transformVersion(), v2);
}

TEST_F(EngineTest, CloneRedirectsHandlesSetByAssignmentToo) {
    auto& outside = scene.createObject("manager");
    auto& tmpl = scene.createTemplate("gate");
    auto& label = scene.createObject("label", &tmpl);
    auto& rec = label.addComponent<Recorder>();
    auto& inner = tmpl.addComponent<Assigner>();
    inner.target = label;
    inner.recorder = rec;
    auto& outer = label.addComponent<Assigner>();
    outer.target = outside;

    GameObject& clone = scene.instantiate(tmpl);
    GameObject& cloneLabel = clone.child(0);
    const auto* ci = clone.getComponent<Assigner>();
    ASSERT_NE(ci, nullptr);
    EXPECT_EQ(ci->target.get(), &cloneLabel);
    EXPECT_EQ(ci->fromPointer.get(), &cloneLabel);
    EXPECT_EQ(ci->recorder.get(), cloneLabel.getComponent<Recorder>());
    EXPECT_EQ(ci->base.get(), cloneLabel.getComponent<Recorder>());
    // Handles to the outside still point outside; the template keeps its own.
    EXPECT_EQ(cloneLabel.getComponent<Assigner>()->target.get(), &outside);
    EXPECT_EQ(inner.target.get(), &label);
    EXPECT_EQ(inner.recorder.get(), &rec);

    // Outside a clone, assignment is a plain copy.
    Ref<GameObject> copy;
    copy = inner.target;
    EXPECT_EQ(copy.get(), &label);
}
