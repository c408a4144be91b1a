#include "app/Autoplay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <string_view>

#include "app/ReferenceScreen.h"
#include "core/GameManager.h"
#include "core/Tags.h"
#include "platform/engine/GameObject.h"
#include "platform/path/Path.h"
#include "platform/path/PathFollower.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UISystem.h"
#include "ui/UIManager.h"
#include "scene/EpisodeInfo.h"
#include "world/CreateGlasses.h"
#include "world/LevelGenerate.h"
#include "world/CharacterController.h"

namespace glasspunch {

namespace {

constexpr float kLookAhead = 28.0f;   // units of track the bot reads ahead
// Something stays "ahead" until the runner is clear of it: half the runner's depth and
// half a panel's (or an enemy's) behind it.
constexpr float kPassed = 1.0f;
constexpr float kMaxPixelsPerFrame = 24.0f;
// A left panel subtracts at most 79: from 80 on, no gate can end the run.
constexpr float kSafePower = 80.0f;
constexpr float kRestX = 540.0f, kPointerY = 500.0f;
// Where the bot taps during the tap frenzy (the whole screen is the tap button), and
// over how much of the 3 s countdown its taps are spread.
constexpr engine::Vec2 kTapPoint{540.0f, 700.0f};
constexpr double kTapWindow = 2.8;

// Something on the track ahead, in the runner's terms.
struct Ahead {
    float distance;  // along the path
    float offset;    // sideways, in the follower's frame
    std::string label;
    bool enemy;
    const engine::GameObject* gate;  // the gate a panel belongs to
};

// The points of the path every half unit from `from` to `to` (clamped to the path): the
// window the bot reads this frame, sampled once for everything in it.
void sampleWindow(const engine::Path& path, float from, float to, SampledWindow& out) {
    out.distances.clear();
    const float end = std::min(to, path.length());
    for (float s = std::max(0.0f, from); s <= end; s += 0.5f) out.distances.push_back(s);
    path.pointsAt(out.distances, out.points);
}

// Sideways offset and path distance of a world point near the sampled window of the path.
bool locate(const engine::Path& path, const SampledWindow& window, const engine::Vec3& p, float& distance,
            float& offset) {
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < window.points.size(); ++i) {
        const engine::Vec3& q = window.points[i];
        const float d = (q.x - p.x) * (q.x - p.x) + (q.z - p.z) * (q.z - p.z);
        if (d < best) {
            best = d;
            distance = window.distances[i];
        }
    }
    if (best == std::numeric_limits<float>::max()) return false;
    const engine::Vec3 t = path.tangentAt(distance);
    // The nearest point of the window must be the point beside p, not the window's end
    // (something before or beyond the window).
    const engine::Vec3 at = path.pointAt(distance);
    if (std::abs(glm::dot(p - at, t)) > 0.5f) return false;
    const engine::Vec3 right = glm::normalize(glm::cross(engine::kUp, t));
    offset = glm::dot(p - at, right);
    return true;
}

// Every object below o (o included) with the tag, active or not, in scene order.
void gather(engine::GameObject& o, std::vector<engine::Ref<engine::GameObject>>& out, const std::string& tag) {
    if (o.compareTag(tag)) out.emplace_back(o);
    for (int i = 0; i < o.childCount(); ++i) gather(o.child(i), out, tag);
}

// The gathered objects that are still in the level, active, tagged and not going:
// what a walk of the level this frame would find.
void collect(const engine::GameObject& level, const std::vector<engine::Ref<engine::GameObject>>& gathered,
             std::vector<const engine::GameObject*>& out, const std::string& tag) {
    for (const auto& ref : gathered) {
        const engine::GameObject* o = ref.get();
        if (!o || !o->activeInHierarchy() || !o->compareTag(tag)) continue;
        const engine::GameObject* p = o;
        while (p && p != &level && !p->pendingDestroy()) p = p->parent();
        if (p == &level && !level.pendingDestroy()) out.push_back(o);
    }
}

// Nothing farther than this from the runner's point of the path (across the ground)
// can be beside the window the bot reads: the window is kLookAhead long and whatever
// it reads stands on the road.
constexpr float kReach = kLookAhead + kPassed + 12.0f;

}  // namespace

Autoplay::Autoplay(engine::Scene& scene, Settings settings) : scene_(scene), settings_(settings) {}

