#include "ui/UIManager.h"

#include <algorithm>
#include <string>

#include "core/DeviceVibration.h"
#include "core/GameManager.h"
#include "core/NumberFormat.h"
#include "core/SaveSystem.h"
#include "platform/device/Display.h"
#include "platform/engine/Log.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TextLabel.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UITween.h"
#include "services/ADManager.h"
#include "services/SoundManager.h"
#include "ui/AnimationManager.h"
#include "ui/Upgrades.h"

namespace {

// Upgrade prices climb along the list; past its end they go round from this entry on.
constexpr std::size_t kPriceLoopStart = 9;
constexpr float kPunchPerUpgrade = 3.0f;

engine::CanvasGroup* groupOf(const engine::Ref<engine::Canvas>& canvas) {
    return canvas ? canvas->gameObject().getComponent<engine::CanvasGroup>() : nullptr;
}

void setText(const engine::Ref<engine::ScreenText>& label, std::string text) {
    if (label) label->text = std::move(text);
}

}  // namespace

void UIManager::start() {
    LoadAllUIPreference();
    engine::Display::setVSyncCount(0);
    engine::Display::setTargetFrameRate(140);
    MainMenuAnimation();
    if (engine::Ref<GameManager> game = GameManager::Instance()) game->LevelCreating();
}

void UIManager::LoadAllUIPreference() {
    SaveSystem::LoadPlayer();
    engine::Ref<GameManager> game = GameManager::Instance();

    const int sky = playerPreferences.skyboxInfo;
    if (game && sky >= 0 && sky < static_cast<int>(game->skyboxList.size()))
        engine::RenderSettings::of(scene()).skybox = game->skyboxList[static_cast<std::size_t>(sky)];
    else
        engine::Log::error("UIManager: the saved sky " + std::to_string(sky) + " is not in the sky list");

    // A toggle that changes reports to its handler exactly as a tap would, so a saved
    // "off" reaches the sounds, the music and the vibration (and is saved again).
    const bool sound = playerPreferences.soundValue;
    const bool music = playerPreferences.musicValue;
    const bool vibrate = playerPreferences.vibrate;
    if (soundToggle) soundToggle->setIsOn(sound);
    if (musicToggle) musicToggle->setIsOn(music);
    if (vibrateToggle) vibrateToggle->setIsOn(vibrate);

    gold = playerPreferences.goldInfo;
    setText(goldTMP, NumberFormat::grouped(gold));
    setText(levelTMP, NumberFormat::level(playerPreferences.levelInfo + 1));
    setText(goldLevelTMP, NumberFormat::level(playerPreferences.goldLevelInfo));
    setText(boxLevelTMP, NumberFormat::level(playerPreferences.boxLevelInfo));
    setText(goldLevelUpTMP, NumberFormat::grouped(playerPreferences.goldLevelUpInfo));
    setText(boxLevelUpTMP, NumberFormat::grouped(playerPreferences.boxLevelUpInfo));

    if (!game) return;
    game->extraGoldValue = playerPreferences.goldValuePref;
    game->punchValue = playerPreferences.punchValuePref;
    game->PunchRange();
}

void UIManager::MainMenuAnimation() {
    engine::Ref<GameManager> game = GameManager::Instance();
    if (game && game->punchText) game->punchText->text = NumberFormat::general(game->punchValue);
    engine::Ref<AnimationManager> anim = AnimationManager::Instance();
    if (!anim) return;
    startRoutine(anim->MainMenuButtonComing());
    anim->HandAnimation();
    anim->upgradesOpen = true;
    anim->BuyingButtonAnimation();
}

void UIManager::PlayButton() {
    engine::Ref<AnimationManager> anim = AnimationManager::Instance();
    if (!anim || !anim->comingButton) return;
    anim->adsGoldActive = false;
    anim->adsBoxActive = false;
    // From this press on the upgrade buttons take no presses: nothing is bought during
    // the run, and no press in the hint's fade can bring an ad offer back.
    anim->upgradesOpen = false;
    anim->BuyingButtonReset();
    if (largePlayButton) largePlayButton->setActive(false);
    DeviceVibration::Vibrate(10);
    if (engine::Ref<GameManager> game = GameManager::Instance()) game->PlayGame();
    if (engine::Ref<SoundManager> sound = SoundManager::Instance()) sound->ButtonClickSoundFunc();

    engine::Ref<UIManager> self(this);
    auto menuLeaves = [self, anim] {
        if (self) {
            self->boxButton = false;
            self->goldButton = false;
        }
        if (anim) {
            anim->CancelMainMenuAnimation();
            anim->MainMenuButtonGoing();
        }
    };
    if (engine::CanvasGroup* hint = groupOf(holdMoveCanvas))
        engine::Tween::alpha(*hint, 0.0f, 0.1f).setOnComplete(menuLeaves);
    else
        menuLeaves();
}

void UIManager::VibrateToggleFunc(bool check) { playerPreferences.SetVibrate(check); }

void UIManager::GameFailed() {
    if (largePlayButton) largePlayButton->setActive(false);
    if (!failedCanvas) return;
    failedCanvas->setShown(true);
    if (engine::CanvasGroup* group = groupOf(failedCanvas)) {
        // A fade-out of an earlier restart must not pull the screen back down.
        engine::Tween::cancel(failedCanvas->gameObject());
        engine::Tween::alpha(*group, 1.0f, 0.5f);
    }
}

