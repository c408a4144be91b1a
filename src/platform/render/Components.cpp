// Registration of the drawable components and the camera's matrices.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitive.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/ShadowCaster.h"
#include "platform/render/TextLabel.h"

namespace engine {

namespace {
// Survivors keep their relative order, which Camera::main relies on when it takes the first usable
// camera.
template <class T>
void dropEmpty(std::vector<Ref<T>>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<T>& r) { return !r; }), list.end());
}
// The same, the entries' keys kept beside them and those of the dropped ones given back.
template <class T, class Pool>
void dropEmpty(std::vector<Ref<T>>& list, std::vector<std::uint32_t>& keys, Pool& pool) {
    // Keys move in step with their entries: a list of A, empty, C with keys 4, 7, 9 becomes A, C
    // with keys 4, 9, and 7 goes back to the pool.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) {
            pool.free.push_back(keys[i]);
            continue;
        }
        if (kept != i) {
            list[kept] = std::move(list[i]);
            keys[kept] = keys[i];
        }
        ++kept;
    }
    list.resize(kept);
    keys.resize(kept);
}
}  // namespace

void RenderRegistry::compact() {
    dropEmpty(cameras_);
    dropEmpty(meshes_, meshKeys_, meshKeyPool_);
    dropEmpty(labels_);
    dropEmpty(shadows_, shadowKeys_, shadowKeyPool_);
    // Taken after the drops, so it counts survivors only.
    kept_ = size();
    added_ = 0;
}

void Camera::awake() { scene().system<RenderRegistry>().add(*this); }
// The shadow flag comes out the same whichever component wakes first: a renderer looks for a
// caster here, and a caster waking later sets the flag on the renderers already there.
void MeshRenderer::awake() {
    scene().system<RenderRegistry>().add(*this);
    shadowFromCaster_ = gameObject().getComponent<ShadowCaster>() != nullptr;
}

void ShadowCaster::awake() {
    scene().system<RenderRegistry>().add(*this);
    for (MeshRenderer* m : gameObject().getComponents<MeshRenderer>()) m->shadowFromCaster_ = true;
}

void ShadowCaster::onDestroy() {
    bool another = false;
    // The caster being destroyed can still be listed, so it must not count itself; the flag stays
    // set while another caster remains.
    for (ShadowCaster* s : gameObject().getComponents<ShadowCaster>()) another = another || s != this;
    for (MeshRenderer* m : gameObject().getComponents<MeshRenderer>()) m->shadowFromCaster_ = another;
}
void TextLabel::awake() { scene().system<RenderRegistry>().add(*this); }

Camera* Camera::main(Scene& scene) {
    if (auto* settings = scene.findSystem<RenderSettings>())
        if (Camera* chosen = settings->mainCamera.get(); chosen && chosen->isActiveAndEnabled()) return chosen;
    if (auto* registry = scene.findSystem<RenderRegistry>())
        for (const auto& ref : registry->cameras())
            if (Camera* c = ref.get(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

Mat4 Camera::viewMatrix() const {
    const GameObject& o = gameObject();
    Quat r = o.rotation();
    Vec3 p = o.position();
    // The conjugate is the inverse only for a unit quaternion. The object's scale is left out. An
    // unrotated camera at z = -10 sees the world origin at view z = -10, in front of it.
    Mat4 inverseRotation = glm::mat4_cast(glm::conjugate(r));
    Mat4 view = inverseRotation * glm::translate(Mat4(1.0f), -p);
    // Left-handed world (z forward) to OpenGL's view space (looking down -z).
    return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * view;
}

Mat4 Camera::projectionMatrix(float aspect) const {
    // Written as a negated test so that NaN also falls back to 1.
    if (!(aspect > 1e-6f) || !std::isfinite(aspect)) aspect = 1.0f;
    float fov = std::clamp(std::isfinite(fieldOfView) ? fieldOfView : 60.0f, 1.0f, 179.0f);
    if (std::isfinite(narrowestAspect) && aspect < narrowestAspect) {
        // Half the view's width is the half-angle's tangent times aspect, so dividing by aspect
        // holds it constant. With 60 degrees, narrowestAspect 1 and aspect 0.5, the vertical view
        // becomes about 98 degrees.
        const float halfTan = std::tan(glm::radians(fov) * 0.5f) * narrowestAspect / aspect;
        fov = std::clamp(glm::degrees(2.0f * std::atan(halfTan)), 1.0f, 179.0f);
    }
    float nearPlane = std::isfinite(nearClipPlane) ? std::max(nearClipPlane, 1e-4f) : 0.3f;
    float farPlane = std::isfinite(farClipPlane) ? farClipPlane : 1000.0f;
    // Far must lie beyond near or the projection divides by zero; near 0.3 with far 0.2 gives far
    // 1.6.
    if (farPlane <= nearPlane * 1.001f) farPlane = nearPlane * 2.0f + 1.0f;
    return glm::perspective(glm::radians(fov), aspect, nearPlane, farPlane);
}

Vec3 Camera::worldToScreenPoint(const Vec3& world, int screenWidth, int screenHeight) const {
    float w = static_cast<float>(std::max(screenWidth, 1));
    float h = static_cast<float>(std::max(screenHeight, 1));
    Vec4 clip = projectionMatrix(w / h) * viewMatrix() * Vec4(world, 1.0f);
    float depth = glm::dot(world - gameObject().position(), gameObject().forward());
    // A point level with the camera has no projection, so it gets the screen centre and its depth.
    if (std::abs(clip.w) < 1e-8f) return {w * 0.5f, h * 0.5f, depth};
    // Behind the camera w is negative and the division mirrors x and y, so check the sign of z
    // before using the position.
    Vec3 ndc = Vec3(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * w, (ndc.y * 0.5f + 0.5f) * h, depth};
}

MeshBounds primitiveBounds(PrimitiveMesh mesh) {
    switch (mesh) {
        case PrimitiveMesh::Capsule:
        case PrimitiveMesh::Cylinder: return {-0.5f, -1.0f, -0.5f, 0.5f, 1.0f, 0.5f};
        case PrimitiveMesh::Torus: return {-0.65f, -0.15f, -0.65f, 0.65f, 0.15f, 0.65f};
        case PrimitiveMesh::Plane: return {-5.0f, 0.0f, -5.0f, 5.0f, 0.0f, 5.0f};
        case PrimitiveMesh::Quad: return {-0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 0.0f};
        // Kinds without a case get the unit cube, so a larger mesh needs its own case.
        default: return {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    }
}

}  // namespace engine
