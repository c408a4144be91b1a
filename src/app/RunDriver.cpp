#include "app/RunDriver.h"

#include <algorithm>

#include "app/ReferenceScreen.h"
#include "platform/engine/Log.h"
#include "platform/ui/UISystem.h"

namespace glasspunch {

namespace {
// A time counts as reached a hair before it: game time adds up float frame steps.
constexpr double kSlack = 1e-6;
}  // namespace

RunDriver::RunDriver(engine::Scene& scene, const Options& o, std::optional<ParsedScript> script,
                     SavePicture savePicture, double idleSeconds, std::FILE* out)
    : scene_(scene),
      seconds_(o.seconds),
      shot_(o.screenshot),
      shotAt_(o.screenshotAt),
      shotTaken_(o.screenshot.empty()),
      savePicture_(std::move(savePicture)) {
    if (script) script_.emplace(std::move(script->commands));
    if (o.autoplay)
        bot_.emplace(scene, Autoplay::Settings{o.worseBot, o.levels, out, o.taps, o.choice == "reward"});
    untilBotDone_ = bot_ && seconds_ < 0;
    // Without --seconds: the screenshot's time, else as soon as the script or the bot is
    // done, else the idle time.
    endTime_ = seconds_ >= 0 ? seconds_ : !shot_.empty() ? shotAt_ : (script_ || bot_) ? 0 : idleSeconds;
}

void RunDriver::beforeFrame(float frameSeconds) {
    // The step scene.frame will take: below 3 frames per second the engine holds each
    // frame to its longest step, and the script and the bot must see the step the game takes.
    const engine::TimeState& time = scene_.time();
    if (!(frameSeconds >= 0)) frameSeconds = 0;
    const float step = std::min(frameSeconds, time.maximumDeltaTime) * time.timeScale;
    if (script_) script_->beforeFrame(time.time + step, *this);
    if (bot_) bot_->beforeFrame(step);
}

void RunDriver::afterFrame() {
    runSeconds_ += std::min(scene_.time().unscaledDeltaTime, scene_.time().maximumDeltaTime);
    if (script_) script_->afterFrame(*this);
    if (bot_) bot_->afterFrame();
    if (!shotTaken_ && scene_.time().time + kSlack >= shotAt_) {
        shotTaken_ = true;
        screenshot(shot_);
    }
}

bool RunDriver::over() const {
    const double now = scene_.time().time + kSlack;
    // --seconds always ends the run, whatever the script or the bot still has to do.
    if (seconds_ >= 0 && runSeconds_ + kSlack >= seconds_) return true;
    const bool scriptDone = !script_ || script_->finished();
    const bool botDone = !untilBotDone_ || bot_->finished();
    return scriptDone && botDone && shotTaken_ && now >= endTime_;
}

void RunDriver::press(engine::Vec2 p) { scene_.input().press(referenceToScreen(p, scene_.input())); }
void RunDriver::move(engine::Vec2 p) { scene_.input().move(referenceToScreen(p, scene_.input())); }
void RunDriver::release() { scene_.input().release(); }
bool RunDriver::click(const std::string& name) { return scene_.system<engine::UISystem>().click(name); }

void RunDriver::screenshot(const std::string& file) {
    if (savePicture_ && savePicture_(file)) return;
    if (!savePicture_) engine::Log::error("no renderer for the screenshot " + engine::printable(file, 200));
    failed_ = true;
}

}  // namespace glasspunch
