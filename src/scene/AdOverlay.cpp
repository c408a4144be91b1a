/*
 * Draws the ad that the simulated network is showing and holds the game still beneath it. Every
 * late update polls the network, and a change between an ad and no ad drives pause() and resume(),
 * with paused_ remembering which of the two came last. pause() saves the time scale and music
 * volume that resume() puts back, so the two must alternate. The close button only asks the
 * network to close the ad; the layer goes when a later poll finds none. buildAdOverlay() creates
 * the objects and gives the component references to the parts it updates each frame.
 */
#include "scene/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/ads/AdNetwork.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/engine/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasAnchor.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIBuilder.h"
#include "services/SoundManager.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec4;

// Null when there is no network or it is of another kind, so callers test the result before using
// it.
std::shared_ptr<engine::SimulatedAdNetwork> simulatedNetwork() {
    return std::dynamic_pointer_cast<engine::SimulatedAdNetwork>(engine::Ads::shared());
}

}  // namespace

void AdOverlay::lateUpdate() {
    const auto network = simulatedNetwork();
    // No simulated network and no ad both end as nullopt, so a network replaced in the middle of
    // an ad also leads to resume().
    const auto showing = network ? network->showing() : std::nullopt;
    if (!showing) {
        if (paused_) resume();
        return;
    }
    // Only on the first frame of an ad: a second pause() would save the time scale and volume
    // already set to 0, and resume() would then bring back zeros.
    if (!paused_) pause();

    const bool rewarded = showing->format == engine::AdFormat::Rewarded;
    if (titleText) titleText->text = rewarded ? "Rewarded ad" : "Ad";
    if (hintText)
        hintText->text = rewarded ? (showing->rewardEarned ? "" : "Watch to the end for your reward") : "";
    // Whole seconds left, held within what a countdown can show (an ad of any length,
    // however it came to be, never shows a wrapped number).
    double left = showing->length - showing->elapsed;
    // A NaN fails the comparison and takes the 0 branch. The cap has to come before the cast
    // below, since converting a double too large for long long is undefined.
    left = left > 0 ? std::min(left, 1e9) : 0.0;  // (and NaN counts as 0)
    // Rounds up, so 4.2 seconds left reads "5" and "0" appears only at the end. The small
    // subtraction keeps a rounding error such as 5.0000001 from reading "6".
    std::string seconds = std::to_string(static_cast<long long>(std::ceil(left - 1e-6)));
    // The label is written only when the shown number changes, about once a second instead of
    // every frame.
    if (countdownText && seconds != shownCountdown_) {
        countdownText->text = seconds;
        shownCountdown_ = std::move(seconds);
    }
    // The countdown and the close button occupy the same spot, so they take opposite values of one
    // flag.
    if (countdown) countdown->setActive(!showing->closeAvailable);
    if (closeButton) closeButton->setActive(showing->closeAvailable);
    if (rewardEarned) rewardEarned->setActive(showing->rewardEarned);
    if (progressFill) {
        // An ad of length 0 counts as fully played, which also avoids dividing by zero. With 3 of
        // 5 seconds elapsed the share is 0.6.
        const double share = showing->length > 0 ? std::clamp(showing->elapsed / showing->length, 0.0, 1.0) : 1.0;
        progressFill->setLocalScale({static_cast<float>(share), 1, 1});
    }
}

// Neither hides the layer nor resumes the game itself: lateUpdate() does both once the network
// reports no ad. Without a simulated network the click does nothing.
void AdOverlay::CloseButton() {
    if (const auto network = simulatedNetwork()) network->closeShowing();
}

void AdOverlay::pause() {
    paused_ = true;
    // An empty string equals no number, so the first countdown of this ad is written even if the
    // last ad stopped on the same one.
    shownCountdown_.clear();
    engine::TimeState& time = scene().time();
    // Must be read before the next line overwrites it, as resume() has no other source for the old
    // value.
    savedTimeScale_ = time.timeScale;
    time.timeScale = 0;
    scene().input().setBlocked(true);
    if (engine::Ref<SoundManager> sound = SoundManager::Instance(); sound && sound->gameInMusic) {
        savedMusicVolume_ = sound->gameInMusic->volume;
        sound->gameInMusic->volume = 0;
    }
    if (canvas) canvas->setShown(true);
}

// Writes back what pause() saved, so a time scale or music volume set by other code during the ad
// is overwritten here.
void AdOverlay::resume() {
    paused_ = false;
    scene().time().timeScale = savedTimeScale_;
    scene().input().setBlocked(false);
    if (engine::Ref<SoundManager> sound = SoundManager::Instance(); sound && sound->gameInMusic)
        sound->gameInMusic->volume = savedMusicVolume_;
    if (canvas) canvas->setShown(false);
}

void AdOverlay::onDestroy() {
    // An overlay destroyed during an ad gets no further lateUpdate(), so without this the time
    // scale would stay 0 and the input blocked.
    if (paused_) resume();
}

// --- the layer ----------------------------------------------------------------------------------

namespace {

using engine::ui::widget;

// The ad's text: bold, with a thin dark outline.
engine::ScreenText& text(engine::Scene& scene, const std::string& name, GameObject& parent, Vec2 position, Vec2 size,
                         const std::string& value, float fontSize, Vec4 color = {1, 1, 1, 1}) {
    return engine::ui::text(scene, name, parent, position, size, value, fontSize, color, true,
                            {{0.05f, 0.05f, 0.12f, 0.9f}, 0.07f});
}

}  // namespace

