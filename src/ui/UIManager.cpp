#include "ui/UIManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/DeviceVibration.h"
#include "core/GameManager.h"
#include "core/NumberFormat.h"
#include "core/SaveSystem.h"
#include "core/Tags.h"
#include "core/StoredValues.h"
#include "platform/device/Display.h"
#include "platform/engine/Log.h"
#include "platform/render/RenderSettings.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/TextLabel.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UITween.h"
#include "services/ADManager.h"
#include "services/SoundManager.h"
#include "ui/AnimationManager.h"
#include "ui/Upgrades.h"
#include "world/CreateGlasses.h"
#include "world/LevelGenerate.h"

namespace {

// Upgrade prices climb along the list; past its end they go round from this entry on.
constexpr std::size_t kPriceLoopStart = 9;
constexpr float kPunchPerUpgrade = 3.0f;

// The camera of the level end, on its rig (whose scale is 6, the rig standing 16.7
// above the end of the path): it swoops down from high behind to 7 units in front of the
// runner and 5.8 above the ring's floor, so that the runner stands in the lower third
// of the screen, below the level-end screen's buttons.
constexpr engine::Vec3 kLevelEndCameraFrom{0.0f, -1.2f, -1.4f};
// Offsets count in rig units, six to a world unit of the path: y -1.82 is 10.92 below the rig, and
// 16.7 - 10.92 leaves 5.78, the 5.8 named above.
constexpr engine::Vec3 kLevelEndCameraTo{0.0f, -1.82f, -0.17f};
constexpr engine::Vec3 kLevelEndCameraAngles{15.0f, 0.0f, 0.0f};
// Where the runner stands in the end ring: on its floor, at the height it walked in at.
constexpr engine::Vec3 kLevelEndRunnerPosition{0.0f, 2.4f, 0.0f};

// Null for an empty canvas as well as for one without a group, so a single check at the caller
// covers both.
engine::CanvasGroup* groupOf(const engine::Ref<engine::Canvas>& canvas) {
    return canvas ? canvas->gameObject().getComponent<engine::CanvasGroup>() : nullptr;
}

void setText(const engine::Ref<engine::ScreenText>& label, std::string text) {
    if (label) label->text = std::move(text);
}

// A float amount of gold as a whole number: truncated toward zero, held at the largest
// 32-bit value beyond it, 0 below zero or when it is not a number.
int wholeGold(float amount) {
    // Written as a negated test because comparisons with NaN are false: NaN takes this return,
    // which `amount <= 0` would let through.
    if (!(amount > 0.0f)) return 0;
    // The bound is 2^31, which a float holds exactly; 2147483647 has no float of its own.
    // Converting a value from here up to a 32-bit int would be undefined.
    if (amount >= 2147483648.0f) return std::numeric_limits<int>::max();
    return static_cast<int>(amount);
}

// The amount a count-up from one balance to another shows at a share of its way: whole
// gold, never beyond the end, the end itself once the share is full.
int countUpStep(int from, int to, float share) {
    if (!(share > 0.0f)) return from;
    if (share >= 1.0f) return to;
    const long long step = static_cast<long long>(static_cast<double>(static_cast<long long>(to) - from) * share);
    return static_cast<int>(std::clamp<long long>(from + step, std::min(from, to), std::max(from, to)));
}

int addGold(int balance, int amount) {
    // Added in 64 bits so that the sum cannot wrap before the test: 2,147,483,000 + 1,000 gives
    // 2,147,484,000 and is held at 2,147,483,647. Only the upper end is held, so amount is
    // expected not to be negative.
    const long long sum = static_cast<long long>(balance) + amount;
    return sum > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(sum);
}

void setInteractable(const engine::Ref<engine::Button>& button, bool on) {
    if (button) button->setInteractable(on);
}

}  // namespace

void UIManager::start() {
    // Comes first because the menu set-up below shows the punch value and compares the saved gold
    // with the prices.
    LoadAllUIPreference();
    engine::Display::setVSyncCount(0);
    engine::Display::setTargetFrameRate(140);
    MainMenuAnimation();
    if (engine::Ref<GameManager> game = GameManager::Instance()) game->LevelCreating();
}

