/*
 * Builds the column of panes once at start and keeps them in glasses, top first. At the launch
 * ExplosionsGlasses turns punch range and taps into one number n, from which come both the tags on
 * those panes and the score multiplier. GiantEnemy reads the tags on contact, so they have to be
 * set before the giant reaches the panes.
 */
#include "world/CreateGlasses.h"

#include <string>

#include "core/GameManager.h"
#include "core/NumberFormat.h"
#include "core/Tags.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"
#include "ui/UIManager.h"

namespace {
constexpr int kPaneCount = 19;
constexpr float kPaneSpacing = 10.0f;
// The bottom pane always holds the giant.
constexpr int kMostBroken = kPaneCount - 1;
constexpr float kMostTaps = 20.0f;
}  // namespace

void CreateGlasses::start() { CreatedGlasses(); }

void CreateGlasses::CreatedGlasses() {
    glasses.clear();
    if (!glassTemplate) {
        engine::Log::error("CreateGlasses on '" + gameObject().name + "' has no pane template");
        return;
    }
    for (int i = 0; i < kPaneCount; ++i) {
        engine::GameObject& pane = scene().instantiate(*glassTemplate, glassesParent.get());
        const float y = pane.localPosition().y;
        pane.setLocalPosition({0.0f, y - kPaneSpacing * static_cast<float>(i), 0.0f});
        glasses.emplace_back(pane);

        // Pane 5 gets 5 x 0.5 + 1 = 3.5, so "3.5X".
        const std::string label =
            i == 0 ? std::string("1X") : NumberFormat::general(static_cast<float>(i) * 0.5f + 1.0f) + "X";
        if (pane.childCount() > 0)
            if (auto* text = pane.child(0).getComponent<engine::TextLabel>()) text->text = label;
        if (auto* renderer = pane.getComponent<engine::MeshRenderer>()) {
            if (static_cast<std::size_t>(i) < glassesMaterials.size())
                renderer->material = glassesMaterials[static_cast<std::size_t>(i)];
            else
                engine::Log::error("CreateGlasses on '" + gameObject().name + "' has no material for pane " +
                                   std::to_string(i));
        }
    }
}

void CreateGlasses::ExplosionsGlasses() {
    engine::Ref<UIManager> ui = UIManager::Instance();
    engine::Ref<GameManager> game = GameManager::Instance();
    if (!ui || !game) return;
    if (ui->clickCount > kMostTaps) ui->clickCount = kMostTaps;
    const float a = game->punchRange + 1.0f + ui->clickCount * 0.5f;
    // Truncation drops a half: punchRange 2 with 5 taps gives 5.5, so n is 5. Panes 0 to 4 break
    // and the multiplier is 3.5, the label of pane 5 on which the giant lands.
    const int n = static_cast<int>(a);
    explodeGlasses = static_cast<float>(n);
    game->howManyTimes = n < 20 ? static_cast<float>(n) * 0.5f + 1.0f : static_cast<float>(n) * 0.5f;
    for (int i = 0; i < static_cast<int>(glasses.size()); ++i) {
        if (!glasses[static_cast<std::size_t>(i)]) continue;
        // The second bound keeps pane 18 a floor even when n is 20, so the column still has a pane
        // that stops the fall.
        const bool breaks = i <= n - 1 && i <= kMostBroken - 1;
        glasses[static_cast<std::size_t>(i)]->setTag(breaks ? Tags::glass : Tags::floor);
    }
}
