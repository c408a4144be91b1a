#pragma once
// A soft round blob shadow drawn on the horizontal plane y = groundHeight, straight
// below the object. It fades as the object rises above the ground and is not drawn
// when the object is below it.
#include "platform/engine/Component.h"

namespace engine {

class ShadowCaster : public Behaviour<ShadowCaster> {
public:
    ShadowCaster() = default;
    ShadowCaster(float groundHeight, float radius) : groundHeight(groundHeight), radius(radius) {}

    float groundHeight = 0.0f;  // world y of the ground
    float radius = 0.5f;        // world units
    float opacity = 1.0f;       // times the scene's shadow opacity
    // Height above the ground at which the shadow has faded out completely.
    float fadeHeight = 8.0f;

protected:
    // Tell the object's mesh renderers that their shadow is drawn here.
    void awake() override;
    void onDestroy() override;
};

}  // namespace engine
