#include "scene/GameScene.h"

#include <memory>
#include <optional>
#include <vector>

#include "core/GameManager.h"
#include "core/PlayerData.h"
#include "core/Tags.h"
#include "platform/animation/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/path/PathFollower.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shatter.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/UIRect.h"
#include "scene/AdOverlay.h"
#include "scene/EpisodeInfo.h"
#include "scene/Episodes.h"
#include "scene/GameSounds.h"
#include "scene/Interface.h"
#include "scene/art/AnimatorControllers.h"
#include "scene/art/Figure.h"
#include "scene/art/InterfaceArt.h"
#include "scene/art/Look.h"
#include "scene/art/Particles.h"
#include "scene/art/Props.h"
#include "scene/art/Ring.h"
#include "scene/art/Skies.h"
#include "services/ADManager.h"
#include "services/MobileNotificationAndroid.h"
#include "services/MobileNotificationIOS.h"
#include "services/RateUsManager.h"
#include "services/SoundManager.h"
#include "ui/AnimationManager.h"
#include "ui/UIManager.h"
#include "world/AnimationChangeSC.h"
#include "world/CameraController.h"
#include "world/CharacterController.h"
#include "world/CreateGlasses.h"
#include "world/GiantEnemy.h"
#include "world/LevelGenerate.h"
#include "world/PlayerTrigger.h"

