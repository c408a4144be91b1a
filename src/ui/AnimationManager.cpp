/*
 * Drives the interface's motion: button clicks, the main menu's slides and upgrade pulses, the tap
 * prompt, the level-end screen with its coin flight, and the settings gear. Most methods start
 * tweens and return, while the routines wait between steps. Resets put objects at fixed places
 * before a new animation starts, so an interrupted one leaves no offset behind. The coin flight
 * also carries the game onward: it raises a veil, starts the level reset and the next level's
 * import, and then makes the level-end buttons pressable again. Callbacks hold a Ref to the
 * manager and test it, since they may run after it is gone.
 */
#include "ui/AnimationManager.h"

#include <algorithm>
#include <array>

#include "core/GameManager.h"
#include "core/NumberFormat.h"
#include "core/PlayerData.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UITween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenText.h"
#include "services/RateUsManager.h"
#include "services/SoundManager.h"
#include "ui/UIManager.h"
#include "ui/Upgrades.h"

namespace {

using engine::Ease;
using engine::GameObject;
using engine::Vec3;
namespace Tween = engine::Tween;

constexpr Vec3 kPlainScale{1, 1, 0};
constexpr Vec3 kPulseScale{1.15f, 1.15f, 0};
constexpr float kPulseTime = 0.85f;
constexpr Vec3 kHandRest{-300, -838, 0};
constexpr float kHandSwingX = 300;
constexpr float kRewardButtonY = 195;

// Keeps the height but sets z to 0.
void setLocalX(GameObject& o, float x) {
    Vec3 p = o.localPosition();
    o.setLocalPosition({x, p.y, 0});
}

engine::Button* buttonOf(const engine::Ref<GameObject>& o) { return o ? o->getComponent<engine::Button>() : nullptr; }

void setInteractable(const engine::Ref<GameObject>& o, bool on) {
    if (engine::Button* b = buttonOf(o)) b->setInteractable(on);
}

}  // namespace

void AnimationManager::GeneralButtonClick(engine::Ref<GameObject> buttonClickAnim) {
    if (engine::Ref<SoundManager> sound = SoundManager::Instance()) sound->ButtonClickSoundFunc();
    if (!buttonClickAnim) return;
    GameObject& b = *buttonClickAnim;
    // The steps are laid out by delays counted from the press and end after 0.4 s. The third
    // starts at 0.15 s, while the second would still run until 0.2 s.
    Tween::scale(b, {0.8f, 0.9f, 0}, 0.1f);
    Tween::scale(b, {1.05f, 1, 0}, 0.1f).setDelay(0.1f);
    Tween::scale(b, {1, 1, 0}, 0.1f).setDelay(0.15f);
    Tween::scale(b, {1.05f, 1, 0}, 0.1f).setDelay(0.25f);
    Tween::scale(b, {1, 1, 0}, 0.05f).setDelay(0.35f);
}

void AnimationManager::HandAnimation() {
    if (hand) Tween::moveLocalX(*hand, kHandSwingX, 0.6f).setPingPong();
}

// The handle is kept per upgrade so that BuyingButtonReset can stop the pulse without touching the
// button's other tweens. Without a button nothing starts and `then` is not called, which ends the
// chain.
void AnimationManager::pulse(std::size_t upgrade, std::function<void()> then) {
    if (const engine::Ref<GameObject>& button = this->*kUpgrades[upgrade].button)
        pulses_[upgrade] =
            Tween::scale(*button, kPulseScale, kPulseTime).setEase(Ease::Punch).setOnComplete(std::move(then));
}

void AnimationManager::BuyingButtonReset() {
    engine::Ref<UIManager> ui = UIManager::Instance();
    for (std::size_t i = 0; i < kUpgrades.size(); ++i) {
        const UpgradeRow& row = kUpgrades[i];
        // Only the pulses stop: the buttons' slides in and out go on to their places.
        pulses_[i].cancel();
        // The scale is restored after the pulse is cancelled, since a pulse still running would
        // overwrite it. The price and the gold icon below likewise replace a "Free" offer made
        // earlier.
        if (const engine::Ref<GameObject>& button = this->*row.button) {
            button->setLocalScale(kPlainScale);
            setInteractable(button, upgradesOpen);
        }
        if (!ui) continue;
        if (const auto& label = (*ui).*row.priceTMP) label->text = NumberFormat::grouped(ui->playerPreferences.*row.price);
        if (const auto& icon = (*ui).*row.icon) icon->sprite = ui->goldSprite;
    }
}

