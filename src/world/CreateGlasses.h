#pragma once
// On the root of the end ring: builds the column of 19 numbered glass panes below the
// ring ("1X" at the top, then 1.5X, 2X ... 10X, 10 units apart).
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/render/Material.h"

class CreateGlasses : public engine::Behaviour<CreateGlasses> {
public:
    float explodeGlasses = 0;                             // panes that break
    std::vector<engine::Ref<engine::GameObject>> glasses;  // the panes, index 0 at the top
    engine::Ref<engine::GameObject> glassesParent;        // parent of the panes
    engine::Ref<engine::GameObject> glassTemplate;        // one pane; its label on its first child
    std::vector<engine::MaterialPtr> glassesMaterials;    // one per pane, at least 19
    engine::Ref<engine::GameObject> giantEnemy;           // the giant that is punched
    engine::Ref<engine::GameObject> danceGiantEnemy;      // the giant dancing before the hit

    void CreatedGlasses();

protected:
    void start() override;
};