namespace {

using engine::GameObject;
using engine::Scene;
using engine::Vec3;

// The camera rig rides the path above the runner. Its scale stretches the camera's
// resting pose (0, -1.95, -1.1) under it to 11.7 units down and 6.6 back, so with the
// rig 16.7 above the path the camera looks down the track from 5 units above and 6.6
// behind the runner, over its shoulder. Between the rig and the camera sits the
// camera's follow object, which keeps the runner's height and distance and follows its
// sideways moves a little behind, so that at either steering limit the runner and its
// power stay in the picture.
constexpr float kRigScale = 6.0f;
constexpr float kRigHeight = 16.7f;
// Share of the sideways gap to the runner that the camera covers each frame: about
// 0.06 s to close most of it at 140 frames per second, 0.14 s at 60.
constexpr float kCameraSmoothSpeed = 0.12f;
constexpr Vec3 kCameraPosition{0.0f, -1.95f, -1.1f};
constexpr Vec3 kCameraAngles{22.0f, 0.0f, 0.0f};

constexpr int kPaneCount = 19;
constexpr Vec3 kPaneSize{7.0f, 0.5f, 7.0f};
// Where the giant stands in the end ring, and the top of the pane column below it.
constexpr Vec3 kGiantPosition{0.0f, 2.4f, 2.2f};
constexpr Vec3 kColumnPosition{0.0f, -8.0f, 12.7f};
// The punched giant's body: heavy enough that the punch throws it a few units up and
// back, with air drag; the launch's push down then starts a fall of some 25 units a
// second.
constexpr float kGiantMass = 40.0f;
constexpr float kGiantDrag = 0.3f;

template <class T>
T& manager(Scene& scene, const char* name) {
    return scene.createObject(name).addComponent<T>();
}

// One pane of the column: its renderer and trigger, the shatter effect, the label on its
// first child (lying flat, read from above).
GameObject& buildGlassPane(Scene& scene) {
    GameObject& pane = scene.createTemplate("GlassPane");
    pane.setLocalScale(kPaneSize);
    GameObject& label = scene.createObject("Label", &pane);
    label.setLocalPosition({0, 0.6f, 0});
    label.setLocalEulerAngles({90, 0, 0});
    // Undo the pane's flat scale so that the text keeps its shape.
    label.setLocalScale({1 / kPaneSize.x, 1 / kPaneSize.z, 1 / kPaneSize.y});
    auto& text = label.addComponent<engine::TextLabel>("", 2.4f);
    text.outlineColor = {0.1f, 0.1f, 0.3f, 0.9f};
    auto& trigger = pane.addComponent<engine::BoxCollider>();
    trigger.isTrigger = true;
    pane.addComponent<engine::Shatter>();
    art::makeGlassPane(pane);
    return pane;
}

// The end ring: the arena, the dancing giant, the giant that is punched (inactive
// until the finale swaps them) and the parent of the pane column.
GameObject& buildEndRing(Scene& scene, GameObject& pane) {
    GameObject& ring = scene.createTemplate("EndRing");
    auto& glasses = ring.addComponent<CreateGlasses>();

    GameObject& column = scene.createObject("Glasses", &ring);
    column.setLocalPosition(kColumnPosition);

    GameObject& dancer = scene.createObject("DancingGiant", &ring);
    dancer.setLocalPosition(kGiantPosition);
    dancer.setLocalEulerAngles({0, 180, 0});
    dancer.addComponent<engine::Animator>().setController(art::makeAnimatorControllerDancingGiant());
    dancer.addComponent<AnimationChangeSC>().danceAnimations = art::makeDanceClips();
    art::makeDancingGiantFigure(scene.createObject("Figure", &dancer));

    GameObject& giant = scene.createObject("Giant", &ring);
    giant.setLocalPosition(kGiantPosition);
    giant.setLocalEulerAngles({0, 180, 0});
    giant.setActive(false);
    giant.setTag(Tags::giantEnemy);
    giant.addComponent<engine::Animator>().setController(art::makeAnimatorControllerGiant());
    auto& giantBody = giant.addComponent<engine::Rigidbody>();
    giantBody.useGravity = false;
    giantBody.mass = kGiantMass;
    giantBody.drag = kGiantDrag;
    auto& box = giant.addComponent<engine::BoxCollider>();
    box.size = {2.4f, 3.8f, 2.0f};
    box.center = {0, 1.9f, 0};
    // Fixed children: the figure, the wind around the falling giant, and the punch
    // effect on the third child.
    art::makeGiantFigure(scene.createObject("Figure", &giant));
    GameObject& wind = scene.createObject("Wind", &giant);
    wind.setLocalPosition({0, 1.5f, 0});
    auto& windEffect = wind.addComponent<engine::ParticleSystem>();
    art::makeWindParticles(windEffect);
    giant.addComponent<GiantEnemy>().windParticle = windEffect;
    GameObject& hit = scene.createObject("PunchParticles", &giant);
    hit.setLocalPosition({0, 2.6f, 0});
    art::makePunchParticles(hit.addComponent<engine::ParticleSystem>());

    glasses.glassesParent = column;
    glasses.glassTemplate = pane;
    glasses.glassesMaterials = art::makeGlassMaterials(kPaneCount);
    glasses.giantEnemy = giant;
    glasses.danceGiantEnemy = dancer;
    art::makeRing(ring);
    return ring;
}

// The scene's clips; without a sound device the sources only keep time: they get the
// clips' lengths, not their samples.
glasspunch::GameSounds gameSounds() {
    glasspunch::GameSounds sounds = glasspunch::GameSounds::build();
    if (!engine::Audio::backend().playsSamples())
        for (engine::AudioClipPtr* clip :
             {&sounds.buttonClick, &sounds.gameEndSound, &sounds.blueSound, &sounds.redSound, &sounds.levelUpSound,
              &sounds.inRingSound, &sounds.punchSound, &sounds.glassCrash, &sounds.clickSound, &sounds.floorSound,
              &sounds.UUUSound, &sounds.coinSound, &sounds.gameInMusic})
            *clip = engine::AudioClip::timingOnly(**clip);
    return sounds;
}

// The manager's sources with their clips and volumes, in SoundManager order.
struct SourceSetting {
    engine::Ref<engine::AudioSource> SoundManager::*source;
    engine::AudioClipPtr glasspunch::GameSounds::*clip;
    const char* name;
    float volume;
};
constexpr SourceSetting kSources[] = {
    {&SoundManager::buttonClick, &glasspunch::GameSounds::buttonClick, "buttonClick", 0.8f},
    {&SoundManager::gameEndSound, &glasspunch::GameSounds::gameEndSound, "gameEndSound", 0.9f},
    {&SoundManager::blueSound, &glasspunch::GameSounds::blueSound, "blueSound", 0.8f},
    {&SoundManager::redSound, &glasspunch::GameSounds::redSound, "redSound", 0.8f},
    {&SoundManager::levelUpSound, &glasspunch::GameSounds::levelUpSound, "levelUpSound", 0.9f},
    {&SoundManager::inRingSound, &glasspunch::GameSounds::inRingSound, "inRingSound", 0.9f},
    {&SoundManager::punchSound, &glasspunch::GameSounds::punchSound, "punchSound", 1.0f},
    {&SoundManager::glassCrash, &glasspunch::GameSounds::glassCrash, "glassCrash", 0.9f},
    {&SoundManager::clickSound, &glasspunch::GameSounds::clickSound, "clickSound", 0.7f},
    {&SoundManager::floorSound, &glasspunch::GameSounds::floorSound, "floorSound", 1.0f},
    {&SoundManager::UUUSound, &glasspunch::GameSounds::UUUSound, "UUUSound", 0.8f},
    {&SoundManager::coinSound, &glasspunch::GameSounds::coinSound, "coinSound", 0.6f},
    {&SoundManager::gameInMusic, &glasspunch::GameSounds::gameInMusic, "gameInMusic", 0.45f},
};

// The sound manager with its thirteen sources, one child each, wired before the manager
// is created (it lists its sources then). The music loops and starts with the scene
// (with soundsLater: once it has its clip).
SoundManager& buildSoundManager(Scene& scene, bool soundsLater) {
    std::optional<glasspunch::GameSounds> sounds;
    if (!soundsLater) sounds = gameSounds();
    GameObject& object = scene.createObject("SoundManager");
    object.setActive(false);
    auto& manager = object.addComponent<SoundManager>();
    for (const SourceSetting& s : kSources) {
        auto& audio = scene.createObject(s.name, &object).addComponent<engine::AudioSource>();
        if (sounds) {
            audio.clip = (*sounds).*s.clip;
            engine::Audio::backend().preload(audio.clip);
        }
        audio.volume = s.volume;
        manager.*s.source = engine::Ref<engine::AudioSource>(audio);
    }
    manager.gameInMusic->loop = true;
    manager.gameInMusic->playOnAwake = sounds.has_value();
    object.setActive(true);
    return manager;
}

}  // namespace

