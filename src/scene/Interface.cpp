#include "scene/Interface.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/render/ParticleSystem.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/UIRect.h"
#include "scene/ButtonRow.h"
#include "services/SoundManager.h"
#include "ui/AnimationManager.h"
#include "ui/UIManager.h"

namespace {

using engine::GameObject;
using engine::Scene;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// --- palette -----------------------------------------------------------------------------
const Vec4 kWhite{1, 1, 1, 1};
const Vec4 kInk{0.10f, 0.12f, 0.30f, 0.95f};  // text outlines
const Vec4 kShade{0.06f, 0.08f, 0.24f, 0.62f};  // pills behind counters
const Vec4 kPlayGreen{0.30f, 0.84f, 0.36f, 1};
const Vec4 kPunchOrange{1.00f, 0.56f, 0.16f, 1};
const Vec4 kGoldTurquoise{0.16f, 0.74f, 0.80f, 1};
const Vec4 kSettingsBlue{0.33f, 0.45f, 0.86f, 1};
const Vec4 kPanelBlue{0.20f, 0.26f, 0.52f, 0.94f};
const Vec4 kCoinYellow{1.00f, 0.86f, 0.30f, 1};
const Vec4 kRetryOrange{1.00f, 0.62f, 0.18f, 1};
const Vec4 kTapPink{0.98f, 0.32f, 0.52f, 1};

// The upgrade prices: a first upgrade after a level or two, then steadily dearer; from
// the tenth price on every level costs the same.
const std::vector<int> kPrices{100, 150, 250, 400, 600, 850, 1150, 1500, 2000, 2600};

// --- widget helpers ------------------------------------------------------------------------
using engine::ui::edge;
using engine::ui::image;
using engine::ui::layer;
using engine::ui::widget;

// The interface's text: bold, outlined in ink.
engine::ScreenText& label(Scene& scene, const std::string& name, GameObject& parent, Vec2 position, Vec2 size,
                          const std::string& text, float fontSize, Vec4 color = kWhite, bool bold = true) {
    return engine::ui::text(scene, name, parent, position, size, text, fontSize, color, bold, {kInk, 0.09f});
}

// Adds a new Button on every call, so use it once per object. captionButton and upgradeButton have
// already called it; their callers fetch the component with getComponent.
engine::Button& button(GameObject& o) { return o.addComponent<engine::Button>(); }

// A point of the canvas seen `depth` camera units in front of the camera (vertical
// field of view 60 degrees, portrait 9:16).
Vec3 inFrontOfCamera(Vec2 canvasPoint, float depth) {
    // This is the tangent of 30 degrees, half the field of view. Dividing by 540 and 960, half the
    // canvas, turns the point into a fraction of the half screen, which is then scaled to the size
    // of the view at that depth. Example: {560, -900} at depth 1.2 gives about {0.404, -0.650,
    // 1.2}, slightly beyond the side edge because 560 exceeds 540. If the camera's field of view
    // changes, this constant has to follow.
    constexpr float kTanHalfFov = 0.57735f;
    constexpr float kAspect = 1080.0f / 1920.0f;
    return {canvasPoint.x / 540.0f * depth * kTanHalfFov * kAspect, canvasPoint.y / 960.0f * depth * kTanHalfFov,
            depth};
}

// --- effects -------------------------------------------------------------------------------
// A fountain of sparks rising from behind an upgrade button.
engine::ParticleSystem& sparkBurst(Scene& scene, GameObject& camera, const std::string& name, Vec2 at, Vec4 color) {
    // Being a child of the camera, the emitter keeps its place on the screen while the camera
    // moves, and its local position is the camera-space point.
    GameObject& o = scene.createObject(name, &camera);
    o.setLocalPosition(inFrontOfCamera(at, 1.0f));
    auto& p = o.addComponent<engine::ParticleSystem>();
    p.shape = engine::ParticleSystem::Shape::Cone;
    p.coneAngle = 40;
    p.burstCount = 45;
    p.duration = 0.5f;
    p.startLifetime = 0.9f;
    p.startSpeed = 5.0f;
    p.startSize = 0.2f;
    p.endSize = 0.3f;
    p.startColor = color;
    // Sparks fade out and shift towards red as they age, since green and blue shrink while red
    // stays: the punch colour {1.0, 0.55, 0.12} ends at {1.0, 0.44, 0.072} with alpha 0.
    p.endColor = {color.r, color.g * 0.8f, color.b * 0.6f, 0};
    p.gravityModifier = 0.8f;
    p.drag = 1.2f;
    p.randomness = 0.5f;
    p.shapeRadius = 0.5f;
    return p;
}

// Confetti shooting up from a lower corner of the screen.
engine::ParticleSystem& confetti(Scene& scene, GameObject& camera, const std::string& name, Vec2 at, float tilt,
                                 Vec4 color) {
    GameObject& o = scene.createObject(name, &camera);
    o.setLocalPosition(inFrontOfCamera(at, 1.2f));
    // Tilt turns the emitter about the viewing axis. The callers pass negative angles for the left
    // side and positive ones for the right, so the two sides mirror each other.
    o.setLocalEulerAngles({0, 0, tilt});
    auto& p = o.addComponent<engine::ParticleSystem>();
    p.shape = engine::ParticleSystem::Shape::Cone;
    p.coneAngle = 22;
    p.burstCount = 60;
    p.rateOverTime = 26;
    p.duration = 4.0f;
    // Room for a full run: a burst of 60 plus 26 per second over 4 seconds makes 164 particles,
    // below the limit of 240. Raise the limit along with the rate or the duration.
    p.maxParticles = 240;
    p.startLifetime = 2.2f;
    p.startSpeed = 10.0f;
    p.startSize = 0.22f;
    p.endSize = 0.6f;
    p.startColor = color;
    p.endColor = {color.r, color.g, color.b, 0.2f};
    p.gravityModifier = 0.55f;
    p.drag = 0.9f;
    p.randomness = 0.6f;
    p.shapeRadius = 0.15f;
    // Left inactive so that no confetti flies when the scene starts; whoever plays it has to
    // activate the object first. The spark bursts differ here, as their objects stay active.
    o.setActive(false);
    return p;
}

// The tap screen's glow: a soft, ever-renewed cloud whose spread follows the object's
// scale (0.05 at the start of a level, a little more with each tap).
GameObject& tapGlow(Scene& scene, GameObject& camera) {
    GameObject& o = scene.createObject("boxParticle", &camera);
    o.setLocalPosition(inFrontOfCamera({0, -40}, 1.2f));
    o.setLocalScale({0.05f, 0.05f, 0.05f});
    auto& p = o.addComponent<engine::ParticleSystem>();
    // Simulating in local space is what makes the object's scale act on the particles already in
    // the air; in world space they would keep their old spread when a tap enlarges the glow.
    p.worldSpace = false;
    p.looping = true;
    p.burstCount = 30;
    // At 60 per second and a lifetime of 0.9 seconds, about 54 particles are alive at a time from
    // the rate alone, well within the limit of 200.
    p.rateOverTime = 60;
    p.duration = 1.0f;
    p.maxParticles = 200;
    p.startLifetime = 0.9f;
    p.startSpeed = 0.9f;
    p.startSize = 0.28f;
    p.endSize = 1.6f;
    p.startColor = {1.0f, 0.85f, 0.35f, 0.55f};
    p.endColor = {1.0f, 0.45f, 0.75f, 0};
    p.randomness = 0.5f;
    p.shapeRadius = 0.4f;
    p.additive = true;
    return o;
}

// Keeps an object with a button that slides out of view: it moves sideways as the
// button does, and rises out of the top edge as the button leaves its place at the menu
// (x -500) for its place beyond the window's edge (x -1000).
class FollowSlide : public engine::Behaviour<FollowSlide> {
public:
    engine::Ref<GameObject> leader;
    float restX = -500, goneX = -1000;  // the leader's places at the menu and out of view
    float rise = 700;                   // how far the follower rises with it

protected:
    void awake() override { rest_ = gameObject().localPosition(); }
    void lateUpdate() override {
        if (!leader) return;
        const float x = leader->localPosition().x;
        const float away = std::clamp((restX - x) / (restX - goneX), 0.0f, 1.0f);
        gameObject().setLocalPosition({rest_.x + (x - restX), rest_.y + rise * away, rest_.z});
    }

private:
    Vec3 rest_{0, 0, 0};
};

// --- the layers ------------------------------------------------------------------------------
struct Built {
    // What the layer builders share. The plain references serve only while building. The listeners
    // copy the Refs instead, and test them before each use, because they outlive this struct,
    // which exists only for the duration of buildInterface.
    UIManager& ui;
    AnimationManager& anim;
    engine::Ref<UIManager> uiRef;
    engine::Ref<AnimationManager> animRef;
};

// A candy button with a caption; returns the button object (its Button is added here).
GameObject& captionButton(Scene& scene, const std::string& name, GameObject& parent, Vec2 position, Vec2 size,
                          Vec4 color, const std::string& caption, float fontSize) {
    // The caption box is 40 narrower and 30 lower than the button and sits 8 above its centre, so
    // the text keeps clear of the rim: a 600 by 200 button gets a 560 by 170 caption.
    GameObject& o = widget(scene, name, parent, position, size);
    image(o, "button", color);
    button(o);
    label(scene, "Caption", o, {0, 8}, {size.x - 40, size.y - 30}, caption, fontSize);
    return o;
}

// An upgrade button: title, level, price with its icon. Fills the level and price labels
// and the icon.
GameObject& upgradeButton(Scene& scene, const std::string& name, GameObject& parent, float x, Vec4 color,
                          const std::string& title, engine::Ref<engine::ScreenText>& levelLabel,
                          engine::Ref<engine::ScreenText>& priceLabel, engine::Ref<engine::Image>& icon,
                          const engine::SpritePtr& coin) {
    // The callers pass x as -800 and 800. With a width of 420 the left button covers -1010 to
    // -590, wholly outside the reference half width of 540, so both buttons start out of sight
    // until they are moved in.
    GameObject& o = widget(scene, name, parent, {x, -545}, {420, 250});
    image(o, "button", color);
    // Greyed out but still legible while the player cannot afford it.
    button(o).disabledTint = {0.70f, 0.70f, 0.74f, 0.88f};
    label(scene, "Title", o, {0, 74}, {380, 64}, title, 50);
    // The object name also selects the names of the children: "buyingBoxButton" gives the box
    // names, and any other name gives the gold ones. Renaming the button without changing these
    // comparisons would silently give both buttons the same child names.
    levelLabel = label(scene, name == "buyingBoxButton" ? "boxLevelTMP" : "goldLevelTMP", o, {0, 22}, {380, 44},
                       "Level 1", 36);
    GameObject& price = widget(scene, "Price", o, {0, -52}, {300, 84});
    image(price, "panel", kShade);
    GameObject& iconObject = widget(scene, name == "buyingBoxButton" ? "boxUI" : "goldUI", price, {-98, 0}, {66, 66});
    icon = iconObject.addComponent<engine::Image>(coin);
    // The starting text equals the first entry of kPrices and holds until the label is refreshed;
    // keep the two in step.
    priceLabel = label(scene, name == "buyingBoxButton" ? "boxLevelUpTMP" : "goldLevelUpTMP", price, {30, 0},
                       {200, 70}, "100", 48);
    return o;
}

void buildMainMenu(Scene& scene, Built& b) {
    UIManager& ui = b.ui;
    AnimationManager& anim = b.anim;
    engine::Canvas& canvas = layer(scene, "mainMenuCanvas", 0, true);
    GameObject& root = canvas.gameObject();
    ui.mainMenuCanvas = canvas;

    // The corners and edges of the window that the heads-up display keeps to.
    GameObject& topLeft = edge(scene, "TopLeft", root, {-1, 1});
    GameObject& top = edge(scene, "Top", root, {0, 1});
    GameObject& topRight = edge(scene, "TopRight", root, {1, 1});
    GameObject& bottomLeft = edge(scene, "BottomLeft", root, {-1, -1});
    GameObject& bottomRight = edge(scene, "BottomRight", root, {1, -1});

    // Top bar: settings on the left, the level in the middle, the gold on the right.
    GameObject& settings = widget(scene, "settingsButton", topLeft, {-500, 846}, {124, 124}, {0, 0.5f});
    image(settings, "button", kSettingsBlue);
    button(settings).addListener([a = b.animRef] {
        if (a) a->SettingsButtonAnimation();
    });
    GameObject& gear = widget(scene, "settingsIcon", settings, {62, 6}, {84, 84});
    image(gear, "gear");
    anim.settingsButton = settings;
    anim.settingsIcon = gear;

    ui.levelTMP = label(scene, "levelTMP", top, {0, 846}, {330, 96}, "Level 1", 70);

    GameObject& counter = widget(scene, "GoldCounter", topRight, {338, 846}, {300, 96});
    image(counter, "panel", kShade);
    GameObject& coinIcon = widget(scene, "coinGoTransform", counter, {-112, 0}, {92, 92});
    image(coinIcon, "coin");
    anim.coinGoTransform = coinIcon;
    auto& goldText = label(scene, "goldTMP", counter, {36, 0}, {200, 80}, "0", 58);
    goldText.align = engine::TextAlign::Right;
    ui.goldTMP = goldText;

    // The large play button, pulsing gently.
    GameObject& play = widget(scene, "largePlayButton", root, {0, 250}, {580, 210});
    button(play).addListener([u = b.uiRef] {
        if (u) u->PlayButton();
    });
    GameObject& playBody = widget(scene, "Body", play, {0, 0}, {580, 210});
    image(playBody, "button", kPlayGreen);
    label(scene, "Caption", playBody, {-34, 10}, {400, 150}, "PLAY", 112);
    GameObject& playSign = widget(scene, "Sign", playBody, {196, 10}, {92, 92});
    image(playSign, "arrow");
    engine::Tween::scale(playBody, {1.07f, 1.07f, 1}, 0.55f).setEase(engine::Ease::OutQuad).setPingPong();
    ui.largePlayButton = play;

    // The two upgrade buttons, slid in from the sides by the main menu setup.
    ui.goldSprite = engine::Sprite::make("coin");
    ui.adsSpriteOrange = engine::Sprite::make("ad", {1.0f, 0.62f, 0.20f, 1});
    ui.adsSpriteTour = engine::Sprite::make("ad", {0.20f, 0.86f, 0.86f, 1});
    GameObject& box = upgradeButton(scene, "buyingBoxButton", bottomLeft, -800, kPunchOrange, "PUNCH", ui.boxLevelTMP,
                                    ui.boxLevelUpTMP, ui.boxUI, ui.goldSprite);
    GameObject& gold = upgradeButton(scene, "buyingGoldButton", bottomRight, 800, kGoldTurquoise, "INCOME", ui.goldLevelTMP,
                                     ui.goldLevelUpTMP, ui.goldUI, ui.goldSprite);
    engine::Button& boxButton = *box.getComponent<engine::Button>();
    boxButton.addListener([u = b.uiRef] {
        if (u) u->BoxLevelUpButton();
    });
    engine::Button& goldButton = *gold.getComponent<engine::Button>();
    goldButton.addListener([u = b.uiRef] {
        if (u) u->GoldLevelUpButton();
    });
    // The wobble after the press, so that the refresh of the press does not cancel it.
    for (GameObject* o : {&box, &gold})
        o->getComponent<engine::Button>()->addListener([a = b.animRef, target = engine::Ref<GameObject>(*o)] {
            if (a) a->GeneralButtonClick(target);
        });
    anim.buyingBoxButton = box;
    anim.buyingGoldButton = gold;
    ui.LevelUpPriceList = kPrices;

    // The settings panel, dropping out of the top edge below the settings button. It is
    // built last so that it lies over the rest of the display (the level label, the gold
    // counter) wherever it slides, and it keeps to the settings button: when the button
    // slides out for a run the panel, open or closed, leaves the screen with it, and it
    // comes back with it at the next menu.
    GameObject& panelCorner = edge(scene, "SettingsPanelCorner", root, {-1, 1});
    GameObject& holder = scene.createObject("SettingsPanelHolder", &panelCorner);
    holder.setLocalPosition({-170, 640, 0});
    holder.addComponent<FollowSlide>().leader = settings;
    GameObject& panel = widget(scene, "buttons", holder, {0, 500}, {680, 210});
    image(panel, "panel", kPanelBlue);
    anim.buttons = panel;
    struct Setting {
        const char* name;
        const char* caption;
        engine::Ref<engine::Toggle>* field;
    };
    const Setting rows[] = {{"soundToggle", "SOUND", &ui.soundToggle},
                            {"musicToggle", "MUSIC", &ui.musicToggle},
                            {"vibrateToggle", "VIBRATE", &ui.vibrateToggle}};
    for (int i = 0; i < 3; ++i) {
        const float x = -220.0f + 220.0f * static_cast<float>(i);
        label(scene, std::string(rows[i].caption) + "Label", panel, {x, 48}, {210, 52}, rows[i].caption, 38);
        GameObject& t = widget(scene, rows[i].name, panel, {x, -36}, {150, 76});
        *rows[i].field = t.addComponent<engine::Toggle>(true);
    }
    ui.soundToggle->addListener([](bool on) {
        if (engine::Ref<SoundManager> sound = SoundManager::Instance()) sound->MuteAllSounds(on);
    });
    ui.musicToggle->addListener([](bool on) {
        if (engine::Ref<SoundManager> sound = SoundManager::Instance()) sound->StopAllMusic(on);
    });
    ui.vibrateToggle->addListener([u = b.uiRef](bool on) {
        if (u) u->VibrateToggleFunc(on);
    });
}

void buildHoldMove(Scene& scene, Built& b) {
    // Shown from the start with an opaque CanvasGroup, which allows the hint to be faded as a
    // whole.
    engine::Canvas& canvas = layer(scene, "holdMoveCanvas", 1, true, 1.0f);
    b.ui.holdMoveCanvas = canvas;
    GameObject& bottom = edge(scene, "Bottom", canvas.gameObject(), {0, -1});
    label(scene, "HintText", bottom, {0, -708}, {800, 80}, "HOLD & MOVE", 66);
    // The track and its arrows in the coin's yellow edged in ink, like the text, so that
    // they read on the white road and on the light or dark ground of any sky.
    const auto edged = [&](const std::string& name, Vec2 at, Vec2 size, float rimWidth, const char* sprite, float turn) {
        // Draws the sprite twice: a larger ink copy first, then the yellow one on top, so the
        // order of creation matters. The rim is added on both sides: the 640 by 16 track with rim
        // 6 gets a 652 by 28 backing, and a 60 unit arrow with rim 9 gets 78. Both copies need the
        // same turn or the edge would show unevenly.
        GameObject& rim = widget(scene, name + "Edge", bottom, at, {size.x + 2 * rimWidth, size.y + 2 * rimWidth});
        rim.setLocalEulerAngles({0, 0, turn});
        image(rim, sprite, kInk);
        GameObject& fill = widget(scene, name, bottom, at, size);
        fill.setLocalEulerAngles({0, 0, turn});
        image(fill, sprite, kCoinYellow);
    };
    edged("Track", {0, -800}, {640, 16}, 6, "panel", 0);
    edged("ArrowRight", {372, -800}, {60, 60}, 9, "arrow", 0);
    edged("ArrowLeft", {-372, -800}, {60, 60}, 9, "arrow", 180);
    // Starts near the left end of the track, which spans -320 to 320, and a little below its line.
    GameObject& hand = widget(scene, "hand", bottom, {-300, -838}, {150, 150});
    image(hand, "hand");
    b.anim.hand = hand;
}

void buildTapScreen(Scene& scene, Built& b, GameObject& camera) {
    engine::Canvas& canvas = layer(scene, "clickCanvas", 2, false);
    GameObject& root = canvas.gameObject();
    b.ui.clickCanvas = canvas;

    // Taps anywhere on the screen count.
    GameObject& tap = edge(scene, "tapButton", root, {0, 0}, true);
    button(tap).addListener([u = b.uiRef] {
        if (u) u->ClickClick();
    });

    GameObject& tapFast = widget(scene, "tapToFastImage", edge(scene, "Bottom", root, {0, -1}), {0, -605}, {660, 180});
    image(tapFast, "button", kTapPink);
    label(scene, "Caption", tapFast, {0, 10}, {600, 130}, "TAP FAST!", 100);
    GameObject& finger = widget(scene, "finger", tapFast, {250, -110}, {170, 170});
    image(finger, "finger");
    b.anim.tapToFastImage = tapFast;
    b.anim.finger = finger;

    GameObject& clock = widget(scene, "clockImage", root, {0, 392}, {210, 210});
    image(clock, "clock");
    // The seconds left read as the clock's own: a dark digit on its face, pulsing with it.
    engine::ScreenText& seconds = label(scene, "timeTMP", clock, {0, -14}, {120, 110}, "3", 96, kInk);
    seconds.outlineColor = {1, 1, 1, 0.9f};
    seconds.outlineWidth = 5;
    b.ui.timeTMP = seconds;
    b.anim.clockImage = clock;
    b.ui.clockObj = clock;

    // The tap count, big and yellow over a "TAPS" tag, high above the giant's face and
    // well apart from the clock (the holder keeps its place for the slide-away).
    GameObject& click = widget(scene, "clickObj", root, {98, -79}, {360, 200});
    GameObject& count = widget(scene, "TapCount", click, {-98, 800}, {420, 260});
    label(scene, "TapsTag", count, {0, -112}, {260, 60}, "TAPS", 50, kTapPink);
    b.ui.clickTMP = label(scene, "clickTMP", count, {0, 16}, {400, 170}, "0", 160, kCoinYellow);
    b.anim.clickObj = click;

    b.ui.boxParticle = tapGlow(scene, camera);
}

void buildGameEnd(Scene& scene, Built& b) {
    engine::Canvas& canvas = layer(scene, "gameEndCanvas", 3, false, 0.0f);
    GameObject& root = canvas.gameObject();
    b.ui.gameEndCanvas = canvas;

    label(scene, "Title", root, {0, 520}, {900, 150}, "AWESOME!", 130, kCoinYellow);

    // The tripled reward for an ad, resting at (0, 195).
    GameObject& reward = widget(scene, "rewardButton", root, {0, 195}, {620, 210});
    image(reward, "button", kPlayGreen);
    engine::Button& rewardButton = button(reward);
    rewardButton.addListener([u = b.uiRef] {
        if (u) u->RewardButton();
    });
    // Ad sign, "x3", coin and amount side by side, shrinking together for a long amount.
    GameObject& ad = widget(scene, "AdIcon", reward, {-218, 12}, {120, 96});
    image(ad, "ad", {0.98f, 0.45f, 0.30f, 1});
    engine::ScreenText& times = label(scene, "Times", reward, {-102, 12}, {120, 100}, "x3", 78);
    GameObject& rewardCoin = widget(scene, "Coin", reward, {16, 12}, {82, 82});
    image(rewardCoin, "coin");
    b.ui.rewardTMP = label(scene, "rewardTMP", reward, {160, 12}, {220, 110}, "0", 84);
    auto& rewardRow = reward.addComponent<ButtonRow>();
    rewardRow.pieces = {{engine::Ref<GameObject>(ad), {120, 96}},
                        {engine::Ref<GameObject>(times.gameObject()), {0, 100}, 78},
                        {engine::Ref<GameObject>(rewardCoin), {82, 82}},
                        {engine::Ref<GameObject>(b.ui.rewardTMP->gameObject()), {0, 110}, 84}};
    rewardRow.room = 560;
    rewardRow.gap = 14;
    rewardRow.y = 12;
    rewardRow.layOut();
    rewardButton.addListener([a = b.animRef, target = engine::Ref<GameObject>(reward)] {
        if (a) a->GeneralButtonClick(target);
    });
    b.ui.rewardButton = rewardButton;
    b.anim.rewardButton = reward;

    // The plain reward, below it; shown a little later by the level-end animation.
    GameObject& collect = widget(scene, "collectButton", root, {0, -20}, {560, 140});
    image(collect, "button", {0.62f, 0.66f, 0.80f, 1});
    engine::Button& collectButton = button(collect);
    collectButton.addListener([u = b.uiRef] {
        if (u) u->CollectButton();
    });
    engine::ScreenText& collectCaption = label(scene, "Caption", collect, {-64, 6}, {260, 90}, "COLLECT", 52);
    GameObject& collectCoin = widget(scene, "Coin", collect, {96, 6}, {56, 56});
    image(collectCoin, "coin");
    b.ui.collectTMP = label(scene, "collectTMP", collect, {166, 6}, {110, 80}, "0", 52);
    auto& collectRow = collect.addComponent<ButtonRow>();
    collectRow.pieces = {{engine::Ref<GameObject>(collectCaption.gameObject()), {0, 90}, 52},
                         {engine::Ref<GameObject>(collectCoin), {56, 56}},
                         {engine::Ref<GameObject>(b.ui.collectTMP->gameObject()), {0, 80}, 52}};
    collectRow.room = 500;
    collectRow.gap = 12;
    collectRow.y = 6;
    collectRow.layOut();
    collectButton.addListener([a = b.animRef, target = engine::Ref<GameObject>(collect)] {
        if (a) a->GeneralButtonClick(target);
    });
    collect.setActive(false);
    b.ui.collectButton = collectButton;
    b.anim.collectButton = collect;

    // The coins of the coin flight are born here and fly to the gold counter.
    GameObject& rewardParent = scene.createObject("rewardParent", &root);
    rewardParent.setLocalPosition({0, 195, 0});
    GameObject& collectParent = scene.createObject("collectParent", &root);
    collectParent.setLocalPosition({0, -20, 0});
    b.anim.rewardParent = rewardParent;
    b.anim.collectParent = collectParent;

    GameObject& coin = scene.createTemplate("Coin");
    coin.addComponent<engine::UIRect>(Vec2{86, 86});
    image(coin, "coin");
    b.anim.coinTemplate = coin;
}

void buildFailed(Scene& scene, Built& b) {
    engine::Canvas& canvas = layer(scene, "failedCanvas", 4, false, 0.0f);
    GameObject& root = canvas.gameObject();
    b.ui.failedCanvas = canvas;

    GameObject& dim = edge(scene, "Dim", root, {0, 0}, true);
    image(dim, "", {0.06f, 0.05f, 0.16f, 0.62f}).raycastTarget = true;
    label(scene, "Title", root, {0, 330}, {960, 160}, "LEVEL FAILED", 118, {1.0f, 0.42f, 0.40f, 1});
    label(scene, "Subtitle", root, {0, 200}, {900, 80}, "Your punch ran out!", 56, kWhite, false);
    // The button keeps to the bottom of the screen, below the fallen runner and its power
    // label, whatever the window's shape.
    GameObject& bottom = edge(scene, "Bottom", root, {0, -1});
    GameObject& restart =
        captionButton(scene, "restartButton", bottom, {0, -700}, {600, 200}, kRetryOrange, "TRY AGAIN", 92);
    engine::Button& restartButton = *restart.getComponent<engine::Button>();
    restartButton.addListener([u = b.uiRef] {
        if (u) u->RestartButton();
    });
    restartButton.addListener([a = b.animRef, target = engine::Ref<GameObject>(restart)] {
        if (a) a->GeneralButtonClick(target);
    });
}

// A short note over everything (but an ad) that a rewarded ad will not come.
void buildNoAdNote(Scene& scene, Built& b) {
    // Order 50 leaves a wide gap above the game's screens, which use 0 to 4, so new screens can be
    // added without covering the note.
    engine::Canvas& canvas = layer(scene, "noAdCanvas", 50, false, 0.0f);
    GameObject& root = canvas.gameObject();
    b.ui.noAdCanvas = canvas;
    GameObject& pill = widget(scene, "NoAdPill", root, {0, -330}, {640, 120});
    image(pill, "panel", {0.08f, 0.09f, 0.22f, 0.88f});
    GameObject& icon = widget(scene, "AdIcon", pill, {-240, 2}, {84, 68});
    image(icon, "ad", {0.98f, 0.45f, 0.30f, 1});
    label(scene, "noAdTMP", pill, {40, 4}, {500, 80}, "No ad available", 50);
}

// The veil over the swap of levels after a coin flight: the sky's light, over every
// layer but the ad's, at alpha 0 until the flight lifts it; it never takes a press.
void buildLevelVeil(Scene& scene, Built& b) {
    engine::Canvas& canvas = layer(scene, "levelVeilCanvas", 60, true, 0.0f);
    GameObject& cover = edge(scene, "Veil", canvas.gameObject(), {0, 0}, true);
    image(cover, "", {0.98f, 0.96f, 0.93f, 1});
    b.anim.levelVeil = canvas.gameObject();
}

void buildEffects(Scene& scene, Built& b, GameObject& camera) {
    // Each burst sits at y -470, 75 above the centre line of the upgrade buttons at -545. These
    // points are fixed in the 9:16 view and do not follow the window corners as the buttons do.
    b.ui.punchLevelUpParticle = sparkBurst(scene, camera, "punchLevelUpParticle", {-246, -470}, {1.0f, 0.55f, 0.12f, 1});
    b.ui.goldLevelUpParticle = sparkBurst(scene, camera, "goldLevelUpParticle", {246, -470}, {1.0f, 0.82f, 0.15f, 1});
    // Two emitters per side, the second pair 200 units higher and tilted further, 40 degrees
    // instead of 28, so the colours spread over different paths.
    b.ui.gameEndParticles.emplace_back(
        confetti(scene, camera, "ConfettiLeft", {-560, -900}, -28, {1.0f, 0.35f, 0.6f, 1}));
    b.ui.gameEndParticles.emplace_back(
        confetti(scene, camera, "ConfettiRight", {560, -900}, 28, {0.3f, 0.85f, 1.0f, 1}));
    b.ui.gameEndParticles.emplace_back(
        confetti(scene, camera, "ConfettiLeftGold", {-560, -700}, -40, {1.0f, 0.88f, 0.3f, 1}));
    b.ui.gameEndParticles.emplace_back(
        confetti(scene, camera, "ConfettiRightGreen", {560, -700}, 40, {0.45f, 1.0f, 0.45f, 1}));
}

}  // namespace