void AnimationManager::BuyingButtonAnimation() {
    // Resetting first cancels the pulses in progress, so a repeated call replaces the running
    // chain instead of adding a second one.
    BuyingButtonReset();
    engine::Ref<UIManager> ui = UIManager::Instance();
    // After play neither button pulses, offers an ad or takes a press.
    if (!upgradesOpen || !ui || !buyingBoxButton || !buyingGoldButton) return;
    const PlayerData& prefs = ui->playerPreferences;
    std::array<bool, kUpgrades.size()> affordable{};
    for (std::size_t i = 0; i < kUpgrades.size(); ++i) affordable[i] = prefs.goldInfo >= prefs.*kUpgrades[i].price;
    engine::Ref<AnimationManager> self(this);

    if (affordable[kPunchUpgrade] || affordable[kGoldUpgrade]) {
        // The affordable buttons pulse in turn, the punch first; then the refresh again.
        // The others are disabled.
        std::function<void()> next = [self] {
            if (self) self->BuyingButtonAnimation();
        };
        // The chain is built from its end, each step wrapping the one that follows. With both
        // affordable, the gold pulse is wrapped around the refresh and then the punch pulse around
        // that, so play runs punch, gold, refresh. An upgrade that costs too much is left out, and
        // the refresh rereads the gold each round.
        for (std::size_t i = kUpgrades.size(); i-- > 0;) {
            setInteractable(this->*kUpgrades[i].button, affordable[i]);
            if (affordable[i])
                next = [self, i, next] {
                    if (self) self->pulse(i, next);
                };
        }
        next();
        return;
    }
    // Nothing affordable: the button pressed last (when just one was) offers its upgrade
    // for an ad; the other buttons are disabled.
    for (std::size_t i = 0; i < kUpgrades.size(); ++i) {
        const UpgradeRow& row = kUpgrades[i];
        // `1 - i` names the other upgrade, so this needs a table of exactly two rows. If both or
        // neither were pressed, no offer is made and both buttons stay disabled.
        const bool offer = (*ui).*row.pressed && !((*ui).*kUpgrades[1 - i].pressed);
        setInteractable(this->*row.button, offer);
        if (!offer) continue;
        this->*row.adsActive = true;
        if (const auto& label = (*ui).*row.priceTMP) label->text = "Free";
        if (const auto& icon = (*ui).*row.icon) icon->sprite = (*ui).*row.adSprite;
    }
}

void AnimationManager::CancelMainMenuAnimation() {
    BuyingButtonReset();
    if (!hand) return;
    // The swing must be cancelled before the hand is moved, or its next step would carry the hand
    // away from its rest place again.
    Tween::cancel(*hand);
    hand->setLocalPosition(kHandRest);
}

void AnimationManager::MainMenuButtonGoing() {
    if (buyingBoxButton)
        Tween::moveLocalX(*buyingBoxButton, -800, menuAnimationTime).setEase(Ease::OutQuint);
    if (buyingGoldButton)
        Tween::moveLocalX(*buyingGoldButton, 800, menuAnimationTime).setEase(Ease::OutQuint);
    // comingButton drops only when the settings button has finished leaving; without that button
    // it drops at once, so the flag changes either way.
    engine::Ref<AnimationManager> self(this);
    if (settingsButton)
        Tween::moveLocalX(*settingsButton, -1000, menuAnimationTime).setEase(Ease::OutQuint).setOnComplete([self] {
            if (self) self->comingButton = false;
        });
    else
        comingButton = false;
}

void AnimationManager::MainMenuButtonComingReset() {
    if (buyingBoxButton) setLocalX(*buyingBoxButton, -800);
    if (buyingGoldButton) setLocalX(*buyingGoldButton, 800);
    // The settings button starts at -540, only 40 units from its place, although it left to -1000;
    // the other two start where their exits ended.
    if (settingsButton) setLocalX(*settingsButton, -540);
}

