// Start-up cost of the game's sounds: synthesizing every clip, and converting them for
// the sound device (SDL's dummy driver).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/audio/MixerAudio.h"
#include "scene/GameSounds.h"

static void BM_BuildGameSounds(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto sounds = glasspunch::GameSounds::build(rate);
        benchmark::DoNotOptimize(sounds.gameInMusic);
    }
}
BENCHMARK(BM_BuildGameSounds)->Arg(22050)->Arg(44100)->Unit(benchmark::kMillisecond);

static void BM_PrepareGameSoundsForDevice(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::MixerAudio device;
    if (!device.open()) {
        state.SkipWithError(("no audio device: " + device.lastError()).c_str());
        return;
    }
    const auto sounds = glasspunch::GameSounds::build();
    for (auto _ : state) {
        state.PauseTiming();
        // Fresh copies, so every round converts again.
        std::vector<engine::AudioClipPtr> clips;
        for (auto& [name, clip] : sounds.all())
            clips.push_back(engine::AudioClip::create(clip->name(), clip->sampleRate(), clip->samples()));
        state.ResumeTiming();
        for (auto& clip : clips) device.preload(clip);
    }
}
BENCHMARK(BM_PrepareGameSoundsForDevice)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