void addGameSounds(Scene& scene) {
    SoundManager* manager = scene.findFirst<SoundManager>();
    if (!manager || !manager->gameInMusic || manager->gameInMusic->clip) return;
    const glasspunch::GameSounds sounds = gameSounds();
    for (const SourceSetting& s : kSources) {
        const engine::Ref<engine::AudioSource>& source = manager->*s.source;
        if (!source) continue;
        source->clip = sounds.*s.clip;
        engine::Audio::backend().preload(source->clip);
    }
    engine::AudioSource& music = *manager->gameInMusic;
    music.playOnAwake = true;
    if (music.isActiveAndEnabled()) music.play();
}

void buildGameScene(Scene& scene, const GameConfig& config) {
    registerGameArt();
    auto episodes = std::make_shared<const std::vector<Episodes::Episode>>(
        Episodes::loadAll(config.assetsFolder + "/episodes"));
    Episodes::checkPlacements(scene, *episodes);

    for (const char* tag : Tags::all) scene.declareTag(tag);
    engine::RenderSettings& render = engine::RenderSettings::of(scene);
    art::makeLighting(render);

    // The managers, each once.
    GameManager& game = manager<GameManager>(scene, "GameManager");
    UIManager& ui = manager<UIManager>(scene, "UIManager");
    manager<AnimationManager>(scene, "AnimationManager");
    buildSoundManager(scene, config.soundsLater);
    manager<ADManager>(scene, "ADManager");
    MobileNotificationAndroid& reminders = manager<MobileNotificationAndroid>(scene, "MobileNotificationAndroid");
    manager<MobileNotificationIOS>(scene, "MobileNotificationIOS");
    manager<RateUsManager>(scene, "RateUsManager");

    art::makeBackdrop(scene.createObject("Backdrop"));

    // The runner, resting under its parent outside every level instance.
    GameObject& playerParent = scene.createObject("PlayerParent");
    GameObject& runner = scene.createObject("Runner", &playerParent);
    runner.setTag(Tags::player);
    auto& runnerFollower = runner.addComponent<engine::PathFollower>();
    runnerFollower.followSpeed = 0;
    runnerFollower.onEndReached = [] {
        if (engine::Ref<GameManager> gm = GameManager::Instance()) gm->GameEnd();
    };
    auto& steering = runner.addComponent<CharacterController>();
    steering.xMinLimit = -Episodes::kSteeringLimit;
    steering.xMaxLimit = Episodes::kSteeringLimit;
    runner.addComponent<engine::Animator>().setController(art::makeAnimatorControllerRunner());
    auto& body = runner.addComponent<engine::BoxCollider>();
    body.isTrigger = true;
    body.size = {Episodes::kRunnerWidth, 1.8f, Episodes::kRunnerWidth};
    body.center = {0, 0.9f, 0};
    runner.addComponent<PlayerTrigger>();
    GameObject& figure = scene.createObject("Figure", &runner);
    art::makeBareHandedRunnerFigure(figure);

    GameObject& punch = scene.createObject("Punch", &runner);
    punch.setLocalPosition({0.36f, 1.05f, 0.42f});
    punch.setTag(Tags::punch);
    auto& punchCollider = punch.addComponent<engine::SphereCollider>();
    punchCollider.isTrigger = true;
    punchCollider.radius = 0.2f;
    punchCollider.setEnabled(false);
    art::makeFist(punch);

    GameObject& punchLabel = scene.createObject("PunchText", &runner);
    punchLabel.setLocalPosition({0, 2.4f, 0});
    auto& punchText = punchLabel.addComponent<engine::TextLabel>("", 0.75f);
    punchText.faceCamera = true;
    punchText.outlineColor = {0.05f, 0.1f, 0.3f, 1};

    GameObject& gold = scene.createObject("GoldParticles", &runner);
    gold.setLocalPosition({0, 1.3f, 0.6f});
    auto& goldParticle = gold.addComponent<engine::ParticleSystem>();
    art::makeGoldParticles(goldParticle);

    // The camera rig, following the same path as the runner.
    GameObject& rig = scene.createObject("CameraRig");
    rig.setLocalScale({kRigScale, kRigScale, kRigScale});
    auto& rigFollower = rig.addComponent<engine::PathFollower>();
    rigFollower.followSpeed = 0;
    rigFollower.motionOffset = {0, kRigHeight};
    // Where the follower puts it on the path's start, so that the follow object takes
    // its offset from the runner standing there.
    rig.setLocalPosition({0, kRigHeight, 0});
    GameObject& follow = scene.createObject("CameraFollow", &rig);
    auto& cameraFollow = follow.addComponent<CameraController>();
    cameraFollow.objectPlayer = runner;
    cameraFollow.smoothSpeed = kCameraSmoothSpeed;
    GameObject& cameraObject = scene.createObject("Main Camera", &follow);
    cameraObject.setLocalPosition(kCameraPosition);
    cameraObject.setLocalEulerAngles(kCameraAngles);
    auto& camera = cameraObject.addComponent<engine::Camera>();
    camera.farClipPlane = 600.0f;
    // A window narrower than a phone's 9:16 still shows the road's full width.
    camera.narrowestAspect = 9.0f / 16.0f;
    render.mainCamera = camera;

    GameObject& levels = scene.createObject("Levels");

    // Templates: the glass pane, the end ring and the 15 episodes, each built when a
    // level needs it.
    GameObject& pane = buildGlassPane(scene);
    GameObject& ring = buildEndRing(scene, pane);
    game.splineObject.resize(episodes->size());
    game.buildSplineObject = [&scene, episodes, endRing = engine::Ref<GameObject>(ring)](int i) -> GameObject* {
        if (i < 0 || i >= static_cast<int>(episodes->size()) || !endRing) return nullptr;
        return &Episodes::buildTemplate(scene, (*episodes)[static_cast<std::size_t>(i)], i, *endRing);
    };

    // The interface: every screen layer, its widgets and their bindings.
    buildInterface(scene, cameraObject);
    buildAdOverlay(scene);

    // What the scene editor fills in.
    game.characterSpline = runnerFollower;
    game.cameraParent = rigFollower;
    game.characterObj = runner;
    game.mainCamera = cameraObject;
    game.punchCollider = punchCollider;
    game.punch = punch;
    game.punchText = punchText;
    game.scalePunch = 1.0f;
    game.splineParent = levels;
    game.goldParticle = goldParticle;
    game.skyboxList = art::makeSkies();

    ui.playerParent = playerParent;

    // The reminders' texts; each reminder shows the first of its list.
    reminders.eightHoursNoti = {"Your glove is still warm. One more run? 🥊"};
    reminders.twentyEightHoursNoti = {"The giant is back on its feet and the glass is waiting to break. 💥"};
    reminders.fourtyEightHoursNoti = {"New gates, new gold: punch your way to the next level! 🏆"};
}

