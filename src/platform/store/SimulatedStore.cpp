/*
 * Answers review requests on the spot and turns a launch into a rating sheet built from scene
 * objects. The mode, copied from the store into each manager, decides whether the request or the
 * launch fails. On a successful launch the dialog shares the launch operation with the caller and
 * leaves it pending until the sheet goes away. A star tap and a refusal set the same closing flag,
 * so the first choice wins. Both then reach the same closing step, the star tap after a short
 * wait.
 */
#include "platform/store/SimulatedStore.h"

#include "platform/device/AppInfo.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasAnchor.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIBuilder.h"

namespace engine {

namespace {

const Vec4 kSheet{0.97f, 0.97f, 0.99f, 1};
const Vec4 kInkText{0.13f, 0.14f, 0.22f, 1};
const Vec4 kGreyText{0.42f, 0.44f, 0.52f, 1};
const Vec4 kStarOff{0.74f, 0.76f, 0.82f, 1};
const Vec4 kStarOn{1.00f, 0.74f, 0.10f, 1};
const Vec4 kStoreGreen{0.05f, 0.55f, 0.38f, 1};
// The sheet is 760 high, so at rest it spans -980 to -220 and its lower edge lies just past the
// reference canvas bottom at -960. Hidden at -1400, its top is at -1020, wholly below that edge.
constexpr float kSheetY = -600;   // resting place of the sheet's centre on the canvas
constexpr float kSheetHidden = -1400;
constexpr int kStars = 5;

class SimulatedReviewManager final : public ReviewManager {
public:
    SimulatedReviewManager(SimulatedStore::Mode mode, std::string appName)
        : mode_(mode), appName_(std::move(appName)) {}

    std::shared_ptr<ReviewRequestOperation> requestReviewFlow() override {
        auto op = std::make_shared<ReviewRequestOperation>();
        // Either way the operation is finished before it is returned, so a failure shows in its
        // error code and its result stays null.
        if (mode_ == SimulatedStore::Mode::FailRequest) op->finish(ReviewError::RequestFailed);
        else op->finish(ReviewError::None, std::make_shared<ReviewInfo>(ReviewInfo{"simulated-review"}));
        return op;
    }