void UIManager::LoadAllUIPreference() {
    SaveSystem::LoadPlayer();
    engine::Ref<GameManager> game = GameManager::Instance();

    // The index comes from the saved record, so it is checked at both ends before use; a bad one
    // leaves the scene's sky as it is and the rest still loads.
    const int sky = playerPreferences.skyboxInfo;
    if (game && sky >= 0 && sky < static_cast<int>(game->skyboxList.size()))
        engine::RenderSettings::of(scene()).skybox = game->skyboxList[static_cast<std::size_t>(sky)];
    else
        engine::Log::error("UIManager: the saved sky " + std::to_string(sky) + " is not in the sky list");

    // A toggle that changes reports to its handler exactly as a tap would, so a saved
    // "off" reaches the sounds, the music and the vibration (and is saved again).
    const bool sound = playerPreferences.soundValue;
    // All three settings are copied before the first toggle moves, because the toggles' handlers
    // write to the same record.
    const bool music = playerPreferences.musicValue;
    const bool vibrate = playerPreferences.vibrate;
    if (soundToggle) soundToggle->setIsOn(sound);
    if (musicToggle) musicToggle->setIsOn(music);
    if (vibrateToggle) vibrateToggle->setIsOn(vibrate);

    gold = playerPreferences.goldInfo;
    setText(goldTMP, NumberFormat::grouped(gold));
    // Levels are stored from 0 and shown from 1: a stored 2 reads as level 3.
    setText(levelTMP, NumberFormat::level(StoredValues::add(playerPreferences.levelInfo, 1)));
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
    // Set before the refresh, which returns early while the upgrades are closed and would leave
    // both buttons disabled.
    anim->upgradesOpen = true;
    anim->BuyingButtonAnimation();
}

void UIManager::PlayButton() {
    engine::Ref<AnimationManager> anim = AnimationManager::Instance();
    // Presses made while the menu is still sliding in are ignored.
    if (!anim || !anim->comingButton) return;
    anim->adsGoldActive = false;
    anim->adsBoxActive = false;
    // From this press on the upgrade buttons take no presses: nothing is bought during
    // the run, and no press in the hint's fade can bring an ad offer back.
    anim->upgradesOpen = false;
    anim->BuyingButtonReset();
    // Hidden at once: comingButton stays true until the slide-out has ended, so by itself it would
    // let a second press through in that time.
    if (largePlayButton) largePlayButton->setActive(false);
    DeviceVibration::Vibrate(10);
    if (engine::Ref<GameManager> game = GameManager::Instance()) game->PlayGame();
    if (engine::Ref<SoundManager> sound = SoundManager::Instance()) sound->ButtonClickSoundFunc();

    engine::Ref<UIManager> self(this);
    auto menuLeaves = [self, anim] {
        if (self) {
            // With both flags cleared, the next menu starts without an ad offer until an upgrade
            // is pressed again.
            self->boxButton = false;
            self->goldButton = false;
        }
        if (anim) {
            anim->CancelMainMenuAnimation();
            anim->MainMenuButtonGoing();
        }
    };
    // The menu leaves when the hint's 0.1 s fade completes. Without a group there is no fade to
    // complete, so the step is called directly; otherwise the menu would stay up during the run.
    if (engine::CanvasGroup* hint = groupOf(holdMoveCanvas))
        engine::Tween::alpha(*hint, 0.0f, 0.1f).setOnComplete(menuLeaves);
    else
        menuLeaves();
}

void UIManager::VibrateToggleFunc(bool check) { playerPreferences.SetVibrate(check); }

