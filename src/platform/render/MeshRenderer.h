#pragma once
// Draws one built-in mesh with a material at its object's world transform.
// Without a material it draws plain light grey.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Primitive.h"

namespace engine {

class MeshRenderer : public Behaviour<MeshRenderer> {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(PrimitiveMesh mesh, std::shared_ptr<Material> material = nullptr)
        : mesh(mesh), material(std::move(material)) {}

    PrimitiveMesh mesh = PrimitiveMesh::Box;
    std::shared_ptr<Material> material;
    // Transparent objects draw by sortingOrder (lower first), then back to front.
    int sortingOrder = 0;
    // A soft round shadow on the ground below the object (see ShadowCaster for its
    // ground height and size; without one the scene's default ground height is used
    // and the radius follows the object's scale).
    bool castShadows = false;

    // True while the object carries a ShadowCaster, which then draws its shadow.
    bool shadowFromCaster() const { return shadowFromCaster_; }

protected:
    void awake() override;

private:
    friend class ShadowCaster;
    bool shadowFromCaster_ = false;
};

}  // namespace engine
