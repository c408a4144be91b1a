#pragma once
// On the root of the end ring: builds the column of 19 numbered glass panes below the
// ring ("1X" at the top, then 1.5X, 2X ... 10X, 10 units apart), and, when the giant is
// launched, decides from the punch range and the taps how many of them break.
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
    // The launch: n = punchRange + 1 + taps x 0.5 (taps capped at 20, which lowers
    // UIManager::clickCount), truncated. The top min(n, 18) panes are tagged "glass",
    // the others "floor"; the multiplier howManyTimes is n x 0.5 + 1 below 20, 10 at 20.
    void ExplosionsGlasses();

protected:
    void start() override;
};
