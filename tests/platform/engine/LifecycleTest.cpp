/*
 * Checks when the engine calls a behaviour's lifecycle methods, along with lookup, frame time,
 * random numbers, posted work and updates that throw. Most tests attach Recorders that write to
 * one local list, step the scene with frames and compare the list, so a missing, extra or
 * misplaced call fails. Components on active objects awake before their list is set, so those
 * lists begin with start. To see awake as well, a test goes through a template or an inactive
 * parent.
 */
#include "EngineFixture.h"

using namespace engine;

namespace {
// Matches the id together with its dot at position 0, so "r" keeps "r.start" but not "r2.start";
// the order stays as recorded.
std::vector<std::string> only(const std::vector<std::string>& all, const std::string& id) {
    std::vector<std::string> out;
    for (auto& e : all)
        if (e.rfind(id + ".", 0) == 0) out.push_back(e);
    return out;
}

// Clones its template during its update, the way a spawner would.
struct Spawner : Behaviour<Spawner> {
    Ref<GameObject> tmpl;
    bool done = false;
    void update() override {
        // Without this guard the second frame would add another clone and more "c." events.
        if (done) return;
        done = true;
        scene().instantiate(*tmpl);
    }
};

// Registers the first of its kind, like the game's managers.
struct Finder : Behaviour<Finder> {
    Finder* found = nullptr;
    // Runs inside addComponent, so a component must already be findable during its own awake.
    void awake() override { found = scene().findFirst<Finder>(); }
};
}  // namespace

TEST_F(EngineTest, LifecycleOrderOfAStartingObject) {
    std::vector<std::string> ev;
    auto& o = scene.createObject("o");
    auto& r = o.addComponent<Recorder>();
    r.events = &ev;
    r.id = "r";
    // awake ran at creation, before events was set; the rest is observable.
    frames(2);
    // start comes once, just before the first update; the second frame has only update and late.
    EXPECT_EQ(ev, (std::vector<std::string>{"r.start", "r.update", "r.late", "r.update", "r.late"}));
}

TEST_F(EngineTest, CloneDuringFrameAwakesAtOnceAndStartsBeforeFirstUpdate) {
    std::vector<std::string> ev;
    auto& tmpl = scene.createTemplate("t");
    auto& rt = tmpl.addComponent<Recorder>();
    // The template's Recorder does not run, and the clone copies events and id from it. That is
    // why even the clone's awake is recorded.
    rt.events = &ev;
    rt.id = "c";
    auto& sp = scene.createObject("spawner").addComponent<Spawner>();
    sp.tmpl = tmpl;
    frames(1);
    // instantiate runs awake and enable itself, in the middle of frame 1. start, update and late
    // all wait for frame 2.
    EXPECT_EQ(only(ev, "c"), (std::vector<std::string>{"c.awake", "c.enable"}));
    frames(1);
    EXPECT_EQ(only(ev, "c"), (std::vector<std::string>{"c.awake", "c.enable", "c.start", "c.update", "c.late"}));
}

TEST_F(EngineTest, InactiveObjectsWaitForActivation) {
    std::vector<std::string> ev;
    auto& parent = scene.createObject("p");
    // Must come before the Recorder is added: under an inactive parent its awake is held back, so
    // the list is set in time to record it.
    parent.setActive(false);
    auto& child = scene.createObject("c", &parent);
    auto& r = child.addComponent<Recorder>();
    r.events = &ev;
    r.id = "r";
    frames(1);
    EXPECT_TRUE(ev.empty());
    EXPECT_FALSE(child.activeInHierarchy());
    // The child's own flag stays true; only the parent's makes it inactive in the hierarchy.
    EXPECT_TRUE(child.activeSelf());
    parent.setActive(true);
    // No frame has run since setActive, so both calls were made inside it.
    EXPECT_EQ(ev, (std::vector<std::string>{"r.awake", "r.enable"}));
    frames(1);
    parent.setActive(false);
    EXPECT_EQ(ev.back(), "r.disable");
    ev.clear();
    frames(1);
    EXPECT_TRUE(ev.empty());
    scene.destroy(parent);
    frames(1);
    // The object was already inactive, so destruction adds no second disable.
    EXPECT_EQ(ev, (std::vector<std::string>{"r.destroy"}));
}

TEST_F(EngineTest, DisabledComponentSkipsUpdatesButKeepsItsObject) {
    std::vector<std::string> ev;
    auto& r = scene.createObject("o").addComponent<Recorder>();
    r.events = &ev;
    r.id = "r";
    frames(1);
    r.setEnabled(false);
    r.setEnabled(false);
    ev.clear();
    frames(1);
    EXPECT_TRUE(ev.empty());
    r.setEnabled(true);
    // Only enable comes back, and at once; awake is not repeated.
    EXPECT_EQ(ev, (std::vector<std::string>{"r.enable"}));
}