void UIManager::RestartButton() {
    if (failedCanvas) {
        failedCanvas->setShown(false);
        if (engine::CanvasGroup* group = groupOf(failedCanvas)) {
            // A fade-in still running would finish after this fade-out otherwise.
            engine::Tween::cancel(failedCanvas->gameObject());
            engine::Tween::alpha(*group, 0.0f, 0.25f);
        }
    }
    engine::Ref<GameManager> game = GameManager::Instance();
    if (!game) return;
    startRoutine(game->RestartLevelImport());
    startRoutine(game->GameReset());
}

std::optional<int> UIManager::NextLevelUpPrice(int price) const {
    const auto found = std::find(LevelUpPriceList.begin(), LevelUpPriceList.end(), price);
    if (found == LevelUpPriceList.end()) return std::nullopt;
    const auto i = static_cast<std::size_t>(found - LevelUpPriceList.begin());
    if (i + 1 < LevelUpPriceList.size()) return LevelUpPriceList[i + 1];
    // The last entry: go round from the tenth entry, or stay at the last of a short list.
    return LevelUpPriceList.size() > kPriceLoopStart ? LevelUpPriceList[kPriceLoopStart] : LevelUpPriceList.back();
}

void UIManager::RaiseUpgrade(std::size_t upgrade) {
    engine::Ref<GameManager> game = GameManager::Instance();
    if (upgrade == kGoldUpgrade) {
        // More gold for each runner enemy hit (saved by the game manager).
        if (game) game->PunchingEnemyAddGold();
        return;
    }
    // Every run starts 3 punch power stronger.
    if (!game) {
        playerPreferences.PunchValueData(playerPreferences.punchValuePref + kPunchPerUpgrade);
        return;
    }
    game->punchValue = playerPreferences.punchValuePref + kPunchPerUpgrade;
    game->PunchRange();
    if (game->punchText) game->punchText->text = NumberFormat::whole(game->punchValue);
    playerPreferences.PunchValueData(game->punchValue);
}

void UIManager::ApplyUpgrade(std::size_t upgrade, int nextPrice) {
    const UpgradeRow& row = kUpgrades[upgrade];
    RaiseUpgrade(upgrade);
    (playerPreferences.*row.setLevel)(playerPreferences.*row.level + 1);
    setText(this->*row.levelTMP, NumberFormat::level(playerPreferences.*row.level));
    (playerPreferences.*row.setPrice)(nextPrice);
    setText(this->*row.priceTMP, NumberFormat::grouped(nextPrice));
}

namespace {

void priceNotListed(const char* upgrade, int price) {
    engine::Log::warning(std::string("UIManager: the ") + upgrade + " upgrade price " + std::to_string(price) +
                         " is not in LevelUpPriceList; nothing is bought");
}

}  // namespace

void UIManager::LevelUpButton(std::size_t upgrade) {
    const UpgradeRow& row = kUpgrades[upgrade];
    if (engine::Ref<SoundManager> sound = SoundManager::Instance()) sound->LevelUpSoundFunc();
    boxButton = false;
    goldButton = false;
    this->*row.pressed = true;
    engine::Ref<AnimationManager> anim = AnimationManager::Instance();
    if (anim && (*anim).*row.adsActive) {
        if (engine::Ref<ADManager> ads = ADManager::Instance()) ads->rewardShow(row.rewardType);
    } else {
        const int price = playerPreferences.*row.price;
        const std::optional<int> next = NextLevelUpPrice(price);
        // The price is looked up before any gold is taken, and a press that cannot be
        // paid buys nothing.
        if (!next) {
            priceNotListed(row.name, price);
        } else if (playerPreferences.goldInfo >= price) {
            if (const auto& effect = this->*row.particle) effect->play();
            gold = playerPreferences.goldInfo - price;
            setText(goldTMP, NumberFormat::grouped(gold));
            playerPreferences.SetGold(gold);
            ApplyUpgrade(upgrade, *next);
        }
    }
    if (anim) anim->BuyingButtonAnimation();
}

void UIManager::LevelUpRewarded(std::size_t upgrade) {
    const UpgradeRow& row = kUpgrades[upgrade];
    if (const auto& effect = this->*row.particle) effect->play();
    engine::Ref<AnimationManager> anim = AnimationManager::Instance();
    if (anim) (*anim).*row.adsActive = false;
    boxButton = false;
    goldButton = false;
    const int price = playerPreferences.*row.price;
    if (const std::optional<int> next = NextLevelUpPrice(price))
        ApplyUpgrade(upgrade, *next);
    else
        priceNotListed(row.name, price);
    if (anim) anim->BuyingButtonAnimation();
}

void UIManager::BoxLevelUpButton() { LevelUpButton(kPunchUpgrade); }
void UIManager::GoldLevelUpButton() { LevelUpButton(kGoldUpgrade); }
void UIManager::BoxLevelUpRewarded() { LevelUpRewarded(kPunchUpgrade); }
void UIManager::GoldLevelUpRewarded() { LevelUpRewarded(kGoldUpgrade); }
