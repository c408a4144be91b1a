#pragma once
// An arithmetic gate: before its first frame it rolls each panel's operation and writes
// it on the panel's label ("+37", "-5", "X3", "÷2"), colouring the panel blue for "+"
// and "X" and red for "-" and "÷". A two-panel gate (obstacleId 0) rolls a left panel
// (additive numbers 0 to 79) and a right one (0 to 99); any other obstacleId is one
// panel (0 to 99). "X" and "÷" take 2, 3, 4 or 5. The gate does nothing when touched:
// the runner reads the label of the panel it passes.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"

class ObstacleRandom : public engine::Behaviour<ObstacleRandom> {
public:
    int obstacleId = 0;  // 0: two panels, left and right; otherwise one panel
    engine::MaterialPtr blueM;  // panel surface for "+" and "X"
    engine::MaterialPtr redM;   // panel surface for "-" and "÷"
    std::vector<float> multiplicationDivideList;  // operands of "X" and "÷", refilled by every roll
    std::vector<std::string> markingList;         // the operators, refilled by every roll
    engine::Ref<engine::TextLabel> leftTMP;
    engine::Ref<engine::TextLabel> rightTMP;
    engine::Ref<engine::MeshRenderer> leftMesh;
    engine::Ref<engine::MeshRenderer> rightMesh;
    engine::Ref<engine::TextLabel> TMP;            // the single panel's label
    engine::Ref<engine::MeshRenderer> meshSolo;   // the single panel's surface

    // Rolls the gate again: operators first (left, then right), then the operands.
    void RandomOperation();

protected:
    void start() override;

private:
    // Colours one panel and writes its label for the operator op; additive numbers are
    // drawn from 0 to additiveBound - 1.
    void Apply(const std::string& op, engine::MeshRenderer& mesh, engine::TextLabel& label, int additiveBound);
};
