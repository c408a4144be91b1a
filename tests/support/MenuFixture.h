#pragma once
// The real scene seen from the interface: vibrations and sounds recorded, presses by
// object name as a player's tap (through the interface's pointer routing), the
// interface managers and widgets at hand, and a scripted ad network whose rewarded ads
// are always loaded: a test sees which reward each shown ad was for and lets the player
// earn it.
#include <memory>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "platform/ads/ScriptedAdNetwork.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudio.h"
#include "platform/device/Vibrator.h"
#include "platform/device/VibratorBackend.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/UISystem.h"
#include "services/ADManager.h"
#include "services/SoundManager.h"
#include "ui/AnimationManager.h"

// The silent device, remembering when each clip was played.
class PlayLogAudio : public engine::NullAudio {
public:
    struct Play {
        engine::AudioClipPtr clip;
        double time;
    };
    void play(int channel, const engine::AudioClipPtr& clip, bool loop) override {
        plays.push_back({clip, engine::Scene::hasCurrent() ? engine::Scene::current().time().time : 0.0});
        NullAudio::play(channel, clip, loop);
    }
    std::vector<Play> plays;
};

class MenuFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        auto audio = std::make_unique<PlayLogAudio>();
        audioLog = audio.get();
        engine::Audio::setBackend(std::move(audio));
        adNetwork = std::make_shared<engine::ScriptedAdNetwork>();
        adNetwork->fillAtOnce = true;
        adNetwork->onShow = [this](engine::AdFormat format) {
            if (format == engine::AdFormat::Rewarded) adRequests.push_back(ADManager::Instance()->type);
        };
        engine::Ads::set(adNetwork);
    }
    void TearDown() override {
        SceneFixture::TearDown();
        engine::Ads::set(nullptr);
        adNetwork.reset();
        engine::Audio::setBackend(nullptr);
        audioLog = nullptr;
    }

    // A launch: the scene is built and its start steps have run.
    void launch() {
        build();
        frames(1);
    }
    // A launch, then the wait until the menu buttons have slid in.
    void launchToMenu() {
        launch();
        seconds(0.6f);
        ASSERT_TRUE(anim().comingButton);
    }

    AnimationManager& anim() { return *AnimationManager::Instance(); }
    SoundManager& sounds() { return *SoundManager::Instance(); }

    // A player's tap on the button or toggle with this object name; false when it
    // cannot be reached (hidden, not interactable, faded out).
    bool tap(const std::string& name) { return scene->system<engine::UISystem>().click(name); }

    engine::Button& buttonOf(const engine::Ref<engine::GameObject>& o) { return *o->getComponent<engine::Button>(); }
    static float alphaOf(const engine::Ref<engine::Canvas>& c) {
        return c->gameObject().getComponent<engine::CanvasGroup>()->alpha;
    }
    static bool shown(const engine::Ref<engine::Canvas>& c) { return c->isActiveAndEnabled(); }

    // The player watches the shown rewarded ad to its end and closes it; the events
    // reach the game at the next frame.
    void earnLastAd() {
        ASSERT_FALSE(adRequests.empty());
        adNetwork->raiseOpening();
        adNetwork->raiseUserEarnedReward();
        adNetwork->raiseClosed(engine::AdFormat::Rewarded);
        frames(1);
    }

    // Game times at which a source's clip started playing.
    std::vector<double> playsOf(const engine::Ref<engine::AudioSource>& source) const {
        std::vector<double> out;
        for (const auto& p : audioLog->plays)
            if (source && p.clip == source->clip) out.push_back(p.time);
        return out;
    }

    // Whether some log line contains the text.
    static bool loggedContaining(const std::string& text) {
        for (const auto& line : engine::Log::captured())
            if (line.text.find(text) != std::string::npos) return true;
        return false;
    }

    PlayLogAudio* audioLog = nullptr;
    std::shared_ptr<engine::ScriptedAdNetwork> adNetwork;
    std::vector<int> adRequests;  // the reward type of every rewarded ad shown
};
