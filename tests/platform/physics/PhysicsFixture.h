#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "support/SteppedScene.h"

// Writes down every trigger entry its object hears, as "<other object's name>".
struct TriggerLog : engine::Behaviour<TriggerLog> {
    std::vector<std::string> heard;
    std::function<void(engine::Collider&)> react;
    void onTriggerEnter(engine::Collider& other) override {
        heard.push_back(other.gameObject().name);
        if (react) react(other);
    }
};

class PhysicsTest : public testsupport::SteppedScene {
protected:
    PhysicsTest() : SteppedScene(0.02f) {}

    engine::PhysicsWorld& world() { return scene.system<engine::PhysicsWorld>(); }

    // A trigger panel: a box thin along z, as a gate panel is.
    engine::GameObject& panel(const std::string& name, engine::Vec3 at, engine::Vec3 size = {2, 2, 0.05f}) {
        auto& o = scene.createObject(name);
        o.setPosition(at);
        auto& c = o.addComponent<engine::BoxCollider>();
        c.size = size;
        c.isTrigger = true;
        o.addComponent<TriggerLog>();
        return o;
    }
    // A solid ball, as the runner's or an enemy's collider.
    engine::GameObject& ball(const std::string& name, engine::Vec3 at, float radius = 0.5f) {
        auto& o = scene.createObject(name);
        o.setPosition(at);
        o.addComponent<engine::SphereCollider>().radius = radius;
        o.addComponent<TriggerLog>();
        return o;
    }
    static const std::vector<std::string>& heard(engine::GameObject& o) { return o.getComponent<TriggerLog>()->heard; }
    using Names = std::vector<std::string>;
};