// Parents are created before their children, and each part that changes during an ad is stored in
// the overlay. The texts given here last only until lateUpdate() first runs with an ad.
AdOverlay& buildAdOverlay(engine::Scene& scene) {
    auto& canvas = engine::ui::layer(scene, "adOverlayCanvas", 100, false);
    GameObject& root = canvas.gameObject();
    auto& overlay = root.addComponent<AdOverlay>();
    overlay.canvas = canvas;

    // The ad covers the whole window, whatever its shape, and takes every press; its bars
    // keep to the window's corners and edges as the rest of the interface does.
    GameObject& backdrop = scene.createObject("AdBackdrop", &root);
    backdrop.addComponent<engine::CanvasAnchor>(Vec2{0, 0}, true);
    backdrop.addComponent<engine::Image>(nullptr, Vec4{0.05f, 0.05f, 0.09f, 1}).raycastTarget = true;

    // The advertised "product": a poster in the middle of the screen.
    GameObject& poster = widget(scene, "AdPoster", root, {0, 60}, {900, 1180});
    poster.addComponent<engine::Image>(engine::Sprite::make("panel"), Vec4{0.22f, 0.36f, 0.86f, 1});
    GameObject& glow = widget(scene, "Glow", poster, {0, 170}, {620, 620});
    glow.addComponent<engine::Image>(engine::Sprite::make("glow"), Vec4{1.0f, 0.85f, 0.35f, 0.8f});
    GameObject& icon = widget(scene, "Icon", poster, {0, 170}, {360, 300});
    icon.addComponent<engine::Image>(engine::Sprite::make("ad"), Vec4{1.0f, 0.62f, 0.20f, 1});
    text(scene, "Slogan", poster, {0, -190}, {840, 110}, "GLASS & CO.", 96, {1.0f, 0.9f, 0.4f, 1});
    text(scene, "Line", poster, {0, -300}, {840, 70}, "Panes that break beautifully", 50);
    overlay.hintText = text(scene, "Hint", poster, {0, -470}, {840, 60}, "", 40, {0.85f, 0.9f, 1.0f, 1});

    // Top bar: what this is on the left, the seconds left or the close button on the right.
    GameObject& topLeft = engine::ui::edge(scene, "TopLeft", root, {-1, 1});
    GameObject& topRight = engine::ui::edge(scene, "TopRight", root, {1, 1});
    GameObject& bottom = engine::ui::edge(scene, "Bottom", root, {0, -1});
    GameObject& badge = widget(scene, "AdBadge", topLeft, {-330, 850}, {360, 110});
    badge.addComponent<engine::Image>(engine::Sprite::make("panel"), Vec4{1.0f, 0.80f, 0.20f, 1});
    overlay.titleText = text(scene, "adTitle", badge, {0, 0}, {330, 90}, "Ad", 46, {0.1f, 0.1f, 0.2f, 1});
    // A fully transparent outline cancels the dark one that text() gives, since these letters are
    // themselves dark.
    overlay.titleText->outlineColor = {0, 0, 0, 0};

    GameObject& count = widget(scene, "AdCountdown", topRight, {430, 850}, {130, 130});
    count.addComponent<engine::Image>(engine::Sprite::make("round"), Vec4{0.0f, 0.0f, 0.0f, 0.55f});
    overlay.countdownText = text(scene, "adCountdownTMP", count, {0, 0}, {120, 110}, "5", 76);
    overlay.countdown = count;

    GameObject& close = widget(scene, "adCloseButton", topRight, {430, 850}, {130, 130});
    close.addComponent<engine::Image>(engine::Sprite::make("round"), Vec4{1, 1, 1, 0.92f});
    // The listener holds a Ref and tests it, so a click that arrives after the overlay is gone
    // does nothing.
    close.addComponent<engine::Button>().addListener([o = engine::Ref<AdOverlay>(overlay)] {
        if (o) o->CloseButton();
    });
    text(scene, "Cross", close, {0, 4}, {110, 110}, "X", 80, {0.1f, 0.1f, 0.2f, 1}).outlineColor = {0, 0, 0, 0};
    // Stays inactive until lateUpdate() sees closeAvailable; until then the countdown fills the
    // spot.
    close.setActive(false);
    overlay.closeButton = close;

    // The moment the reward is earned.
    GameObject& earned = widget(scene, "adRewardEarned", bottom, {0, -700}, {760, 150});
    earned.addComponent<engine::Image>(engine::Sprite::make("button"), Vec4{0.30f, 0.84f, 0.36f, 1});
    GameObject& coin = widget(scene, "Coin", earned, {-290, 6}, {100, 100});
    coin.addComponent<engine::Image>(engine::Sprite::make("coin"));
    text(scene, "Caption", earned, {50, 8}, {560, 110}, "Reward earned!", 70);
    earned.setActive(false);
    overlay.rewardEarned = earned;

    // How far the ad has played.
    GameObject& bar = widget(scene, "AdProgress", bottom, {0, -880}, {960, 22});
    bar.addComponent<engine::Image>(nullptr, Vec4{1, 1, 1, 0.25f});
    // Starts at x -480, half the bar's width of 960 to the left, so that it grows from the left
    // end.
    GameObject& fill = widget(scene, "Fill", bar, {-480, 0}, {960, 22}, {0, 0.5f});
    fill.addComponent<engine::Image>(nullptr, Vec4{1.0f, 0.80f, 0.20f, 1});
    // Empty at first; lateUpdate() sets the x scale to the share played.
    fill.setLocalScale({0, 1, 1});
    overlay.progressFill = fill;
    return overlay;
}