nlohmann::json gameStateJson(Scene& scene) {
    nlohmann::json state = nlohmann::json::object();
    state["gameTime"] = scene.time().time;  // game seconds played
    if (const UIManager* ui = scene.findFirst<UIManager>()) {
        const PlayerData& p = ui->playerPreferences;
        state["soundValue"] = p.soundValue;
        state["musicValue"] = p.musicValue;
        state["punchValuePref"] = p.punchValuePref;
        state["goldValuePref"] = p.goldValuePref;
        state["goldInfo"] = p.goldInfo;
        state["levelInfo"] = p.levelInfo;
        state["boxLevelInfo"] = p.boxLevelInfo;
        state["goldLevelInfo"] = p.goldLevelInfo;
        state["goldLevelUpInfo"] = p.goldLevelUpInfo;
        state["boxLevelUpInfo"] = p.boxLevelUpInfo;
        state["lastEpisode"] = p.lastEpisode;
        state["lastEpisodePref"] = p.lastEpisodePref;
        state["skyboxInfo"] = p.skyboxInfo;
        state["vibrate"] = p.vibrate;
        state["animationIndex"] = p.animationIndex;
    }
    if (const GameManager* game = scene.findFirst<GameManager>()) {
        state["punchValue"] = game->punchValue;
        state["punchRange"] = game->punchRange;
        state["gameOver"] = game->gameOver;
        state["howManyTimes"] = game->howManyTimes;
        state["extraGoldValue"] = game->extraGoldValue;

        const EpisodeInfo* info = game->splineLevel ? game->splineLevel->getComponent<EpisodeInfo>() : nullptr;
        state["episode"] = info ? info->index : -1;

        int sky = -1;
        if (const auto* settings = scene.findSystem<engine::RenderSettings>())
            for (std::size_t i = 0; i < game->skyboxList.size(); ++i)
                if (settings->skybox && game->skyboxList[i] == settings->skybox) sky = static_cast<int>(i);
        state["sky"] = sky;

        const LevelGenerate* level = game->splineLevel ? game->splineLevel->getComponent<LevelGenerate>() : nullptr;
        const CreateGlasses* glasses = level && level->ring ? level->ring->getComponent<CreateGlasses>() : nullptr;
        state["explodeGlasses"] = glasses ? glasses->explodeGlasses : 0.0f;

        const Vec3 p = game->characterObj ? game->characterObj->position() : Vec3(0);
        state["runnerPosition"] = {p.x, p.y, p.z};
        const Vec3 c = game->mainCamera ? game->mainCamera->position() : Vec3(0);
        state["cameraPosition"] = {c.x, c.y, c.z};
    }
    if (const ADManager* ads = scene.findFirst<ADManager>()) {
        state["ShowInterstitialAds"] = ads->ShowInterstitialAds;
        state["rewardShowBool"] = ads->rewardShowBool;
        state["type"] = ads->type;
        state["interstitialLoaded"] = ads->interstitial && ads->interstitial->isLoaded();
        state["rewardedLoaded"] = ads->rewardedAd && ads->rewardedAd->isLoaded();
    }
    if (const AdOverlay* overlay = scene.findFirst<AdOverlay>()) state["adOnScreen"] = overlay->paused();
    // What the interface shows: its screens, the play gate and its labels.
    state.update(interfaceStateJson(scene));
    return state;
}
