#pragma once
// Base of the game's managers: each manager type T has one registered instance,
// reached from anywhere through T::Instance() at the moment it is needed.
//
//   class GameManager : public Singleton<GameManager> { ... };
//   GameManager::Instance()->PlayGame();
//
// The registration happens in the creation step (awake). A manager that needs its own
// creation work overrides awake() and calls Singleton<T>::awake() first.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"

template <class T>
class Singleton : public engine::Behaviour<T> {
public:
    // The registered manager; empty before the first one wakes up, and empty again once
    // it has been destroyed (for example with the scene that held it).
    static engine::Ref<T> Instance() { return instance; }

protected:
    void awake() override {
        engine::Scene& scene = this->scene();
        if (!instance) {
            // Nothing registered yet, or the registered one is gone with its scene.
            instance = scene.template findFirst<T>();
        } else if (T* found = scene.template findFirst<T>(); found && found != instance.get()) {
            // A second manager of the same kind: only the component goes, its object stays.
            scene.destroy(*found);
        }
        if (T* fresh = scene.template findFirst<T>()) fresh->gameObject().markSurviveSceneLoad();
    }

private:
    static inline engine::Ref<T> instance;
};