float Autoplay::evaluate(const std::string& label, float power, bool* known) {
    *known = false;
    // The operator is the first character; "÷" takes two bytes in UTF-8.
    constexpr std::string_view kDivide = "\xC3\xB7";
    const std::string_view text = label;
    const bool divide = text.starts_with(kDivide);
    const std::string_view digits = text.substr(divide ? kDivide.size() : std::min<std::size_t>(1, text.size()));
    int n = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size()) return power;
    const float operand = static_cast<float>(n);
    *known = true;
    if (divide) return n ? power / operand : power;
    switch (text.front()) {
        case '+': return power + operand;
        case '-': return power - operand;
        case 'X': return power * operand;
        default: *known = false; return power;
    }
}

float Autoplay::targetOffset(float power) const {
    auto gm = GameManager::Instance();
    auto follower = gm->characterSpline;
    if (!follower || !follower->path) return 0;
    const engine::Path& path = *follower->path;
    const float here = follower->distance;
    const float current = follower->motionOffset.x;

    std::vector<Ahead> ahead;
    if (gm->splineLevel) {
        engine::GameObject& level = *gm->splineLevel;
        if (tagged_.level.get() != &level) {
            tagged_ = {};
            tagged_.level = level;
            gather(level, tagged_.panels, Tags::obstacle);
            gather(level, tagged_.enemies, Tags::enemy);
        }
        std::vector<const engine::GameObject*> panels, enemies;
        collect(level, tagged_.panels, panels, Tags::obstacle);
        collect(level, tagged_.enemies, enemies, Tags::enemy);
        const engine::Vec3 runner = path.pointAt(here);
        // The window is sampled once, when the first thing in reach needs it.
        bool sampled = false;
        auto window = [&]() -> const SampledWindow& {
            if (!sampled) sampleWindow(path, here - kPassed, here + kLookAhead, window_);
            sampled = true;
            return window_;
        };
        auto outOfReach = [&](const engine::Vec3& p) {
            return (p.x - runner.x) * (p.x - runner.x) + (p.z - runner.z) * (p.z - runner.z) > kReach * kReach;
        };
        for (const engine::GameObject* p : panels) {
            float d, x;
            if (outOfReach(p->position())) continue;
            if (!locate(path, window(), p->position(), d, x) || d < here - kPassed) continue;
            std::string text;
            if (p->childCount() > 0)
                if (auto* label = p->child(0).getComponent<engine::TextLabel>()) text = label->text;
            ahead.push_back({d, x, text, false, p->parent()});
        }
        for (const engine::GameObject* e : enemies) {
            float d, x;
            // One that was punched already flies off above or below the road.
            if (std::abs(e->position().y - runner.y) > 1.5f) continue;
            if (outOfReach(e->position())) continue;
            if (!locate(path, window(), e->position(), d, x) || d < here - kPassed) continue;
            ahead.push_back({d, x, {}, true, nullptr});
        }
    }
    std::sort(ahead.begin(), ahead.end(), [](const Ahead& a, const Ahead& b) { return a.distance < b.distance; });
    if (ahead.empty()) return current;

    const Ahead& first = ahead.front();
    if (first.enemy) {
        // A punch costs 3 power and pays gold: take it while the power stays well clear of
        // what a two-panel gate of two subtractions can take, dodge it otherwise.
        const bool take = settings_.worse || power - 3 >= kSafePower;
        if (take) return first.offset;
        const float away = first.offset > 0 ? first.offset - 2.6f : first.offset + 2.6f;
        return std::abs(current - first.offset) > 1.5f ? current : away;
    }
    // Every panel of the nearest gate, and the open road beside a single panel.
    struct Choice {
        float offset;
        float value;
    };
    std::vector<Choice> choices;
    for (const Ahead& a : ahead) {
        if (a.enemy || a.gate != first.gate || std::abs(a.distance - first.distance) > 1.5f) continue;
        bool known = false;
        const float v = evaluate(a.label, power, &known);
        choices.push_back({a.offset, known ? v : power});
    }
    if (choices.size() == 1) {
        const float x = choices[0].offset;
        choices.push_back({x > 0 ? x - 3.1f : x + 3.1f, power});  // miss the panel
    }
    auto better = [&](const Choice& a, const Choice& b) {
        return settings_.worse ? a.value < b.value : a.value > b.value;
    };
    return std::max_element(choices.begin(), choices.end(), [&](auto& a, auto& b) { return better(b, a); })->offset;
}

