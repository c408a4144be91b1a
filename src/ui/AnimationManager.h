#pragma once
// The interface animation manager: slides the main menu's buttons in and out (and gates
// the play action on their arrival), swings the hand hint, opens and closes the settings
// panel, wobbles pressed buttons, refreshes and pulses the two upgrade buttons, animates
// the tap screen and the level-end buttons, and runs the coin flight that closes a won
// level and starts the next one. Positions are local positions on the 1080 x 1920
// interface canvas (origin at its centre); every moved element sits directly on its
// screen layer, so its local position is its place on the canvas.
#include <array>
#include <cstddef>
#include <functional>
#include <vector>

#include "core/Singleton.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/tween/Tween.h"

class AnimationManager : public Singleton<AnimationManager> {
public:
    engine::Ref<engine::GameObject> hand;              // hand hint of the main menu
    engine::Ref<engine::GameObject> buyingBoxButton;   // punch upgrade button (has a Button)
    engine::Ref<engine::GameObject> buyingGoldButton;  // gold upgrade button (has a Button)
    engine::Ref<engine::GameObject> settingsButton;
    float menuAnimationTime = 0.3f;  // seconds of the menu buttons' slides
    bool adsBoxActive = false;       // the punch upgrade button offers an ad
    bool adsGoldActive = false;      // the gold upgrade button offers an ad
    engine::Ref<engine::GameObject> finger;  // finger hint of the tap screen
    bool comingButton = false;               // menu buttons arrived: the play action works
    engine::Ref<engine::GameObject> tapToFastImage;
    engine::Ref<engine::GameObject> clockImage;
    engine::Ref<engine::GameObject> clickObj;
    engine::Ref<engine::GameObject> rewardButton;   // object of UIManager::rewardButton
    engine::Ref<engine::GameObject> collectButton;  // object of UIManager::collectButton
    std::vector<engine::Ref<engine::GameObject>> coinList;  // coins of the current flight
    engine::Ref<engine::GameObject> coinTemplate;
    engine::Ref<engine::Transform> coinGoTransform;  // where the coins fly: the gold counter
    engine::Ref<engine::Transform> rewardParent;     // birthplace of a multiplied reward's coins
    engine::Ref<engine::Transform> collectParent;    // birthplace of a plain reward's coins
    // The upgrade buttons take presses only while a main menu is up: from its set-up
    // (UIManager::MainMenuAnimation) to the press of play.
    bool upgradesOpen = false;
    bool openSettings = false;
    engine::Ref<engine::GameObject> settingsIcon;  // spins when the panel opens or closes
    engine::Ref<engine::GameObject> buttons;       // the settings panel: closed at y 500, open at y 0
    // A veil over the whole window (a canvas group at alpha 0) that the coin flight draws
    // for a moment where the won level gives way to the next, so that the swap is no cut.
    engine::Ref<engine::GameObject> levelVeil;
    // Seconds to cover (over the last two coins' waits), to stay over the level reset and
    // the swap of levels (0.1 s after the flight), and to clear.
    static constexpr float kVeilRise = 0.1f;
    static constexpr float kVeilHold = 0.2f;
    static constexpr float kVeilFall = 0.35f;

    // A pressed button's wobble, with the click sound.
    void GeneralButtonClick(engine::Ref<engine::GameObject> buttonClickAnim);
    // The hand hint swings to x 300 and back, until CancelMainMenuAnimation.
    void HandAnimation();
    // Refreshes both upgrade buttons from the balance, the prices and the last pressed
    // button, and pulses the affordable ones (again after each pulse).
    void BuyingButtonAnimation();
    // Both upgrade buttons plain: no pulse (their slides go on), full size, prices in
    // gold, interactable while the upgrades are open and not after play.
    void BuyingButtonReset();
    // Play started: upgrade buttons plain, hand hint stopped at its rest place.
    void CancelMainMenuAnimation();
    // The menu buttons slide out; comingButton becomes false when they are gone.
    void MainMenuButtonGoing();
    // The menu buttons slide in after 0.2 s; comingButton becomes true when they arrive.
    engine::Routine MainMenuButtonComing();
    void MainMenuButtonComingReset();
    // The tap screen opens: its images at their places, the finger hint starts.
    void FingerAnimation();
    void TapClickReset();
    // The countdown is over: the finger stops and the tap screen's images slide away.
    void TapClickAnimationTransition();
    // The level-end screen: the reward button pulses and bobs, the collect button comes
    // 2.5 s later.
    engine::Routine GameEndAnimation();
    void GameEndAnimationReset();
    // The coins of a reward burst out (25 for the multiplied reward, 15 for the plain
    // one), fly to the gold counter, and the next level starts.
    engine::Routine CoinAnimation(bool reward);
    // Opens or closes the settings panel; the gear turns a full turn back to its rest
    // angle, also when a press comes before the last turn has ended.
    void SettingsButtonAnimation();

private:
    // Lifts the level veil over the swap of levels and clears it again.
    void veilTheSwap();
    // Pulses the button of an upgrade (a row of kUpgrades, Upgrades.h), then `then`.
    void pulse(std::size_t upgrade, std::function<void()> then);

    std::array<engine::TweenHandle, 2> pulses_;  // the running pulses of the upgrade buttons
    engine::Quat gearRest_{1, 0, 0, 0};         // the gear's angle at rest
    float gearAngle_ = 0;                       // its turn from rest now, in degrees
    float gearTarget_ = 0;                      // where the running turn ends (a whole number of turns)
    engine::TweenHandle gearTurn_;
};
