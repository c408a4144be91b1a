#pragma once
// A sound emitter on a scene object. One voice: play() while playing restarts the
// clip from its beginning. Mute silences without stopping: a muted source keeps its
// position moving, and unmuting is heard from wherever the sound has got to.
// Disabling the source (or its object) stops it, and a disabled source does not play
// (one warning says so). playOnAwake plays it before the object's first frame (so
// fields set right after addComponent count) and again each time it is re-enabled.
// loop applies from the next play().
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/engine/Component.h"

namespace engine {

class AudioSource : public Behaviour<AudioSource> {
public:
    AudioClipPtr clip;
    float volume = 1;  // 0..1; applied on play() and, when changed, at the end of the frame
    bool loop = false;
    bool playOnAwake = false;

    AudioSource() = default;
    // A clone copies the settings and the mute flag, not the playback.
    AudioSource(const AudioSource& source);
    ~AudioSource() override;

    void play();
    void stop();
    void setMute(bool on);
    bool mute() const { return mute_; }

    bool isPlaying() const;
    // Playback position in seconds (0 when not playing).
    float time() const;

    // --- observable state (tests, debug views) -------------------------------------
    // How many times play() was called on this source.
    int playCount() const { return playCount_; }
    // Playing and heard: not muted, volume above 0.
    bool isAudible() const;
    // The volume last given to the device channel (0 while muted).
    float appliedVolume() const { return appliedVolume_; }
    // Device channel of this source, -1 before its first play.
    int channel() const;

    // Pushes the volume field to the device when it changed (the AudioSystem calls it).
    void applyVolume();

protected:
    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;

private:
    float targetVolume() const;
    bool ensureChannel();
    bool channelValid() const;
    void releaseChannel();

    bool mute_ = false;
    int playCount_ = 0;
    int channel_ = -1;
    unsigned generation_ = 0;
    float appliedVolume_ = -1;  // nothing pushed yet
    bool warnedNoClip_ = false;
    bool warnedNoChannel_ = false;
    bool warnedInactive_ = false;
    bool hasStarted_ = false;
};

}  // namespace engine
