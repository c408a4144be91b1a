#pragma once
// The interface manager: owns the progress record and every screen layer and label of
// the interface. At start it loads the progress and has the game manager build the level.
#include <cstddef>
#include <optional>
#include <vector>

#include "core/PlayerData.h"
#include "core/Singleton.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Toggle.h"

class UIManager : public Singleton<UIManager> {
public:
    engine::Ref<engine::Canvas> holdMoveCanvas;  // start hint; faded by its canvas group only
    engine::Ref<engine::Canvas> failedCanvas;    // level failed, with the restart button
    engine::Ref<engine::Canvas> mainMenuCanvas;  // main menu and heads-up display
    engine::Ref<engine::Canvas> clickCanvas;     // tap screen
    engine::Ref<engine::Canvas> gameEndCanvas;   // level end
    engine::Ref<engine::ScreenText> goldTMP;
    engine::Ref<engine::ScreenText> levelTMP;  // "Level " followed by levelInfo + 1
    engine::Ref<engine::ScreenText> goldLevelTMP;
    engine::Ref<engine::ScreenText> boxLevelTMP;
    engine::Ref<engine::ScreenText> goldLevelUpTMP;
    engine::Ref<engine::ScreenText> boxLevelUpTMP;
    engine::Ref<engine::ScreenText> timeTMP;
    engine::Ref<engine::ScreenText> clickTMP;
    engine::Ref<engine::ParticleSystem> windlessGiant;  // set at run time
    engine::Ref<engine::GameObject> playerParent;       // the runner's resting parent
    float clickCount = 0;
    int gold = 0;
    bool boxButton = false;
    bool goldButton = false;
    engine::Ref<engine::Image> goldUI;
    engine::Ref<engine::Image> boxUI;
    engine::SpritePtr goldSprite;
    engine::SpritePtr adsSpriteOrange;
    engine::SpritePtr adsSpriteTour;
    std::vector<int> LevelUpPriceList;
    engine::Ref<engine::GameObject> largePlayButton;
    engine::Ref<engine::Toggle> soundToggle;
    engine::Ref<engine::Toggle> musicToggle;
    engine::Ref<engine::Toggle> vibrateToggle;
    engine::Ref<engine::GameObject> boxParticle;  // carries the tap screen's glow effect
    PlayerData playerPreferences;                 // the progress record; replaced by the loaded one at start
    engine::Ref<engine::ScreenText> rewardTMP;
    engine::Ref<engine::ScreenText> collectTMP;
    std::vector<engine::Ref<engine::ParticleSystem>> gameEndParticles;
    engine::Ref<engine::ParticleSystem> punchLevelUpParticle;
    engine::Ref<engine::ParticleSystem> goldLevelUpParticle;
    engine::Ref<engine::Button> collectButton;
    engine::Ref<engine::Button> rewardButton;
    int time = 0;
    engine::Ref<engine::GameObject> clockObj;
    int rewardCount = 0;
    int collectCount = 0;
    // The short "No ad available" note, faded in over everything when a rewarded ad the
    // player asked for will not come.
    engine::Ref<engine::Canvas> noAdCanvas;

    // Loads the progress record and applies it: the sky, the settings toggles (a toggle
    // that changes reports to its handler as a tap would), the labels, the gold per enemy
    // hit and the punch power.
    void LoadAllUIPreference();
    // Sets up the main menu: the punch label, the buttons' slide-in (which arms the play
    // action), the hand hint and the upgrade buttons.
    void MainMenuAnimation();
    // The large play button: starts the run once the menu buttons have arrived.
    void PlayButton();
    // The vibrate toggle's handler: stores the new setting.
    void VibrateToggleFunc(bool check);
    // Opens the level-failed screen: counts a level end for the interstitial ads, hides
    // the play button, shows failedCanvas and fades its canvas group in over 0.5 s.
    void GameFailed();
    // The restart button of the level-failed screen: the same level again, then the main menu.
    void RestartButton();

    // The upgrade buttons and the grants of their rewarded ads.
    void BoxLevelUpButton();
    void GoldLevelUpButton();
    void BoxLevelUpRewarded();
    void GoldLevelUpRewarded();
    // The ad manager's word that a rewarded ad asked for with this reward type will grant
    // nothing (none loaded, another one on screen, it failed to show or was closed before
    // its end): the buttons the request disabled answer again and the player sees the
    // "No ad available" note for a moment.
    void RewardedAdMissed(int _type);

    // The tap frenzy, started (by the runner's trigger, which owns it) once the runner is
    // mounted on the giant, with time at 4: the tap screen opens 0.5 s later and counts
    // down 3, 2, 1, 0 a second apart; a second after 0 the runner punches the giant down
    // onto the panes, and 0.25 s later the giant is launched and the panes are tagged.
    engine::Routine ClickCanvasOpened(engine::Ref<engine::Collider> other);
    // The tap button: one tap while the countdown runs (time above 0), else nothing.
    void ClickClick();

    // The level end, started by the giant when it lands: the celebration, the camera on
    // the runner in the ring, then the level-end screen with both amounts.
    engine::Routine GameEndAnimation();
    // The tripled reward: asks for a rewarded ad (reward type 2); the grant is
    // GiftAnimation. When no ad will grant it the buttons answer again (RewardedAdMissed),
    // so the player can still collect.
    void RewardButton();
    // The plain reward: credited and saved at once, counted up, then the coin flight.
    void CollectButton();
    // The grant of the tripled reward's ad: credited and saved at once, counted up, then
    // the coin flight.
    void GiftAnimation();
    // No ad will grant the tripled reward: while the reward is still on offer both
    // buttons answer again.
    void RewardNotEarned();
    // The reward rule, in 32-bit float arithmetic truncated toward zero: power x
    // multiplier (x 3 for the tripled reward, applied to the product). Amounts beyond the
    // 32-bit range hold at its largest value; negative or not-a-number amounts are 0.
    static int RewardAmount(float power, float multiplier, bool tripled);
    // The level-end screen offers a reward that has not been credited yet.
    bool RewardOffered() const { return rewardOpen_; }

    // The upgrade price that follows `price`: the next entry of LevelUpPriceList after the
    // first entry equal to it; after the last entry the tenth again (the last one when the
    // list is shorter). Empty when `price` is not in the list.
    std::optional<int> NextLevelUpPrice(int price) const;

protected:
    // Before the first frame: loads the progress, turns vertical sync off at a target of
    // 140 frames per second, sets up the main menu and has the game manager build the level.
    void start() override;

private:
    // The shop's one path for both upgrades; `upgrade` is a row of kUpgrades (Upgrades.h).
    void LevelUpButton(std::size_t upgrade);
    void LevelUpRewarded(std::size_t upgrade);
    // One level more at the next price, and what the upgrade raises.
    void ApplyUpgrade(std::size_t upgrade, int nextPrice);
    void RaiseUpgrade(std::size_t upgrade);
    // Credits a level reward once per level end: saved at once, counted up on goldTMP
    // from `delay` on over 0.7 s. False when no reward is on offer (none yet, or this
    // level end's was credited already).
    bool CreditReward(int amount, float delay);
    bool rewardOpen_ = false;  // the level-end screen offers a reward not yet credited
};
