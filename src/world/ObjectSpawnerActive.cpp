/*
 * Starts one endless tween, its end points fixed from local x at start.
 */
#include "world/ObjectSpawnerActive.h"

#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"

void ObjectSpawnerActive::start() {
    engine::GameObject& self = gameObject();
    engine::Tween::moveLocalX(self, self.localPosition().x + 2.5f, 1.0f).setPingPong();
}