void buildInterface(Scene& scene, GameObject& camera) {
    UIManager* ui = scene.findFirst<UIManager>();
    AnimationManager* anim = scene.findFirst<AnimationManager>();
    if (!ui || !anim) {
        engine::Log::error("buildInterface: the scene has no UIManager or AnimationManager; no interface is built");
        return;
    }
    Built b{*ui, *anim, engine::Ref<UIManager>(*ui), engine::Ref<AnimationManager>(*anim)};
    buildMainMenu(scene, b);
    buildHoldMove(scene, b);
    buildTapScreen(scene, b, camera);
    buildGameEnd(scene, b);
    buildFailed(scene, b);
    buildNoAdNote(scene, b);
    buildLevelVeil(scene, b);
    buildEffects(scene, b, camera);
}

nlohmann::json interfaceStateJson(const Scene& scene) {
    nlohmann::json state = nlohmann::json::object();
    const UIManager* ui = scene.findFirst<UIManager>();
    const AnimationManager* anim = scene.findFirst<AnimationManager>();
    if (!ui || !anim) return state;

    auto shown = [](const engine::Ref<engine::Canvas>& c) { return c && c->isActiveAndEnabled(); };
    auto alpha = [](const engine::Ref<engine::Canvas>& c) -> nlohmann::json {
        const auto* group = c ? c->gameObject().getComponent<engine::CanvasGroup>() : nullptr;
        return group ? nlohmann::json(group->alpha) : nlohmann::json(nullptr);
    };
    state["screens"] = {{"mainMenuCanvas", shown(ui->mainMenuCanvas)},
                        {"holdMoveCanvas", shown(ui->holdMoveCanvas)},
                        {"clickCanvas", shown(ui->clickCanvas)},
                        {"gameEndCanvas", shown(ui->gameEndCanvas)},
                        {"failedCanvas", shown(ui->failedCanvas)},
                        {"noAdCanvas", shown(ui->noAdCanvas)}};
    state["screenAlpha"] = {{"holdMoveCanvas", alpha(ui->holdMoveCanvas)},
                            {"failedCanvas", alpha(ui->failedCanvas)},
                            {"gameEndCanvas", alpha(ui->gameEndCanvas)}};
    if (anim->levelVeil)
        if (const auto* veil = anim->levelVeil->getComponent<engine::CanvasGroup>()) state["levelVeil"] = veil->alpha;
    state["largePlayButton"] = ui->largePlayButton && ui->largePlayButton->activeInHierarchy();
    state["comingButton"] = anim->comingButton;
    state["openSettings"] = anim->openSettings;
    // The panel is drawn and some of it lies in the window.
    bool panelOnScreen = false;
    if (anim->buttons && engine::isOnShownCanvas(*anim->buttons) && anim->buttons->activeInHierarchy()) {
        const engine::CanvasRect r = engine::canvasRect(*anim->buttons);
        const engine::Input& input = const_cast<Scene&>(scene).input();
        const Vec2 half = engine::visibleCanvasHalf(input.screenWidth(), input.screenHeight());
        panelOnScreen = r.max.x > -half.x && r.min.x < half.x && r.max.y > -half.y && r.min.y < half.y;
    }
    state["settingsPanelOnScreen"] = panelOnScreen;
    state["adsBoxActive"] = anim->adsBoxActive;
    state["adsGoldActive"] = anim->adsGoldActive;
    state["clickCount"] = ui->clickCount;
    state["time"] = ui->time;
    state["rewardCount"] = ui->rewardCount;
    state["collectCount"] = ui->collectCount;
    // The tap screen and the level-end screen as the player sees them.
    state["tapScreen"] = {{"shown", shown(ui->clickCanvas)},
                          {"countdown", ui->timeTMP ? ui->timeTMP->text : ""},
                          {"taps", ui->clickTMP ? ui->clickTMP->text : ""}};
    auto pressable = [](const engine::Ref<engine::Button>& b) {
        return b && b->isInteractable() && b->gameObject().activeInHierarchy();
    };
    state["levelEndScreen"] = {{"shown", shown(ui->gameEndCanvas)},
                               {"alpha", alpha(ui->gameEndCanvas)},
                               {"rewardOffered", ui->RewardOffered()},
                               {"rewardButton", pressable(ui->rewardButton)},
                               {"collectButton", pressable(ui->collectButton)},
                               {"reward", ui->rewardTMP ? ui->rewardTMP->text : ""},
                               {"collect", ui->collectTMP ? ui->collectTMP->text : ""}};

    nlohmann::json labels = nlohmann::json::object();
    const std::pair<const char*, const engine::Ref<engine::ScreenText>*> texts[] = {
        {"goldTMP", &ui->goldTMP},           {"levelTMP", &ui->levelTMP},
        {"goldLevelTMP", &ui->goldLevelTMP}, {"boxLevelTMP", &ui->boxLevelTMP},
        {"goldLevelUpTMP", &ui->goldLevelUpTMP}, {"boxLevelUpTMP", &ui->boxLevelUpTMP},
        {"timeTMP", &ui->timeTMP},           {"clickTMP", &ui->clickTMP},
        {"rewardTMP", &ui->rewardTMP},       {"collectTMP", &ui->collectTMP}};
    for (const auto& [name, ref] : texts)
        if (*ref) labels[name] = (*ref)->text;
    state["labels"] = labels;
    return state;
}
