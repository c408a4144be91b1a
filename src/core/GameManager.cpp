#include "core/GameManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/NumberFormat.h"
#include "core/PlayerData.h"
#include "core/StoredValues.h"
#include "core/Tags.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/path/Path.h"
#include "platform/render/RenderSettings.h"
#include "platform/tween/Tween.h"
#include "services/SoundManager.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UITween.h"
#include "ui/AnimationManager.h"
#include "ui/UIManager.h"
#include "world/CharacterController.h"
#include "world/CreateGlasses.h"
#include "world/GiantEnemy.h"
#include "world/LevelGenerate.h"

namespace {

// Levels 1 to 15 play the episodes in order; later levels draw one of the first 15.
constexpr int kOrderedLevels = 15;
constexpr int kRandomEpisodes = 15;
// A draw equal to the previous episode is repeated; this many equal draws in a row can
// only come from a broken random source, and then the next episode is taken instead.
constexpr int kMaxRedraws = 1000;

// The camera's pose above the punched giant, relative to it, looking straight down.
constexpr engine::Vec3 kGiantCameraPosition{0.0f, 12.0f, -3.0f};

// Moments of the finale's timeline, in game seconds from its start, and the walk.
constexpr float kWalkStart = 1.25f;     // the walk forward begins
constexpr float kWalkSeconds = 1.0f;
constexpr float kWalkLength = 3.0f;
constexpr float kTumbleStart = 2.0f;    // "Tumble"; the rise is aimed
constexpr double kCameraSettles = 3.25;  // the camera turns to look down on the giant
constexpr double kGiantSwap = 3.2;      // the dancer makes way for the punched giant

// The runner jumped back to the start of its path: its colliders must not sweep
// through the whole track on the way.
void forgetMotion(engine::GameObject& object) {
    for (auto* collider : object.getComponents<engine::Collider>()) collider->resetSweep();
    for (int i = 0; i < object.childCount(); ++i) forgetMotion(object.child(i));
}

}  // namespace

void GameManager::start() {
    characterAnimator = CharacterController::Instance()->gameObject().getComponent<engine::Animator>();
}

void GameManager::LevelCreating() {
    PlayerData& prefs = UIManager::Instance()->playerPreferences;

    if (prefs.levelInfo % 3 == 0) {
        if (skyboxList.empty()) {
            engine::Log::error("GameManager has no skies to choose from");
        } else {
            const int r = engine::Random::range(0, static_cast<int>(skyboxList.size()));
            engine::RenderSettings::of(scene()).skybox = skyboxList[static_cast<std::size_t>(r)];
            prefs.SetSkyBox(r);
        }
    }

    lastEpisodeNumber = prefs.lastEpisode;
    lastEpisodeNumberPref = prefs.lastEpisodePref;

    if (prefs.levelInfo < 0) return;
    if (prefs.levelInfo < kOrderedLevels) {
        BuildEpisode(prefs.levelInfo);
    } else if (lastEpisodeNumber == -1) {
        // The first random level: only lastEpisode is stored, so that a restart or a
        // relaunch draws again below.
        const int r = engine::Random::range(0, kRandomEpisodes);
        BuildEpisode(r);
        prefs.SetLastEpisode(r);
    } else if (lastEpisodeNumberPref == -1) {
        // A new random level, never the episode played just before.
        episodeRnd = engine::Random::range(0, kRandomEpisodes);
        for (int tries = 1; episodeRnd == prefs.lastEpisode && tries < kMaxRedraws; ++tries)
            episodeRnd = engine::Random::range(0, kRandomEpisodes);
        if (episodeRnd == prefs.lastEpisode) episodeRnd = (episodeRnd + 1) % kRandomEpisodes;
        BuildEpisode(episodeRnd);
        prefs.SetLastEpisode(episodeRnd);
        prefs.SetLastEpisodePref(episodeRnd);
    } else {
        // The random level in progress is played again.
        BuildEpisode(lastEpisodeNumberPref);
    }

    startRoutine(GiantTranform());
}

engine::Ref<engine::GameObject> GameManager::episodeTemplate(int index) {
    if (index < 0 || index >= static_cast<int>(splineObject.size())) return {};
    engine::Ref<engine::GameObject>& slot = splineObject[static_cast<std::size_t>(index)];
    if (!slot && buildSplineObject) {
        try {
            if (engine::GameObject* built = buildSplineObject(index)) slot = *built;
        } catch (const std::exception& e) {
            engine::Log::error(std::string("GameManager could not build episode template ") + std::to_string(index) +
                               ": " + e.what());
        }
    }
    return slot;
}

