// The sound device on SDL's dummy audio driver (no sound card needed): a scene to hold the
// sources, helpers to wait for the device and to read what SDL's disk driver wrote.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/MixerAudio.h"
#include "platform/audio/Synth.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "CapturedLog.h"

namespace mixertest {

using namespace engine;


inline AudioClipPtr beep(float seconds, int rate = 22050) {
    synth::Buffer b(rate, seconds);
    synth::Tone t;
    t.frequency = 440;
    t.duration = seconds;
    t.envelope = synth::Envelope::adsr(0.002f, 0, 1, 0);
    b.add(t, 0);
    return b.toClip("beep");
}

// Waits in real time (the device plays in real time) until the condition holds.
template <class Fn>
bool eventually(Fn&& condition, std::chrono::milliseconds limit = std::chrono::milliseconds(15000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

class MixerAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        Audio::shutdown();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    testsupport::CapturedLog capturedLog;
    AudioSource& makeSource(const AudioClipPtr& clip, bool loop = false) {
        auto& s = scene.createObject("speaker").addComponent<AudioSource>();
        s.clip = clip;
        s.loop = loop;
        return s;
    }
    void openDevice() {
        ASSERT_TRUE(Audio::openDevice()) << "log: " << (Log::captured().empty() ? "" : Log::captured()[0].text);
    }
    static MixerAudio& device() { return dynamic_cast<MixerAudio&>(Audio::backend()); }
    Scene scene{3};
};

// What the disk driver wrote: interleaved float frames of the device.
inline std::vector<float> readCapture(const std::string& file) {
    std::vector<float> out;
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        float buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, sizeof(float), 4096, f)) > 0) out.insert(out.end(), buf, buf + n);
        std::fclose(f);
    }
    return out;
}

inline float peakOf(const std::vector<float>& samples) {
    float peak = 0;
    for (float v : samples) peak = std::max(peak, std::fabs(v));
    return peak;
}

}  // namespace mixertest
