#include "core/GameManager.h"

#include <string>

#include "core/NumberFormat.h"
#include "core/PlayerData.h"
#include "core/Tags.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/path/Path.h"
#include "platform/render/RenderSettings.h"
#include "platform/tween/Tween.h"
#include "ui/UIManager.h"
#include "world/CharacterController.h"
#include "world/CreateGlasses.h"
#include "world/LevelGenerate.h"

namespace {

// Levels 1 to 15 play the episodes in order; later levels draw one of the first 15.
constexpr int kOrderedLevels = 15;
constexpr int kRandomEpisodes = 15;
// A draw equal to the previous episode is repeated; this many equal draws in a row can
// only come from a broken random source, and then the next episode is taken instead.
constexpr int kMaxRedraws = 1000;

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

void GameManager::BuildEpisode(int index) {
    if (index < 0 || index >= static_cast<int>(splineObject.size()) || !splineObject[static_cast<std::size_t>(index)]) {
        engine::Log::error("GameManager has no episode template " + std::to_string(index) + " (it holds " +
                           std::to_string(splineObject.size()) + ")");
        return;
    }
    engine::GameObject& level = scene().instantiate(*splineObject[static_cast<std::size_t>(index)], splineParent.get());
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
    // The run stops. (The play button leaves with the main menu screens.)
    punchText->gameObject().setActive(false);
    speedParameters = 0;
    gameOver = true;
    engine::Debug::log("Oyun bitti");
    characterAnimator->setBool(AnimatorParameters::Run, false);
    characterSpline->followSpeed = speedParameters;
    cameraParent->followSpeed = speedParameters;
    CharacterController::Instance()->setEnabled(false);
    characterSpline->setEnabled(false);
    cameraParent->setEnabled(false);

    // The camera swings over to the dancing giant.
    mainCamera->setParent(&*giantDancer, true);
    engine::Tween::moveLocal(*mainCamera, {9.0f, 10.4f, 7.5f}, 2.0f).setDelay(0.25f).setEase(engine::Ease::InQuad);
    engine::Tween::rotateLocal(*mainCamera, {36.0f, -125.0f, 0.0f}, 2.0f).setDelay(0.25f).setEase(engine::Ease::InQuad);
    punchCollider->setEnabled(true);

    // The runner jumps into the end ring. (The in-ring sound joins with the sound manager.)
    characterObj->setParent(&*ringTransform, true);
    characterAnimator->setTrigger(AnimatorParameters::Jump);
    engine::Tween::moveLocalX(*characterObj, 0.0f, 0.5f).setDelay(0.25f).setEase(engine::Ease::OutQuint);
    // The walk forward follows this slide when the rest of the finale is staged.
    engine::Tween::moveLocalZ(*characterObj, -3.0f, 0.5f).setDelay(0.25f).setEase(engine::Ease::OutQuint);
    co_await engine::WaitForSeconds(2.0f);
}

engine::Routine GameManager::GameReset() {
    // The celebration effects, the interface animations, the play button, the level-end
    // screen, the tap counter label, the start hint, the main menu and the tap glow join
    // this reset together with their screens.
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

    punchValue = UIManager::Instance()->playerPreferences.punchValuePref;
    PunchRange();
    UIManager::Instance()->clickCount = 0;

    co_await engine::WaitForSeconds(0.1f);
    mainCamera->setLocalPosition({0.0f, -1.95f, -1.1f});
    mainCamera->setLocalEulerAngles({22.0f, 0.0f, 0.0f});
}

engine::Routine GameManager::NewLevelImport() {
    // The runner may sit inside the end ring of the level that is about to go.
    characterObj->setParent(&*UIManager::Instance()->playerParent, true);
    if (splineLevel) scene().destroy(*splineLevel);
    PlayerData& prefs = UIManager::Instance()->playerPreferences;
    prefs.SetLevel(prefs.levelInfo + 1);
    UIManager::Instance()->levelTMP->text = NumberFormat::level(UIManager::Instance()->playerPreferences.levelInfo + 1);
    co_await engine::WaitForSeconds(0.1f);
    LevelCreating();
}

engine::Routine GameManager::RestartLevelImport() {
    characterObj->setParent(&*UIManager::Instance()->playerParent, true);
    if (splineLevel) scene().destroy(*splineLevel);
    UIManager::Instance()->levelTMP->text = NumberFormat::level(UIManager::Instance()->playerPreferences.levelInfo + 1);
    co_await engine::WaitForSeconds(0.1f);
    LevelCreating();
}

void GameManager::PunchRange() {
    engine::Tween::cancel(*punch);
    punchRange = punchValue / 100.0f;
    float target;
    if (punchRange >= 9.0f) {
        punchRange = 9.0f;
        target = scalePunch + 9.0f;
    } else if (punchRange <= 0.0f) {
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
    if (!glasses) {
        engine::Log::error("GameManager: the level has no end ring with its giant; the finale cannot run");
        co_return;
    }
    giantDancer = glasses->danceGiantEnemy;
    giantEnemyAnimator = glasses->giantEnemy->getComponent<engine::Animator>();
    giantTransform = glasses->giantEnemy;
    // windlessParticle is the wind effect of the giant's GiantEnemy component; it is
    // bound here together with that component.
    ringTransform = level->ring;
}