void GameManager::BuildEpisode(int index) {
    const engine::Ref<engine::GameObject> track = episodeTemplate(index);
    if (!track) {
        engine::Log::error("GameManager has no episode template " + std::to_string(index) + " (it holds " +
                           std::to_string(splineObject.size()) + ")");
        return;
    }
    engine::GameObject& level = scene().instantiate(*track, splineParent.get());
    // A built template is not kept once its level stands: the builder makes it again
    // when a level (a restart too) needs it.
    if (buildSplineObject)
        for (engine::Ref<engine::GameObject>& slot : splineObject)
            if (slot) {
                scene().destroy(*slot);
                slot = {};
            }
    splineLevel = level;
    level.setPosition({0, 0, 0});
    const engine::Ref<engine::Path> path = level.getComponent<engine::Path>();
    characterSpline->setPath(path);
    cameraParent->setPath(path);
}

void GameManager::PlayGame() {
    gameOver = false;
    characterAnimator->setBool(AnimatorParameters::Run, true);
    speedParameters = 10;
    characterSpline->followSpeed = 10;
    cameraParent->followSpeed = speedParameters;
}

void GameManager::GameOver() {
    speedParameters = 0;
    characterAnimator->setBool(AnimatorParameters::Run, false);
    characterAnimator->setTrigger(AnimatorParameters::Blow);
    characterSpline->followSpeed = 0;
    cameraParent->followSpeed = 0;
}

void GameManager::GameEnd() { startRoutine(GameEndIE()); }