void UIManager::GameFailed() {
    if (engine::Ref<ADManager> ads = ADManager::Instance()) ads->InterstitialAdShowEndGame();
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

void UIManager::RewardedAdMissed(int _type) {
    // RewardButton disabled the level-end buttons, so type 2 must open them again. The upgrade
    // types need nothing here: their offer flag is still set, and another press asks for another
    // ad.
    if (_type == 2) RewardNotEarned();
    if (!noAdCanvas) return;
    noAdCanvas->setShown(true);
    engine::CanvasGroup* group = groupOf(noAdCanvas);
    if (!group) return;
    // A second miss can come while the note is still up; the earlier fade would then hide the new
    // note too soon. One full run takes 0.15 + 1.2 + 0.35 = 1.7 s.
    engine::Tween::cancel(noAdCanvas->gameObject());
    engine::Ref<engine::Canvas> note = noAdCanvas;
    engine::Tween::alpha(*group, 1.0f, 0.15f).setOnComplete([note] {
        if (engine::CanvasGroup* g = note ? groupOf(note) : nullptr)
            engine::Tween::alpha(*g, 0.0f, 0.35f).setDelay(1.2f).setOnComplete([note] {
                if (note) note->setShown(false);
            });
    });
}

std::optional<int> UIManager::NextLevelUpPrice(int price) const {
    // The first match counts, so a price listed twice would go on from its first place. A price
    // that is not listed gives no value, which the callers take as no upgrade.
    const auto found = std::find(LevelUpPriceList.begin(), LevelUpPriceList.end(), price);
    if (found == LevelUpPriceList.end()) return std::nullopt;
    const auto i = static_cast<std::size_t>(found - LevelUpPriceList.begin());
    // With 12 entries, the price at index 3 leads to index 4, while the one at index 11 falls
    // through and leads back to index 9. With exactly ten entries, the last one leads to itself.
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
        // Without a game manager only the stored value rises; LoadAllUIPreference hands it to the
        // game at the next load.
        playerPreferences.PunchValueData(StoredValues::raisedPunch(playerPreferences.punchValuePref, kPunchPerUpgrade));
        return;
    }
    // Counts from the stored value and not from the game's current one, so a punch value changed
    // only during play does not become permanent. A stored 10 becomes 13 in both places.
    game->punchValue = StoredValues::raisedPunch(playerPreferences.punchValuePref, kPunchPerUpgrade);
    game->PunchRange();
    if (game->punchText) game->punchText->text = NumberFormat::whole(game->punchValue);
    playerPreferences.PunchValueData(game->punchValue);
}

// The common end of a bought and a rewarded upgrade: raises the effect, the level and the price
// with their labels, but neither checks nor takes gold. nextPrice must have been looked up from
// the price still stored, because this call replaces it.
void UIManager::ApplyUpgrade(std::size_t upgrade, int nextPrice) {
    const UpgradeRow& row = kUpgrades[upgrade];
    RaiseUpgrade(upgrade);
    (playerPreferences.*row.setLevel)(StoredValues::add(playerPreferences.*row.level, 1));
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
    // Both flags are cleared before the pressed one is set, so exactly one is left; the ad offer
    // in BuyingButtonAnimation depends on that.
    boxButton = false;
    goldButton = false;
    this->*row.pressed = true;
    engine::Ref<AnimationManager> anim = AnimationManager::Instance();
    // This path changes neither gold nor level. The upgrade itself comes later through
    // LevelUpRewarded, if the ad grants it.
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
            // The balance is taken from the saved record, not from the gold field: 500 at a price
            // of 200 leaves 300, which is shown and saved before the upgrade is applied.
            gold = playerPreferences.goldInfo - price;
            setText(goldTMP, NumberFormat::grouped(gold));
            playerPreferences.SetGold(gold);
            ApplyUpgrade(upgrade, *next);
        }
    }
    // Refreshes after a refused press too. This is also where an ad offer arises: when a purchase
    // leaves too little for either price, the button just pressed turns to "Free".
    if (anim) anim->BuyingButtonAnimation();
}