engine::Routine AnimationManager::MainMenuButtonComing() {
    MainMenuButtonComingReset();
    co_await engine::WaitForSeconds(0.2f);
    if (buyingBoxButton) Tween::moveLocalX(*buyingBoxButton, -246, menuAnimationTime).setEase(Ease::OutBack);
    if (buyingGoldButton) Tween::moveLocalX(*buyingGoldButton, 246, menuAnimationTime).setEase(Ease::OutBack);
    // The flag rises when this slide ends, which is 0.2 s plus menuAnimationTime after the routine
    // began.
    if (settingsButton)
        Tween::moveLocalX(*settingsButton, -500, menuAnimationTime)
            .setEase(Ease::OutBack)
            .setOnComplete([self = engine::Ref<AnimationManager>(this)] {
                if (self) self->comingButton = true;
            });
    else
        comingButton = true;
}

void AnimationManager::TapClickReset() {
    if (tapToFastImage) tapToFastImage->setLocalPosition({0, -605, 0});
    if (clockImage) clockImage->setLocalPosition({0, 392, 0});
    if (clickObj) clickObj->setLocalPosition({98, -79, 0});
}

void AnimationManager::FingerAnimation() {
    // Undoes the exit of TapClickAnimationTransition, which leaves the prompt, clock and click
    // object far off their places.
    TapClickReset();
    if (!finger) return;
    Tween::rotateAround(*finger, {0, 0, 1}, 5, 0.25f).setPingPong();
    Tween::scale(*finger, {0.9f, 0.9f, 0.9f}, 0.25f).setPingPong();
}

void AnimationManager::TapClickAnimationTransition() {
    // One cancel on the object ends both the rocking and the scaling started by FingerAnimation.
    if (finger) Tween::cancel(*finger);
    if (tapToFastImage) Tween::moveLocalY(*tapToFastImage, -1400, 0.4f).setEase(Ease::OutBack);
    if (clockImage) Tween::moveLocalY(*clockImage, 1500, 0.4f).setEase(Ease::OutBack);
    if (clickObj) Tween::moveLocalX(*clickObj, 1000, 0.4f).setEase(Ease::OutBack);
}

void AnimationManager::GameEndAnimationReset() {
    // Cancelled before scale and position are restored, because the back and forth tweens would
    // otherwise go on writing to both.
    if (rewardButton) Tween::cancel(*rewardButton);
    if (collectButton) collectButton->setActive(false);
    if (!rewardButton) return;
    rewardButton->setLocalScale({1, 1, 1});
    rewardButton->setLocalPosition({0, kRewardButtonY, 0});
}

engine::Routine AnimationManager::GameEndAnimation() {
    GameEndAnimationReset();
    if (rewardButton) {
        Tween::scale(*rewardButton, {1.05f, 1.05f, 1.05f}, 0.4f).setPingPong();
        // The target is relative to the place the reset has just restored, so the button bobs
        // between 195 and 200 and does not creep upward from one level end to the next.
        Tween::moveLocalY(*rewardButton, rewardButton->localPosition().y + 5, 0.4f).setPingPong();
    }
    co_await engine::WaitForSeconds(2.5f);
    if (collectButton) collectButton->setActive(true);
}