engine::Routine GameManager::GameEndIE() {
    // Stage 1: the run stops, the runner jumps into the end ring, the camera swings
    // over to the dancing giant.
    if (engine::Ref<UIManager> ui = UIManager::Instance(); ui && ui->largePlayButton)
        ui->largePlayButton->setActive(false);
    punchText->gameObject().setActive(false);
    speedParameters = 0;
    gameOver = true;
    engine::Log::info("Oyun bitti");
    characterAnimator->setBool(AnimatorParameters::Run, false);
    characterSpline->followSpeed = speedParameters;
    cameraParent->followSpeed = speedParameters;
    CharacterController::Instance()->setEnabled(false);
    characterSpline->setEnabled(false);
    cameraParent->setEnabled(false);
    if (!giantDancer || !ringTransform || !giantTransform) {
        // The giant of this level was never bound: the run stops here.
        engine::Log::error("GameManager: the level's giant is not bound; the finale cannot run");
        co_return;
    }

    // The finale keeps one timeline, counted from this frame, whatever the frame length.
    // A step that waits for a tween's end or for the routine's wait comes on the first
    // frame at or after its moment, up to a frame late: what it starts then is scheduled
    // from the timeline's moment, not from that frame, and the tumble aims from where the
    // walk stands at its moment on the timeline. (Aimed from where a late frame found the
    // runner, the tumble fell short of the giant below 16 frames a second.)
    const double began = scene().time().time;
    const auto delayUntil = [began](double moment) {
        return static_cast<float>(std::max(0.0, moment - (engine::Time::time() - began)));
    };

    // The finale belongs to this level instance: a restart or a new level ends it.
    const engine::Ref<engine::GameObject> level = splineLevel;
    engine::GameObject& camera = *mainCamera;
    camera.setParent(&*giantDancer, true);
    engine::Tween::moveLocal(camera, {9.0f, 10.4f, 7.5f}, 2.0f).setDelay(0.25f).setEase(engine::Ease::InQuad);
    engine::Tween::rotateLocal(camera, {36.0f, -125.0f, 0.0f}, 2.0f).setDelay(0.25f).setEase(engine::Ease::InQuad);
    punchCollider->setEnabled(true);

    engine::GameObject& runner = *characterObj;
    runner.setParent(&*ringTransform, true);
    characterAnimator->setTrigger(AnimatorParameters::Jump);
    if (engine::Ref<SoundManager> sound = SoundManager::Instance()) sound->InRingSoundFunc();
    engine::Tween::moveLocalX(runner, 0.0f, 0.5f).setDelay(0.25f).setEase(engine::Ease::OutQuint);
    engine::Ref<engine::GameObject> runnerRef(runner);
    engine::Ref<engine::Animator> animator = characterAnimator;
    // Where the walk starts from, once the slide has brought the runner there.
    const auto walkFrom = std::make_shared<std::optional<float>>();
    engine::Tween::moveLocalZ(runner, -3.0f, 0.5f)
        .setDelay(0.25f)
        .setEase(engine::Ease::OutQuint)
        .setOnComplete([runnerRef, animator, walkFrom, delayUntil] {
            // The walk: three steps forward to the middle of the ring, then idle.
            if (!runnerRef) return;
            if (animator) animator->setBool(AnimatorParameters::Walk, true);
            *walkFrom = runnerRef->localPosition().z;
            engine::Tween::moveLocalZ(*runnerRef, **walkFrom + kWalkLength, kWalkSeconds)
                .setDelay(delayUntil(kWalkStart))
                .setOnComplete([animator] {
                    if (animator) animator->setTrigger(AnimatorParameters::Idle);
                });
        });
    co_await engine::WaitForSeconds(delayUntil(kTumbleStart));
    if (!runnerRef || !level || level != splineLevel) co_return;

    // Stage 2: the runner tumbles up and forward, onto the giant, from where the walk
    // stands at this moment of the timeline (it is still under way).
    engine::Vec3 at = runnerRef->localPosition();
    if (*walkFrom)
        at.z = **walkFrom + kWalkLength * std::clamp((kTumbleStart - kWalkStart) / kWalkSeconds, 0.0f, 1.0f);
    engine::Ref<engine::GameObject> cameraRef = mainCamera;
    engine::Tween::moveLocal(*runnerRef, {at.x, at.y + 2.5f, at.z + 1.8f}, 0.35f)
        .setDelay(delayUntil(kTumbleStart + 0.5))
        .setOnComplete([cameraRef, delayUntil] {
            // The camera settles above the giant, looking down on it.
            if (!cameraRef) return;
            const float delay = delayUntil(kCameraSettles);
            engine::Tween::moveLocal(*cameraRef, kGiantCameraPosition, 0.5f)
                .setDelay(delay)
                .setEase(engine::Ease::InQuad);
            engine::Tween::rotateLocal(*cameraRef, {90.0f, -180.0f, 0.0f}, 0.5f)
                .setDelay(delay)
                .setEase(engine::Ease::InQuad);
        });
    characterAnimator->setTrigger(AnimatorParameters::Tumble);
    co_await engine::WaitForSeconds(delayUntil(kGiantSwap));
    if (!level || level != splineLevel) co_return;

    // Stage 3: the dancer makes way for the giant that is punched; the camera rides it.
    if (giantDancer) giantDancer->setActive(false);
    if (giantEnemyAnimator) giantEnemyAnimator->gameObject().setActive(true);
    if (giantTransform && mainCamera) mainCamera->setParent(&*giantTransform, true);
}

