#pragma once
// A camera on a scene object: it looks along the object's forward (+z), up is the
// object's up. The renderer draws through the main camera (see main()).
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class Scene;

class Camera : public Behaviour<Camera> {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    // On a screen narrower than this width / height the vertical view widens, so that the
    // view keeps the width it has at this shape (0: the vertical view never changes).
    float narrowestAspect = 0.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Vec4 backgroundColor{0.45f, 0.70f, 0.95f, 1};  // used when the scene has no sky

    // RenderSettings::mainCamera when it is set and enabled, else the first active and
    // enabled camera of the scene, else nullptr.
    static Camera* main(Scene& scene);

    // World to view, in OpenGL's view convention (looking down -z): the world is
    // left-handed (z forward), so this flips z.
    Mat4 viewMatrix() const;
    // Perspective projection for a viewport of this width / height (OpenGL clip space).
    Mat4 projectionMatrix(float aspect) const;
    // Pixel position (from the bottom-left) of a world point on a screen of this size;
    // z is the distance in front of the camera (negative behind it).
    Vec3 worldToScreenPoint(const Vec3& world, int screenWidth, int screenHeight) const;

protected:
    void awake() override;
};

}  // namespace engine
