// Registration of the managers: one instance per type, reached through Instance().
#include <gtest/gtest.h>

#include <memory>

#include "core/Singleton.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "support/CapturedLog.h"

namespace {

// Two empty types, so a test can show that registering one leaves the other's Instance() empty.
struct RadioManager : Singleton<RadioManager> {};
struct TowerManager : Singleton<TowerManager> {};

// Reads a manager during its own creation step, as a manager's own creation work does.
struct RegisteredFirst : Singleton<RegisteredFirst> {
    bool sawItself = false;
    void awake() override {
        // The base step has to come first. It registers this manager, so the Instance() read on
        // the next line finds it; read before the base step, the slot would not hold it yet.
        Singleton<RegisteredFirst>::awake();
        sawItself = Instance().get() == this;
    }
};

class SingletonTest : public ::testing::Test {
protected:
    testsupport::CapturedLog capturedLog;
    // Declared after capturedLog, so it is destroyed first and the log capture outlives the
    // scene's teardown. Held by pointer so that a test can end one scene and start another.
    std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>(1);
};

TEST_F(SingletonTest, TheFirstManagerRegistersAndSurvivesSceneLoads) {
    EXPECT_FALSE(RadioManager::Instance());
    auto& object = scene->createObject("Radio");
    auto& radio = object.addComponent<RadioManager>();
    EXPECT_EQ(RadioManager::Instance().get(), &radio);
    EXPECT_TRUE(object.survivesSceneLoad());
    EXPECT_FALSE(TowerManager::Instance()) << "one slot per manager type";
}

TEST_F(SingletonTest, ASecondManagerNeverTakesOver) {
    auto& first = scene->createObject("Radio").addComponent<RadioManager>();
    auto& otherObject = scene->createObject("Spare");
    otherObject.addComponent<RadioManager>();
    // The frame gives a removal requested for the spare the chance to take effect, so the checks
    // below see the settled state.
    scene->frame(1.0f / 60);
    // The search still finds the registered one first, so the spare is left alone.
    EXPECT_EQ(RadioManager::Instance().get(), &first);
    EXPECT_NE(otherObject.getComponent<RadioManager>(), nullptr);
    EXPECT_FALSE(otherObject.survivesSceneLoad());
}

TEST_F(SingletonTest, AManagerFoundInsteadOfTheRegisteredOneLosesItsComponentOnly) {
    auto& firstObject = scene->createObject("Radio");
    auto& first = firstObject.addComponent<RadioManager>();
    firstObject.setActive(false);  // the search now skips the registered manager
    auto& otherObject = scene->createObject("Spare");
    otherObject.addComponent<RadioManager>();
    // A destroyed component goes at the end of a frame, so the lookups below are made only after
    // one has run.
    scene->frame(1.0f / 60);
    EXPECT_EQ(RadioManager::Instance().get(), &first);
    EXPECT_EQ(otherObject.getComponent<RadioManager>(), nullptr);
    EXPECT_EQ(otherObject.componentCount(), 0);
    // Both objects count: Radio is inactive but still a root, and Spare remains without its
    // component.
    EXPECT_EQ(scene->roots().size(), 2u) << "its object stays";
}

TEST_F(SingletonTest, AManagerOnAnInactiveObjectRegistersWhenItWakes) {
    auto& object = scene->createObject("Radio");
    object.setActive(false);
    // Adding the component to an inactive object postpones its creation step, so Instance() stays
    // empty until setActive(true) runs it.
    auto& radio = object.addComponent<RadioManager>();
    EXPECT_FALSE(RadioManager::Instance());
    object.setActive(true);
    EXPECT_EQ(RadioManager::Instance().get(), &radio);
}

TEST_F(SingletonTest, ADestroyedManagerReadsEmptyAndTheNextOneRegisters) {
    auto& object = scene->createObject("Radio");
    object.addComponent<RadioManager>();
    // Only requests the destruction; the frame that follows carries it out and empties the slot.
    scene->destroy(object);
    scene->frame(1.0f / 60);
    EXPECT_FALSE(RadioManager::Instance());
    auto& next = scene->createObject("Radio2").addComponent<RadioManager>();
    EXPECT_EQ(RadioManager::Instance().get(), &next);
}

TEST_F(SingletonTest, EachNewSceneRegistersItsOwnManagers) {
    scene->createObject("Radio").addComponent<RadioManager>();
    // Reset before the new scene is made. A plain assignment would build scene 2 while scene 1 and
    // its registered manager were still alive.
    scene.reset();
    EXPECT_FALSE(RadioManager::Instance()) << "gone with its scene";
    scene = std::make_unique<engine::Scene>(2);
    auto& fresh = scene->createObject("Radio").addComponent<RadioManager>();
    EXPECT_EQ(RadioManager::Instance().get(), &fresh);
    EXPECT_EQ(&RadioManager::Instance()->scene(), scene.get());
}

TEST_F(SingletonTest, AnOverridingCreationStepSeesItselfRegisteredAfterTheBaseStep) {
    auto& manager = scene->createObject("Manager").addComponent<RegisteredFirst>();
    EXPECT_TRUE(manager.sawItself);
}

}  // namespace