engine::Routine GameManager::GameReset() {
    engine::Ref<UIManager> ui = UIManager::Instance();
    engine::Ref<AnimationManager> anim = AnimationManager::Instance();

    // The level end goes: its celebration, its buttons' animations; the play button and
    // the punch label come back.
    if (ui)
        for (const auto& effect : ui->gameEndParticles)
            if (effect) effect->gameObject().setActive(false);
    if (anim) anim->GameEndAnimationReset();
    if (ui && ui->largePlayButton) ui->largePlayButton->setActive(true);
    punchText->gameObject().setActive(true);

    // All runner parameters back to their defaults.
    characterAnimator->update(0.0f);
    characterAnimator->rebind();

    characterSpline->setEnabled(true);
    cameraParent->setEnabled(true);
    characterSpline->restart(0.0f);
    cameraParent->restart(0.0f);
    forgetMotion(*characterObj);
    speedParameters = 0;
    characterSpline->followSpeed = 0;
    cameraParent->followSpeed = 0;
    characterSpline->motionOffset = {0.0f, 0.0f};

    punchCollider->setEnabled(false);
    CharacterController::Instance()->setEnabled(true);

    // The level-end screen is hidden at alpha 0 at once.
    if (ui && ui->gameEndCanvas) {
        engine::GameObject& endScreen = ui->gameEndCanvas->gameObject();
        ui->gameEndCanvas->setShown(false);
        if (auto* group = endScreen.getComponent<engine::CanvasGroup>()) {
            engine::Tween::cancel(endScreen);
            group->alpha = 0.0f;
        }
    }

    punchValue = ui ? ui->playerPreferences.punchValuePref : punchValue;
    PunchRange();

    if (ui) {
        // A finale cut short leaves no countdown and no tap screen behind.
        ui->time = 0;
        if (ui->clickCanvas) ui->clickCanvas->setShown(false);
        if (ui->mainMenuCanvas) ui->mainMenuCanvas->setShown(true);
        ui->clickCount = 0;
        if (ui->clickTMP) ui->clickTMP->text = "0";
        if (ui->holdMoveCanvas)
            if (auto* hint = ui->holdMoveCanvas->gameObject().getComponent<engine::CanvasGroup>())
                engine::Tween::alpha(*hint, 1.0f, 0.1f);
        ui->MainMenuAnimation();
        if (ui->boxParticle) ui->boxParticle->setLocalScale({0.05f, 0.05f, 0.05f});
    }

    co_await engine::WaitForSeconds(0.1f);
    // The level end leaves the camera on the rig itself; it rests on the rig's first
    // child, which follows the runner sideways.
    if (cameraParent) {
        engine::GameObject& rig = cameraParent->gameObject();
        engine::GameObject& rest = rig.childCount() > 0 && &rig.child(0) != mainCamera.get() ? rig.child(0) : rig;
        if (mainCamera->parent() != &rest) mainCamera->setParent(&rest, false);
    }
    mainCamera->setLocalPosition({0.0f, -1.95f, -1.1f});
    mainCamera->setLocalEulerAngles({22.0f, 0.0f, 0.0f});
}

void GameManager::PunchingEnemyAddGold() {
    extraGoldValue = StoredValues::add(extraGoldValue, 5);
    if (engine::Ref<UIManager> ui = UIManager::Instance()) ui->playerPreferences.GoldValueData(extraGoldValue);
    engine::Log::info("Extra Gold Info: " + std::to_string(extraGoldValue));
}

void GameManager::KeepOutOfLevel() {
    // The runner may sit inside the end ring of the level that is about to go, and the
    // camera may still ride its giant: neither goes with the level.
    characterObj->setParent(&*UIManager::Instance()->playerParent, true);
    if (splineLevel && mainCamera && cameraParent && mainCamera->isChildOf(*splineLevel)) {
        mainCamera->setParent(&cameraParent->gameObject(), true);
        engine::Tween::cancel(*mainCamera);
    }
}

engine::Routine GameManager::NewLevelImport() {
    KeepOutOfLevel();
    PlayerData& prefs = UIManager::Instance()->playerPreferences;
    prefs.SetLevel(StoredValues::nextLevel(prefs.levelInfo));
    UIManager::Instance()->levelTMP->text = NumberFormat::level(StoredValues::add(prefs.levelInfo, 1));
    co_await engine::WaitForSeconds(0.1f);
    ReplaceLevel();
}

engine::Routine GameManager::RestartLevelImport() {
    KeepOutOfLevel();
    UIManager::Instance()->levelTMP->text =
        NumberFormat::level(StoredValues::add(UIManager::Instance()->playerPreferences.levelInfo, 1));
    co_await engine::WaitForSeconds(0.1f);
    ReplaceLevel();
}

void GameManager::ReplaceLevel() {
    // The old track goes in the same frame as the new one comes (destruction waits for
    // the end of the frame), so no frame ever shows the world without a track.
    if (splineLevel) scene().destroy(*splineLevel);
    LevelCreating();
}