void UIManager::LevelUpRewarded(std::size_t upgrade) {
    const UpgradeRow& row = kUpgrades[upgrade];
    if (const auto& effect = this->*row.particle) effect->play();
    engine::Ref<AnimationManager> anim = AnimationManager::Instance();
    // Cleared with the pressed flags, so that the refresh below does not offer another ad straight
    // away and the next press is an ordinary purchase.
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

// --- the tap frenzy -----------------------------------------------------------------------

engine::Routine UIManager::ClickCanvasOpened(engine::Ref<engine::Collider> other) {
    engine::Ref<UIManager> self(this);
    co_await engine::WaitForSeconds(0.5f);
    // `other` is the giant's collider, and its handle doubles as the sign that this level still
    // exists.
    if (!self || !other) co_return;

    if (engine::Ref<AnimationManager> anim = AnimationManager::Instance()) anim->FingerAnimation();
    if (mainMenuCanvas) mainMenuCanvas->setShown(false);
    if (clickCanvas) clickCanvas->setShown(true);
    if (boxParticle)
        if (auto* glow = boxParticle->getComponent<engine::ParticleSystem>()) glow->play();

    // The count drops before the wait. A start value of 5 shows 4 at once and reaches 0 after 4 s,
    // and one more second passes before the final punch. ClickClick ignores taps at 0, so taps
    // count for 4 of those 5 s.
    while (time > 0) {
        --time;
        setText(timeTMP, std::to_string(time));
        if (time == 0)
            if (engine::Ref<AnimationManager> anim = AnimationManager::Instance()) anim->TapClickAnimationTransition();
        if (clockObj) engine::Tween::scale(*clockObj, {1.4f, 1.4f, 1.4f}, 0.4f).setEase(engine::Ease::Punch);
        co_await engine::WaitForSeconds(1.0f);
        // The giant goes with its level (a restart): the frenzy ends with it.
        if (!self || !other) co_return;
    }

    // The final punch: the runner lets go of the giant and flies up.
    engine::Ref<GameManager> game = GameManager::Instance();
    if (!game || !game->characterObj) co_return;
    if (engine::Ref<SoundManager> sound = SoundManager::Instance()) sound->PunchSoundFunc();
    if (game->characterAnimator) game->characterAnimator->setBool(AnimatorParameters::HorizontalPunch, true);
    engine::GameObject& runner = *game->characterObj;
    runner.setParent(playerParent.get(), true);
    const float height = runner.position().y;
    engine::Tween::moveLocalY(runner, height + 20.0f, 0.3f).setDelay(0.43f).setEase(engine::Ease::InQuad);
    // The runner's rise is delayed and runs from 0.43 to 0.73 s, so the giant is launched at 0.25
    // s, before the runner leaves the ground.
    co_await engine::WaitForSeconds(0.25f);
    if (!self || !game || !other) co_return;

    // The launch.
    {
        engine::GameObject& giant = other->gameObject();
        if (auto* body = giant.getComponent<engine::Rigidbody>()) body->useGravity = true;
        if (game->mainCamera) {
            engine::Ref<UIManager> ui = self;
            // The camera arrives 0.25 + 0.65 = 0.9 s after the launch, and only then does the wind
            // effect start. The game manager is fetched anew because it may be gone by that time.
            engine::Tween::moveLocalY(*game->mainCamera, 30.0f, 0.65f).setDelay(0.25f).setOnComplete([ui] {
                engine::Ref<GameManager> gm = GameManager::Instance();
                if (!ui || !gm) return;
                ui->windlessGiant = gm->windlessParticle;
                if (ui->windlessGiant) ui->windlessGiant->play();
            });
        }
        // The push is along the giant's own down axis, so its world direction depends on how the
        // giant is turned at this moment.
        if (auto* body = giant.getComponent<engine::Rigidbody>()) body->addForce(giant.up() * -50000.0f);
        if (auto* animator = giant.getComponent<engine::Animator>()) animator->speed = 0.7f;
    }
    // Each link from the level to its glasses may be missing; the chain then ends in null and only
    // the glass explosion is skipped.
    LevelGenerate* level = game->splineLevel ? game->splineLevel->getComponent<LevelGenerate>() : nullptr;
    if (CreateGlasses* glasses = level && level->ring ? level->ring->getComponent<CreateGlasses>() : nullptr)
        glasses->ExplosionsGlasses();
    if (clickCanvas) clickCanvas->setShown(false);
}

void UIManager::ClickClick() {
    if (time <= 0) return;
    DeviceVibration::Vibrate(10);
    if (engine::Ref<SoundManager> sound = SoundManager::Instance()) sound->ClickSoundFunc();
    // The glow grows by 0.02 a tap until x reaches 0.45. The test comes before the step, so it can
    // end slightly above: from 0.40 it goes to 0.42, 0.44 and 0.46, then stops.
    if (boxParticle && boxParticle->localScale().x < 0.45f) {
        const engine::Vec3 scale = boxParticle->localScale();
        boxParticle->setLocalScale({scale.x + 0.02f, scale.y + 0.02f, scale.z + 0.02f});
    }
    if (engine::Ref<GameManager> game = GameManager::Instance(); game && game->mainCamera) {
        engine::GameObject& camera = *game->mainCamera;
        const engine::Vec3 at = camera.localPosition();
        engine::Tween::moveLocal(camera, at + engine::Vec3(0.2f, 0.2f, 0.2f), 0.1f).setEase(engine::Ease::Punch);
    }
    clickCount += 1.0f;
    setText(clickTMP, NumberFormat::general(clickCount));
    if (clickTMP) {
        engine::GameObject& label = clickTMP->gameObject();
        // Grows for 0.1 s and shrinks for 0.05 s; the delay of the second tween makes it begin
        // where the first ends.
        engine::Tween::scale(label, {2.0f, 2.0f, 0.0f}, 0.1f);
        engine::Tween::scale(label, {1.0f, 1.0f, 0.0f}, 0.05f).setDelay(0.1f);
    }
}

// --- the level end ------------------------------------------------------------------------

int UIManager::RewardAmount(float power, float multiplier, bool tripled) {
    // The tripling is done before the fraction is cut off: power 25 at 1.5 is 37.5, which pays 37
    // plain but 112 tripled, not 111.
    const float plain = power * multiplier;
    return wholeGold(tripled ? plain * 3.0f : plain);
}

engine::Routine UIManager::GameEndAnimation() {
    engine::Ref<UIManager> self(this);
    engine::Ref<GameManager> game = GameManager::Instance();
    if (!game) co_return;

    // The celebration.
    if (engine::Ref<SoundManager> sound = SoundManager::Instance()) sound->GameEndSoundFunc();
    if (boxParticle)
        if (auto* glow = boxParticle->getComponent<engine::ParticleSystem>()) glow->stop();
    if (game->characterAnimator) {
        // The animator goes back to its starting state, and the zero-length update applies that at
        // once; the Fun trigger is set only after this reset.
        game->characterAnimator->rebind();
        game->characterAnimator->update(0.0f);
    }
    for (const auto& effect : gameEndParticles) {
        if (!effect) continue;
        effect->gameObject().setActive(true);
        effect->play();
    }
    if (game->characterAnimator) game->characterAnimator->setTrigger(AnimatorParameters::Fun);
    co_await engine::WaitForSeconds(1.5f);
    if (!self || !game) co_return;

    // The runner stands in the ring, the camera comes to it.
    if (engine::Ref<ADManager> ads = ADManager::Instance()) ads->InterstitialAdShowEndGame();
    if (game->characterObj && game->ringTransform) {
        engine::GameObject& runner = *game->characterObj;
        runner.setParent(&*game->ringTransform, true);
        // Set after the change of parent, so that the position counts from the ring and not from
        // the runner's former parent.
        runner.setLocalPosition(kLevelEndRunnerPosition);
        runner.setEulerAngles({0.0f, -165.0f, 0.0f});
    }
    if (game->mainCamera && game->cameraParent) {
        engine::GameObject& camera = *game->mainCamera;
        camera.setParent(&game->cameraParent->gameObject(), true);
        // The two zero-length tweens put the camera at the start of its swoop. The 0.3 s move is
        // started by the turn's completion, so it does not compete with this placement.
        engine::Tween::moveLocal(camera, kLevelEndCameraFrom, 0.0f).setEase(engine::Ease::OutQuad);
        engine::Ref<engine::GameObject> cameraRef(camera);
        engine::Tween::rotateLocal(camera, kLevelEndCameraAngles, 0.0f)
            .setEase(engine::Ease::OutQuad)
            .setOnComplete([cameraRef] {
                if (cameraRef) engine::Tween::moveLocal(*cameraRef, kLevelEndCameraTo, 0.3f).setEase(engine::Ease::OutQuad);
            });
    }
    co_await engine::WaitForSeconds(1.0f);
    if (!self || !game) co_return;

    // The level-end screen.
    rewardCount = RewardAmount(game->punchValue, game->howManyTimes, true);
    // Both amounts are fixed here and paid from these fields later, so the player gets what the
    // buttons show even if the punch value changes meanwhile.
    collectCount = RewardAmount(game->punchValue, game->howManyTimes, false);
    setText(rewardTMP, NumberFormat::grouped(rewardCount));
    setText(collectTMP, NumberFormat::grouped(collectCount));
    // Opens the level's single payout. The reward and collect presses and the ad's grant do
    // nothing until this is set.
    rewardOpen_ = true;
    if (engine::Ref<AnimationManager> anim = AnimationManager::Instance()) startRoutine(anim->GameEndAnimation());
    if (gameEndCanvas) {
        gameEndCanvas->setShown(true);
        if (engine::CanvasGroup* group = groupOf(gameEndCanvas)) {
            engine::Tween::cancel(gameEndCanvas->gameObject());
            engine::Tween::alpha(*group, 1.0f, 1.5f);
        }
    }
    if (mainMenuCanvas) mainMenuCanvas->setShown(true);
}

bool UIManager::CreditReward(int amount, float delay) {
    if (!rewardOpen_) return false;
    rewardOpen_ = false;
    const int from = playerPreferences.goldInfo;
    const int to = addGold(from, amount);
    // Saved before anything moves: quitting during the count-up loses nothing.
    playerPreferences.SetGold(to);
    gold = to;
    if (goldTMP) {
        engine::Ref<engine::ScreenText> label = goldTMP;
        // The tween runs over the share of the way (0 to 1), and the shown amount is worked
        // out from it in whole gold: a float holds every whole number only up to 2^24, so
        // tweening the balance itself would end a few coins off the credited one.
        engine::Tween::value(goldTMP->gameObject(), 0.0f, 1.0f, 0.7f,
                             [label, from, to](float share) {
                                 if (label) label->text = NumberFormat::grouped(countUpStep(from, to, share));
                             })
            .setDelay(delay);
    }
    return true;
}

void UIManager::RewardButton() {
    if (!rewardOpen_) return;
    // Both buttons are disabled while the ad is pending, so the plain reward cannot be collected
    // meanwhile. The payout stays open, because GiftAnimation still has to draw on it.
    setInteractable(rewardButton, false);
    setInteractable(collectButton, false);
    // When no ad will grant the reward, the ad manager says so (RewardedAdMissed) and the
    // choice is open again.
    if (engine::Ref<ADManager> ads = ADManager::Instance())
        ads->rewardShow(2);
    else
        RewardNotEarned();
}

void UIManager::RewardNotEarned() {
    // A miss reported after the payout must not enable the buttons; CoinAnimation does that when
    // its flight is over.
    if (!rewardOpen_) return;
    setInteractable(rewardButton, true);
    setInteractable(collectButton, true);
}

void UIManager::GiftAnimation() {
    if (!rewardOpen_) return;
    engine::Ref<AnimationManager> anim = AnimationManager::Instance();
    // Stops the reward button's pulse and hides the collect button before the coins fly.
    if (anim) anim->GameEndAnimationReset();
    setInteractable(rewardButton, false);
    setInteractable(collectButton, false);
    // Credited before the flight, which goes on to start the next level. The label begins to count
    // at 0.6 s, shortly after the first of the 25 coins sets off at about 0.45 s.
    CreditReward(rewardCount, 0.6f);
    if (anim) startRoutine(anim->CoinAnimation(true));
}

void UIManager::CollectButton() {
    if (!rewardOpen_) return;
    setInteractable(rewardButton, false);
    setInteractable(collectButton, false);
    // The same order as for the tripled reward, with a shorter delay: 15 coins burst out sooner,
    // and the first sets off at about 0.35 s.
    CreditReward(collectCount, 0.5f);
    if (engine::Ref<AnimationManager> anim = AnimationManager::Instance()) startRoutine(anim->CoinAnimation(false));
}