    std::shared_ptr<ReviewLaunchOperation> launchReviewFlow(const std::shared_ptr<ReviewInfo>& info) override {
        auto op = std::make_shared<ReviewLaunchOperation>();
        // A null info, such as the result of a failed request, ends the launch with an error
        // instead of opening a dialog.
        if (mode_ == SimulatedStore::Mode::FailLaunch || !info) {
            op->finish(ReviewError::LaunchFailed);
        } else if (!Scene::hasCurrent()) {
            Log::warning("store: no scene to show the rating dialog in");
            op->finish(ReviewError::LaunchFailed);
        } else {
            // The operation is returned unfinished here; the dialog finishes it later.
            ReviewDialog::open(Scene::current(), appName_, op);
        }
        return op;
    }

private:
    SimulatedStore::Mode mode_;
    std::string appName_;
};

using ui::text;
using ui::widget;

}  // namespace

SimulatedStore::SimulatedStore(Mode mode, std::string appName)
    : mode_(mode), appName_(appName.empty() ? appInfo().name : std::move(appName)) {}

// Matches exact lower-case words only; any other text, the empty string included, gives nullopt
// and leaves the choice to the caller.
std::optional<SimulatedStore::Mode> SimulatedStore::parseMode(const std::string& t) {
    if (t == "ok") return Mode::Ok;
    if (t == "fail-request") return Mode::FailRequest;
    if (t == "fail-launch") return Mode::FailLaunch;
    return std::nullopt;
}

std::string SimulatedStore::describe() const {
    switch (mode_) {
        case Mode::Ok: return "simulated store (the rating dialog shows in the game)";
        case Mode::FailRequest: return "simulated store (every review request fails)";
        case Mode::FailLaunch: return "simulated store (every review launch fails)";
    }
    return "simulated store";
}

std::shared_ptr<ReviewManager> SimulatedStore::createReviewManager() {
    return std::make_shared<SimulatedReviewManager>(mode_, appName_);
}

ReviewDialog& ReviewDialog::open(Scene& scene, const std::string& appName, std::shared_ptr<ReviewLaunchOperation> launch) {
    GameObject& root = scene.createObject("reviewDialogCanvas");
    root.addComponent<Canvas>().sortingOrder = 1000;
    auto& dialog = root.addComponent<ReviewDialog>();
    dialog.launch_ = std::move(launch);
    dialog.appName_ = appName;
    // The button handlers capture this reference rather than a plain pointer, and test it before
    // calling into the dialog.
    Ref<ReviewDialog> self(dialog);

    // The game dims behind the sheet and takes no presses while it is up.
    GameObject& dimObject = scene.createObject("reviewDim", &root);
    dimObject.addComponent<CanvasAnchor>(Vec2{0, 0}, true);  // the whole window, whatever its shape
    auto& dim = dimObject.addComponent<Image>(nullptr, Vec4{0, 0, 0, 0.5f});
    dim.raycastTarget = true;

    // The store's sheet rises from the bottom edge.
    GameObject& sheet = widget(scene, "reviewSheet", root, {0, kSheetHidden}, {1040, 760});
    sheet.addComponent<Image>(Sprite::make("panel"), kSheet).raycastTarget = true;
    GameObject& badge = widget(scene, "reviewAppIcon", sheet, {-380, 250}, {120, 120});
    badge.addComponent<Image>(Sprite::make("round"), Vec4{1.00f, 0.56f, 0.16f, 1});
    widget(scene, "reviewAppGlove", badge, {0, 4}, {88, 88}).addComponent<Image>(Sprite::make("hand"));
    auto& name = text(scene, "reviewAppName", sheet, {40, 272}, {700, 70}, appName, 54, kInkText, true);
    name.align = TextAlign::Left;
    auto& store = text(scene, "reviewStoreName", sheet, {40, 214}, {700, 50}, "Simulated store", 36, kGreyText, false);
    store.align = TextAlign::Left;
    dialog.title_ = text(scene, "reviewTitle", sheet, {0, 112}, {960, 70}, "Rate this game", 58, kInkText, true);
    dialog.subtitle_ =
        text(scene, "reviewSubtitle", sheet, {0, 48}, {960, 56}, "Tell others what you think", 40, kGreyText, false);

    for (int i = 1; i <= kStars; ++i) {
        // Centres the row on star 3: the stars sit at x = -330, -165, 0, 165 and 330. With a width
        // of 150, that leaves gaps of 15.
        const float x = (static_cast<float>(i) - 3.0f) * 165.0f;
        GameObject& star = widget(scene, "reviewStar" + std::to_string(i), sheet, {x, -90}, {150, 150});
        auto& button = star.addComponent<Button>();
        button.addListener([self, i] {
            if (self) self->pickStars(i);
        });
        // Filled in star order, so star i is at index i - 1; pickStars relies on this.
        dialog.starTexts_.emplace_back(text(scene, "Star", star, {0, 0}, {150, 150}, "★", 150, kStarOff, false));
    }

    GameObject& later = widget(scene, "reviewNotNow", sheet, {300, -280}, {300, 110});
    auto& laterButton = later.addComponent<Button>();
    laterButton.addListener([self] {
        if (self) self->notNow();
    });
    text(scene, "Caption", later, {0, 0}, {300, 110}, "Not now", 46, kStoreGreen, true);
    dialog.notNow_ = later;

    // OutQuad covers three quarters of the way in half the time, so the sheet is at -800 after
    // 0.175 s and slows into place.
    Tween::moveLocalY(sheet, kSheetY, 0.35f).setEase(Ease::OutQuad);
    Log::info("store: the rating dialog of " + appName + " is open");
    return dialog;
}

void ReviewDialog::pickStars(int stars) {
    if (closing_) return;
    closing_ = true;
    stars_ = stars;
    // The picked stars light up and the sheet stays a moment so that the player sees them;
    // further taps change nothing.
    for (std::size_t i = 0; i < starTexts_.size(); ++i)
        if (starTexts_[i]) starTexts_[i]->color = static_cast<int>(i) < stars ? kStarOn : kStarOff;
    // And the sheet thanks the player for them.
    if (title_) title_->text = "Thank you!";
    if (subtitle_) subtitle_->text = "Your rating has been sent";
    if (notNow_) notNow_->setActive(false);
    Log::info("store: rated " + std::to_string(stars) + " of 5 stars");
    startRoutine(closeSoon());
}

// Leaves the star count at 0 and closes without the wait that follows a pick.
void ReviewDialog::notNow() {
    if (closing_) return;
    closing_ = true;
    Log::info("store: the rating dialog was turned down");
    close();
}

Routine ReviewDialog::closeSoon() {
    co_await WaitForSeconds(0.6f);
    close();
}

// The launch ends with None after a refusal as well as a rating, so its error code does not tell
// them apart. It is finished before the canvas object, and with it the whole sheet, is destroyed.
void ReviewDialog::close() {
    if (launch_ && !launch_->isDone()) launch_->finish(ReviewError::None);
    scene().destroy(gameObject());
}

// Covers a dialog destroyed before close() ran, for example during the wait after a pick; without
// this, a routine awaiting the launch would stay suspended. The isDone test keeps a normal close
// from finishing it twice.
void ReviewDialog::onDestroy() {
    // A dialog gone some other way still ends its launch.
    if (launch_ && !launch_->isDone()) launch_->finish(ReviewError::None);
}

}  // namespace engine
