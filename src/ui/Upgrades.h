#pragma once
// The two upgrades of the shop, one row each: the punch upgrade (row 0) and the gold
// upgrade (row 1). The presses, the ad grants and the buttons' refresh run one path
// over these rows; only what an upgrade raises differs (UIManager::RaiseUpgrade).
#include <array>

#include "core/PlayerData.h"
#include "ui/AnimationManager.h"
#include "ui/UIManager.h"

struct UpgradeRow {
    const char* name;  // in log lines: "punch", "gold"
    int rewardType;    // reward type code of its rewarded ad
    // The record: the upgrade's level and next price, and their change operations.
    int PlayerData::*level;
    int PlayerData::*price;
    void (PlayerData::*setLevel)(int);
    void (PlayerData::*setPrice)(int);
    // The interface manager: labels, icon, ad icon, effect, last-pressed flag.
    engine::Ref<engine::ScreenText> UIManager::*levelTMP;
    engine::Ref<engine::ScreenText> UIManager::*priceTMP;
    engine::Ref<engine::Image> UIManager::*icon;
    engine::SpritePtr UIManager::*adSprite;
    engine::Ref<engine::ParticleSystem> UIManager::*particle;
    bool UIManager::*pressed;
    // The animation manager: the button and its ad offer flag.
    engine::Ref<engine::GameObject> AnimationManager::*button;
    bool AnimationManager::*adsActive;
};

inline constexpr std::array<UpgradeRow, 2> kUpgrades{{
    {"punch", 0, &PlayerData::boxLevelInfo, &PlayerData::boxLevelUpInfo, &PlayerData::SetBoxLevelInfo,
     &PlayerData::SetBoxLevelUpInfo, &UIManager::boxLevelTMP, &UIManager::boxLevelUpTMP, &UIManager::boxUI,
     &UIManager::adsSpriteOrange, &UIManager::punchLevelUpParticle, &UIManager::boxButton,
     &AnimationManager::buyingBoxButton, &AnimationManager::adsBoxActive},
    {"gold", 1, &PlayerData::goldLevelInfo, &PlayerData::goldLevelUpInfo, &PlayerData::SetGoldLevelInfo,
     &PlayerData::SetGoldLevelUpInfo, &UIManager::goldLevelTMP, &UIManager::goldLevelUpTMP, &UIManager::goldUI,
     &UIManager::adsSpriteTour, &UIManager::goldLevelUpParticle, &UIManager::goldButton,
     &AnimationManager::buyingGoldButton, &AnimationManager::adsGoldActive},
}};
inline constexpr std::size_t kPunchUpgrade = 0;
inline constexpr std::size_t kGoldUpgrade = 1;