engine::Routine AnimationManager::CoinAnimation(bool reward) {
    // The list belongs to the manager, not to this run: a second flight started before this one
    // ends would clear the coins that it still has to send off and destroy.
    coinList.clear();

    const int count = reward ? 25 : 15;
    engine::Ref<engine::Transform> parent = reward ? rewardParent : collectParent;
    for (int i = 0; i < count; ++i) {
        if (coinTemplate && parent) {
            GameObject& coin = scene().instantiate(*coinTemplate, parent.get());
            const float x = static_cast<float>(engine::Random::range(-250, 250));
            const float y = static_cast<float>(engine::Random::range(-250, 250));
            Tween::moveLocal(coin, {x, y, 0}, 0.3f).setEase(Ease::InQuad);
            coinList.emplace_back(coin);
        }
        co_await engine::WaitForSeconds(0.01f);
    }
    // Lets the scatter finish before the flight takes over. With 15 coins the first leaves at
    // least 0.35 s after it was made, past its 0.3 s scatter, and each later coin has waited
    // longer.
    co_await engine::WaitForSeconds(0.2f);

    bool veiled = false;
    for (std::size_t i = 0; i < coinList.size(); ++i) {
        // The veil rises over the last two coins' waits, so that it covers the window by
        // the time the level reset and the next level begin.
        if (i + 2 == coinList.size()) {
            veilTheSwap();
            veiled = true;
        }
        if (engine::Ref<SoundManager> sound = SoundManager::Instance()) sound->CoinSoundFunc();
        if (coinList[i] && coinGoTransform) {
            GameObject& coin = *coinList[i];
            const Vec3 to = coinGoTransform->position();
            // The flight takes 0.35 s but the next coin leaves after 0.05 s, so about seven are in
            // the air together. Each keeps its own z.
            Tween::move(coin, {to.x, to.y, coin.position().z}, 0.35f).setEase(Ease::OutQuad);
        }
        co_await engine::WaitForSeconds(0.05f);
    }

    // The next level: the review is asked for once, when the level shown as Level 3 was
    // won (the import below raises the level); the reset brings the main menu back, the
    // import builds the level.
    if (engine::Ref<UIManager> ui = UIManager::Instance(); ui && ui->playerPreferences.levelInfo == 2)
        if (engine::Ref<RateUsManager> rate = RateUsManager::Instance()) startRoutine(rate->RequestReviews());
    if (!veiled) veilTheSwap();
    if (engine::Ref<GameManager> game = GameManager::Instance()) {
        startRoutine(game->GameReset());
        startRoutine(game->NewLevelImport());
    }
    if (engine::Ref<UIManager> ui = UIManager::Instance()) ui->playerPreferences.SetLastEpisodePref(-1);
    // The coins stay alive through this wait, as the last ones are still flying when the reset
    // starts. The buttons become pressable again only after it.
    co_await engine::WaitForSeconds(3.0f);

    for (const auto& coin : coinList)
        if (coin) scene().destroy(*coin);
    if (engine::Ref<UIManager> ui = UIManager::Instance()) {
        if (ui->collectButton) ui->collectButton->setInteractable(true);
        if (ui->rewardButton) ui->rewardButton->setInteractable(true);
    }
}

void AnimationManager::veilTheSwap() {
    if (!levelVeil) return;
    auto* group = levelVeil->getComponent<engine::CanvasGroup>();
    if (!group) return;
    // A veil still running from an earlier call would write the same alpha, so it is stopped
    // first.
    Tween::cancel(*levelVeil);
    // Up, held over the reset and the swap of levels, then down.
    engine::Ref<engine::CanvasGroup> veil(*group);
    const float total = kVeilRise + kVeilHold + kVeilFall;
    Tween::value(*levelVeil, 0.0f, 1.0f, total, [veil, total](float share) {
        if (!veil) return;
        if (share >= 1.0f) {
            veil->alpha = 0;
            return;
        }
        // One tween covers all three phases, with t as the seconds gone by. During the rise down
        // is 0 and alpha equals up; during the hold alpha is 1; halfway through the fall it is 0.5
        // squared, or 0.25.
        const float t = share * total;
        const float up = std::min(t / kVeilRise, 1.0f);
        const float down = std::clamp((t - kVeilRise - kVeilHold) / kVeilFall, 0.0f, 1.0f);
        veil->alpha = up * (1.0f - down) * (1.0f - down);  // the fall eases out
    });
}

void AnimationManager::SettingsButtonAnimation() {
    if (engine::Ref<SoundManager> sound = SoundManager::Instance()) sound->ButtonClickSoundFunc();
    const bool closing = openSettings;
    openSettings = !openSettings;
    if (buttons) Tween::moveLocalY(*buttons, closing ? 500.0f : 0.0f, 0.5f).setEase(Ease::OutBack);
    if (!settingsIcon) return;
    // Each press turns the gear a full turn on from where the last press sent it, so
    // that it comes to rest at its rest angle however quickly the presses follow.
    if (!gearTurn_.isRunning()) {
        gearRest_ = settingsIcon->localRotation();
        gearAngle_ = gearTarget_ = 0;
    }
    gearTurn_.cancel();
    // The target stays a whole number of turns from rest. Opening sets -360; closing while the
    // gear is at -100 sets 0, and the gear turns back from -100.
    gearTarget_ += closing ? 360.0f : -360.0f;
    engine::Ref<AnimationManager> self(this);
    gearTurn_ = Tween::value(*settingsIcon, gearAngle_, gearTarget_, 0.35f, [self](float angle) {
        if (!self || !self->settingsIcon) return;
        // Remembered so that a press in mid-turn starts its tween from the angle on screen,
        // without a jump.
        self->gearAngle_ = angle;
        self->settingsIcon->setLocalRotation(self->gearRest_ * engine::angleAxis(angle, {0, 0, 1}));
    });
}
