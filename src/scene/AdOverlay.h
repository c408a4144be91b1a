#pragma once
// The desktop's ad on screen: while the simulated ad network shows an ad, this layer
// covers the whole screen with it ("Ad", the seconds left, a close button once it has
// played, and "Reward earned!" for a rewarded ad watched to its end) and the game under
// it is paused as a phone app is while an ad covers it: scaled time stopped, the music
// ducked, the pointer kept from the game. Everything resumes as it was when the ad goes.
//
// With any other ad network (a phone's own, the scripted one of tests, none) the layer
// stays hidden and pauses nothing.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScreenText.h"

class AdOverlay : public engine::Behaviour<AdOverlay> {
public:
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::ScreenText> titleText;      // "Ad" or "Rewarded ad"
    engine::Ref<engine::ScreenText> countdownText;  // the whole seconds left
    engine::Ref<engine::ScreenText> hintText;       // what the viewer gets for watching
    engine::Ref<engine::GameObject> countdown;      // shown while the ad plays
    engine::Ref<engine::GameObject> closeButton;    // shown once it has played
    engine::Ref<engine::GameObject> rewardEarned;   // a rewarded ad watched to its end
    engine::Ref<engine::GameObject> progressFill;   // scaled along x from 0 to 1

    bool paused() const { return paused_; }

    // The close button's click.
    void CloseButton();

protected:
    void lateUpdate() override;
    void onDestroy() override;

private:
    void pause();
    void resume();

    bool paused_ = false;
    float savedTimeScale_ = 1;
    float savedMusicVolume_ = 1;
    std::string shownCountdown_;
};

// Builds the overlay layer over every other layer of the interface.
AdOverlay& buildAdOverlay(engine::Scene& scene);
