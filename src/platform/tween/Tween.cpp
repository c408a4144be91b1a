/*
 * The free functions of the tween interface, each passing its call to the TweenEngine of the
 * current scene. They keep no state of their own; timing, handles and cancelling are the engine's
 * work. The single-axis forms use the same engine calls as the whole-vector forms, narrowed by an
 * axis mask.
 */
#include "platform/tween/Tween.h"

#include "platform/engine/Scene.h"
#include "platform/tween/TweenEngine.h"

namespace engine::Tween {

namespace {
// Looked up anew on each call, so a tween belongs to the scene that is current at that moment,
// whichever object it moves. After a scene change, cancel(), isTweening() and runningCount() ask
// the new scene's engine and do not see tweens of the old one.
TweenEngine& engineOfScene() { return Scene::current().system<TweenEngine>(); }
constexpr auto X = TweenEngine::kAxisX;
constexpr auto Y = TweenEngine::kAxisY;
constexpr auto Z = TweenEngine::kAxisZ;
}  // namespace

TweenHandle moveLocal(GameObject& obj, const Vec3& to, float seconds) {
    return engineOfScene().moveLocal(obj, to, seconds);
}
TweenHandle moveLocalX(GameObject& obj, float to, float seconds) {
    // The zeros are only fillers: the mask keeps the engine from writing y and z, so those stay
    // free for other tweens or code to move.
    return engineOfScene().moveLocal(obj, {to, 0, 0}, seconds, X);
}
TweenHandle moveLocalY(GameObject& obj, float to, float seconds) {
    return engineOfScene().moveLocal(obj, {0, to, 0}, seconds, Y);
}
TweenHandle moveLocalZ(GameObject& obj, float to, float seconds) {
    return engineOfScene().moveLocal(obj, {0, 0, to}, seconds, Z);
}
TweenHandle move(GameObject& obj, const Vec3& to, float seconds) { return engineOfScene().move(obj, to, seconds); }
TweenHandle moveX(GameObject& obj, float to, float seconds) {
    return engineOfScene().move(obj, {to, 0, 0}, seconds, X);
}
TweenHandle moveY(GameObject& obj, float to, float seconds) {
    return engineOfScene().move(obj, {0, to, 0}, seconds, Y);
}
TweenHandle moveZ(GameObject& obj, float to, float seconds) {
    return engineOfScene().move(obj, {0, 0, to}, seconds, Z);
}
TweenHandle rotateLocal(GameObject& obj, const Vec3& eulerTo, float seconds) {
    return engineOfScene().rotateLocal(obj, eulerTo, seconds);
}
TweenHandle rotateAround(GameObject& obj, const Vec3& localAxis, float degrees, float seconds) {
    return engineOfScene().rotateAround(obj, localAxis, degrees, seconds);
}
TweenHandle scale(GameObject& obj, const Vec3& to, float seconds) { return engineOfScene().scale(obj, to, seconds); }
TweenHandle value(GameObject& owner, float from, float to, float seconds, std::function<void(float)> onUpdate) {
    return engineOfScene().value(owner, from, to, seconds, std::move(onUpdate));
}
TweenHandle property(GameObject& owner, std::function<float()> get, std::function<void(float)> set, float to,
                     float seconds) {
    return engineOfScene().property(owner, std::move(get), std::move(set), to, seconds);
}
void cancel(GameObject& obj) { engineOfScene().cancel(obj); }
bool isTweening(const GameObject& obj) { return engineOfScene().isTweening(obj); }
int runningCount() { return engineOfScene().runningCount(); }

}  // namespace engine::Tween