void Autoplay::steer(float target, float dt) {
    auto cc = CharacterController::Instance();
    auto gm = GameManager::Instance();
    if (!cc || !gm->characterSpline) return;
    target = std::max(cc->xMinLimit, std::min(target, cc->xMaxLimit));
    // A drag the game no longer sees (let go of under the bot when the window lost the
    // pointer or the player clicked, or kept from the game by an ad) is let go of and
    // gripped again.
    const engine::Input& input = scene_.input();
    const bool lost = held_ && !input.getMouseButton(0) && !input.blocked();
    if (lost || !held_ || pointer_.x < 60 || pointer_.x > 1020) {
        // (Re)grip the screen in the middle: a press never moves the runner.
        if (held_) {
            pointer(engine::Input::EventKind::Release, pointer_);
            held_ = false;
            return;
        }
        pointer_ = {kRestX, kPointerY};
        pointer(engine::Input::EventKind::Press, pointer_);
        held_ = true;
        return;
    }
    // The runner moves sideways by (pixels moved this frame) x (frame time).
    const float need = (target - gm->characterSpline->motionOffset.x) / std::max(dt, 1e-4f);
    const float dx = std::clamp(need, -kMaxPixelsPerFrame, kMaxPixelsPerFrame);
    pointer_.x += dx;
    pointer(engine::Input::EventKind::Move, pointer_);
}

void Autoplay::pointer(engine::Input::EventKind kind, engine::Vec2 reference) {
    scene_.input().queue(kind, referenceToScreen(reference, scene_.input()));
}

bool Autoplay::click(const std::string& name) { return scene_.system<engine::UISystem>().click(name); }

void Autoplay::beforeFrame(float dt) {
    if (finished()) return;
    auto gm = GameManager::Instance();
    if (!gm) return;
    const double now = scene_.time().time;
    // The store's rating dialog covers the game until it is answered: a player in a
    // hurry turns it down.
    if (!scene_.system<engine::UISystem>().widgetsByName("reviewNotNow").empty()) click("reviewNotNow");
    switch (phase_) {
        case Phase::Menu:
            if (!gm->gameOver) {
                phase_ = Phase::Running;
                break;
            }
            if (now >= nextTry_) {
                // The play button answers once the menu has slid in; try every half second.
                nextTry_ = now + 0.5;
                auto ui = UIManager::Instance();
                if (ui && ui->largePlayButton && ui->largePlayButton->activeInHierarchy()) click("largePlayButton");
            }
            break;
        case Phase::Running:
            steer(targetOffset(gm->punchValue), dt);
            break;
        case Phase::Finale:
            frenzy(now);
            break;
        case Phase::Rewards:
            chooseReward(now);
            break;
        case Phase::Closing:
        case Phase::Failed:
            break;
    }
}

void Autoplay::frenzy(double now) {
    if (held_) {
        pointer(engine::Input::EventKind::Release, pointer_);
        held_ = false;
        return;
    }
    auto ui = UIManager::Instance();
    if (!ui) return;
    if (tapHeld_) {
        // A tap is a press and, a frame later, its release.
        pointer(engine::Input::EventKind::Release, kTapPoint);
        tapHeld_ = false;
        return;
    }
    const bool open = ui->clickCanvas && ui->clickCanvas->isActiveAndEnabled();
    if (!open || ui->time <= 0) return;
    if (frenzyStart_ < 0) frenzyStart_ = now;
    // The countdown shows 3 when the screen opens and 0 three seconds later: the taps
    // go evenly over the first 2.8 s of it.
    const double due = frenzyStart_ + kTapWindow * tapsDone_ / std::max(1, settings_.taps);
    if (tapsDone_ < settings_.taps && now >= due) {
        pointer(engine::Input::EventKind::Press, kTapPoint);
        tapHeld_ = true;
        ++tapsDone_;
    }
}

void Autoplay::chooseReward(double now) {
    auto ui = UIManager::Instance();
    if (!ui || now < nextTry_) return;
    nextTry_ = now + 0.25;
    const bool reachable = ui->collectButton && ui->collectButton->isInteractable() &&
                           ui->collectButton->gameObject().activeInHierarchy();
    if (settings_.reward && !rewardAsked_) {
        if (ui->rewardButton && ui->rewardButton->isInteractable() && click("rewardButton")) rewardAsked_ = true;
        return;
    }
    // Collect (also when the ad of the tripled reward was not shown: the buttons answer
    // again). Only the collect button that has appeared can be pressed.
    if (reachable && click("collectButton")) collectPressed_ = true;
}