namespace {

// The operator characters of a gate text; "÷" (U+00F7) takes two bytes in UTF-8.
constexpr std::string_view kPlus = "+", kMinus = "-", kTimes = "X", kDivide = "\xC3\xB7";

// Byte length of the UTF-8 character that text starts with (1 for a stray byte).
std::size_t firstCharacterLength(std::string_view text) {
    if (text.empty()) return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 1;
    if ((lead & 0xE0) == 0xC0) length = 2;
    else if ((lead & 0xF0) == 0xE0) length = 3;
    else if ((lead & 0xF8) == 0xF0) length = 4;
    if (length > text.size()) return 1;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
    return length;
}

// The text without the operator characters at either end, removed character by character.
std::string_view trimOperators(std::string_view text) {
    for (bool trimmed = true; trimmed && !text.empty();) {
        trimmed = false;
        for (std::string_view op : {kPlus, kMinus, kTimes, kDivide}) {
            if (text.starts_with(op)) {
                text.remove_prefix(op.size());
                trimmed = true;
            }
            if (text.ends_with(op)) {
                text.remove_suffix(op.size());
                trimmed = true;
            }
        }
    }
    return text;
}

// The power as the punch label shows it: truncated toward zero, and held at the ends of
// the 32-bit range beyond them (a power that is not a number shows 0).
int labelValue(float power) {
    if (std::isnan(power)) return 0;
    if (power >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (power < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(power);
}

}  // namespace

void GameManager::PunchGrowth(const std::string& collisionText, bool enemyAttack) {
    float power;
    if (enemyAttack) {
        UIManager& ui = *UIManager::Instance();
        PlayerData& prefs = ui.playerPreferences;
        prefs.SetGold(StoredValues::add(prefs.goldInfo, extraGoldValue));
        if (ui.goldTMP) ui.goldTMP->text = NumberFormat::grouped(prefs.goldInfo);
        power = punchValue - 3.0f;
    } else {
        const std::string_view text = collisionText;
        const std::string_view op = text.substr(0, firstCharacterLength(text));
        const std::string_view number = trimOperators(text);
        int parsed = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed);
        // Not a whole number of the 32-bit range: the gate changes nothing.
        if (number.empty() || error != std::errc() || end != number.data() + number.size()) return;
        cleanInt = parsed;
        engine::Log::info(number);
        engine::Log::info(op);

        const float operand = static_cast<float>(cleanInt);
        if (op == kPlus) {
            SoundManager::Instance()->BlueSoundFunc();
            power = punchValue + operand;
        } else if (op == kMinus) {
            SoundManager::Instance()->RedSoundFunc();
            power = punchValue - operand;
        } else if (op == kTimes) {
            SoundManager::Instance()->BlueSoundFunc();
            power = punchValue * operand;
        } else if (op == kDivide) {
            SoundManager::Instance()->RedSoundFunc();
            power = punchValue / operand;
        } else {
            return;
        }
    }
    punchValue = power;
    CalculatedTMP();
    PunchRange();
}

void GameManager::CalculatedTMP() {
    if (punchValue < 0) {
        GameOver();
        UIManager::Instance()->GameFailed();
        gameOver = true;
        punchValue = 0;
    }
    punchText->text = std::to_string(labelValue(punchValue));
}

void GameManager::PunchRange() {
    engine::Tween::cancel(*punch);
    punchRange = punchValue / 100.0f;
    float target;
    if (punchRange >= 9.0f) {
        punchRange = 9.0f;
        target = scalePunch + 9.0f;
    } else if (punchRange <= 0.0f || std::isnan(punchRange)) {
        // (A power that is not a number, from a hand-made "÷0", keeps the base size.)
        punchRange = 0.0f;
        target = scalePunch;
    } else {
        target = scalePunch + punchRange;
    }
    engine::Tween::scale(*punch, {target, target, target}, 1.2f).setEase(engine::Ease::OutElastic);
}

engine::Routine GameManager::GiantTranform() {
    // The new level instance places its end ring before its first frame.
    co_await engine::WaitForSeconds(2.0f);
    LevelGenerate* level = splineLevel ? splineLevel->getComponent<LevelGenerate>() : nullptr;
    CreateGlasses* glasses = level && level->ring ? level->ring->getComponent<CreateGlasses>() : nullptr;
    if (!glasses || !glasses->giantEnemy || !glasses->danceGiantEnemy) {
        engine::Log::error("GameManager: the level has no end ring with its giant; the finale cannot run");
        co_return;
    }
    giantDancer = glasses->danceGiantEnemy;
    giantEnemyAnimator = glasses->giantEnemy->getComponent<engine::Animator>();
    giantTransform = glasses->giantEnemy;
    if (const GiantEnemy* giant = glasses->giantEnemy ? glasses->giantEnemy->getComponent<GiantEnemy>() : nullptr)
        windlessParticle = giant->windParticle;
    ringTransform = level->ring;
}
