#include "ui/UIManager.h"

#include "core/GameManager.h"
#include "core/SaveSystem.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UITween.h"

void UIManager::start() {
    SaveSystem::LoadPlayer();
    // Applying the record to the interface, the frame rate and the main menu come here.
    GameManager::Instance()->LevelCreating();
}

void UIManager::GameFailed() {
    if (largePlayButton) largePlayButton->setActive(false);
    if (!failedCanvas) return;
    failedCanvas->setShown(true);
    if (auto* group = failedCanvas->gameObject().getComponent<engine::CanvasGroup>())
        engine::Tween::alpha(*group, 1.0f, 0.5f);
}