int Autoplay::brokenPanes() const {
    auto gm = GameManager::Instance();
    const LevelGenerate* level = gm && gm->splineLevel ? gm->splineLevel->getComponent<LevelGenerate>() : nullptr;
    const CreateGlasses* glasses = level && level->ring ? level->ring->getComponent<CreateGlasses>() : nullptr;
    if (!glasses) return 0;
    int broken = 0;
    for (const auto& pane : glasses->glasses) broken += !pane || pane->pendingDestroy();
    return broken;
}

void Autoplay::afterFrame() {
    if (finished()) return;
    auto gm = GameManager::Instance();
    auto ui = UIManager::Instance();
    if (!gm || !ui) return;
    const double now = scene_.time().time;
    PlayerData& prefs = ui->playerPreferences;
    switch (phase_) {
        case Phase::Running:
            if (gm->characterSpline && gm->characterSpline->endReached()) {
                startLevelResult();
                phase_ = Phase::Finale;
                tapsDone_ = 0;
                frenzyStart_ = -1;
            } else if (gm->gameOver) {
                startLevelResult();
                finishLevel(false);
            }
            break;
        case Phase::Finale:
            // The taps the game counted (the launch caps the count it uses at 20).
            if (ui->clickCanvas && ui->clickCanvas->isActiveAndEnabled())
                current_.taps = std::max(current_.taps, static_cast<int>(ui->clickCount));
            // The landing opens the level-end screen.
            if (ui->gameEndCanvas && ui->gameEndCanvas->isActiveAndEnabled()) {
                current_.multiplier = gm->howManyTimes;
                current_.panes = brokenPanes();
                goldBefore_ = prefs.goldInfo;
                rewardAsked_ = false;
                collectPressed_ = false;
                phase_ = Phase::Rewards;
                nextTry_ = now + 0.25;
            }
            break;
        case Phase::Rewards:
            // The reward is credited (and saved) the moment a choice goes through.
            if (!ui->RewardOffered()) {
                current_.reward = prefs.goldInfo - goldBefore_;
                current_.tripled = !collectPressed_;
                finishLevel(true);
                phase_ = Phase::Closing;
                closingLevel_ = gm->splineLevel;
            }
            break;
        case Phase::Closing:
            // The coin flight starts the next level; its track is built 0.1 s later. (The
            // new track tells, not the level counter: at the last level it stays.)
            if (gm->splineLevel && gm->splineLevel != closingLevel_ && !gm->splineLevel->pendingDestroy()) {
                phase_ = Phase::Menu;
                nextTry_ = now + 0.5;
            }
            break;
        case Phase::Failed:
            if (now >= nextTry_) {
                nextTry_ = now + 0.5;
                if (click("restartButton")) phase_ = Phase::Menu;
            }
            break;
        case Phase::Menu:
            break;
    }
}

void Autoplay::startLevelResult() {
    auto gm = GameManager::Instance();
    auto ui = UIManager::Instance();
    current_ = LevelResult{};
    current_.level = ui->playerPreferences.levelInfo;
    current_.episode = -1;
    if (gm->splineLevel)
        if (auto* info = gm->splineLevel->getComponent<EpisodeInfo>()) current_.episode = info->index;
    current_.power = gm->punchValue;
}

void Autoplay::finishLevel(bool won) {
    LevelResult& r = current_;
    r.gold = UIManager::Instance()->playerPreferences.goldInfo;
    r.won = won;
    results_.push_back(r);
    ++played_;
    if (won)
        std::fprintf(settings_.out,
                     "level %d episode %d power %g taps %d panes %d multiplier %g %s %d gold %d finished\n",
                     r.level + 1, r.episode + 1, r.power, r.taps, r.panes, r.multiplier,
                     r.tripled ? "reward" : "collect", r.reward, r.gold);
    else
        std::fprintf(settings_.out, "level %d episode %d power %g gold %d lost\n", r.level + 1, r.episode + 1,
                     r.power, r.gold);
    std::fflush(settings_.out);
    if (!won) {
        phase_ = Phase::Failed;
        nextTry_ = scene_.time().time + 1.0;
    }
}

}  // namespace glasspunch