TEST_F(EngineTest, FindReturnsFirstLiveActiveComponent) {
    auto& a = scene.createObject("a").addComponent<Finder>();
    auto& b = scene.createObject("b").addComponent<Finder>();
    EXPECT_EQ(a.found, &a);
    // Both exist by the time b awakes, and the lookup gives the one created first.
    EXPECT_EQ(b.found, &a);
    a.gameObject().setActive(false);
    EXPECT_EQ(scene.findFirst<Finder>(), &b);
}

TEST_F(EngineTest, TimeIsClampedAndScaled) {
    scene.frame(2.0f);
    // A 2 s frame is cut to 1/3 s, while the unscaled time keeps the full 2 s.
    EXPECT_FLOAT_EQ(scene.time().deltaTime, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(scene.time().unscaledDeltaTime, 2.0f);
    scene.time().timeScale = 0.5f;
    scene.frame(0.1f);
    // 0.1 s at a scale of 0.5 gives 0.05 s.
    EXPECT_FLOAT_EQ(scene.time().deltaTime, 0.05f);
    scene.frame(-1.0f);
    EXPECT_FLOAT_EQ(scene.time().deltaTime, 0.0f);
}

TEST_F(EngineTest, RandomRangesAndReproducibility) {
    SeededRandom a(7), b(7);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = a.range(-250, 250);
        ASSERT_EQ(v, b.range(-250, 250));
        ASSERT_GE(v, -250);
        // The upper bound is excluded for integers, so 249 is the highest value; the float range
        // below may reach its upper bound.
        ASSERT_LT(v, 250);
        sawLow |= v == -250;
        sawHigh |= v == 249;
        const float f = a.range(0.5f, 2.0f);
        // Drawn only to keep b in step with a; otherwise the next integers would differ.
        b.range(0.5f, 2.0f);
        ASSERT_GE(f, 0.5f);
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(a.range(3, 3), 3);  // empty range gives its lower bound
    // Every value of a small range is about equally likely.
    int counts[4] = {};
    for (int i = 0; i < 40000; ++i) ++counts[a.range(0, 4)];
    // 40000 draws over 4 values give 10000 each; 500 is between five and six standard deviations
    // (about 87).
    for (int c : counts) EXPECT_NEAR(c, 10000, 500);
}

TEST_F(EngineTest, FrameQueueRunsPostedWorkOnTheFrameThread) {
    std::vector<int> ran;
    std::thread t([&] {
        for (int i = 0; i < 3; ++i) scene.frameQueue().post([&ran, i] { ran.push_back(i); });
    });
    // The thread has finished here, so an empty list shows that post only queues the work.
    t.join();
    EXPECT_TRUE(ran.empty());
    frames(1);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

TEST_F(EngineTest, ThrowingStepIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Behaviour<Thrower> {
        Ref<GameObject> missing;
        // The handle is never set, so using it throws in each update.
        void update() override { missing->setActive(false); }
    };
    std::vector<std::string> ev;
    scene.createObject("t").addComponent<Thrower>();
    auto& r = scene.createObject("r").addComponent<Recorder>();
    r.events = &ev;
    r.id = "r";
    frames(1);
    // The thrower was created first, so its update fails before the Recorder's turn; the full list
    // shows the rest still ran.
    EXPECT_EQ(only(ev, "r"), (std::vector<std::string>{"r.start", "r.update", "r.late"}));
    bool logged = false;
    for (auto& l : Log::captured()) logged |= l.level == LogLevel::Error;
    EXPECT_TRUE(logged);
}

TEST_F(EngineTest, UpdatesRunInOrderOfRegistrationAmongComponentsWithoutThem) {
    // Components with only an update, only a late update, or neither, interleaved.
    struct Early : Behaviour<Early> {
        std::vector<std::string>* events = nullptr;
        void update() override { events->push_back("early.update"); }
    };
    struct Late : Behaviour<Late> {
        std::vector<std::string>* events = nullptr;
        void lateUpdate() override { events->push_back("late.late"); }
    };
    struct Plain : Behaviour<Plain> {};
    std::vector<std::string> ev;
    auto record = [&](const std::string& id) {
        auto& r = scene.createObject(id).addComponent<Recorder>();
        r.events = &ev;
        r.id = id;
        scene.createObject("plain").addComponent<Plain>();
        return &r;
    };
    Recorder* a = record("a");
    // Early and Late use events without a null check, so it must be set before the first frame.
    scene.createObject("early").addComponent<Early>().events = &ev;
    Recorder* b = record("b");
    scene.createObject("late").addComponent<Late>().events = &ev;
    record("c");
    frames(2);

    // Off and on again (and a whole object away and back): each keeps its place.
    b->setEnabled(false);
    b->setEnabled(true);
    a->gameObject().setActive(false);
    a->gameObject().setActive(true);
    // Drops the first two frames and the events of the toggling, leaving only what the next two
    // frames do.
    ev.clear();
    frames(2);
    // Follows creation order a, early, b, late, c in each phase, with components lacking that
    // phase's method left out.
    const std::vector<std::string> frame = {"a.update", "early.update", "b.update", "c.update",
                                            "a.late",   "b.late",       "late.late", "c.late"};
    std::vector<std::string> two = frame;
    two.insert(two.end(), frame.begin(), frame.end());
    EXPECT_EQ(ev, two);
}
