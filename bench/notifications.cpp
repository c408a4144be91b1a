// What the return reminders cost the game: on the frame thread at the 1 s mark (three
// schedules) and at start (choosing the backend), and per command on the worker.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/engine/Log.h"
#include "platform/notifications/CommandRunner.h"
#include "platform/notifications/FileNotificationService.h"
#include "platform/notifications/NotificationBackends.h"
#include "platform/notifications/SystemdNotificationService.h"

namespace {

std::string tempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gp-bench-notes-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return ".";
    return pattern;
}

engine::Notification reminder() {
    return {"We miss you 🙂", "Your glove is still warm. One more run? 🥊", "icon_0", "icon_1",
            std::chrono::system_clock::now() + std::chrono::hours(8)};
}

const engine::NotificationChannel kChannel{"0", "8 Hours", "When 8 hours are not entered", engine::Importance::Default};

// Without desktop services: the file is rewritten crash-safely (temp file, fsync, rename).
void BM_FileSchedule(benchmark::State& state) {
    engine::Log::setStderr(false);
    const std::string folder = tempFolder();
    engine::FileNotificationService service(folder);
    service.registerNotificationChannel(kChannel);
    int n = 0;
    for (auto _ : state) {
        if (++n % 3 == 0) {
            state.PauseTiming();
            service.cancelAllNotifications();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(service.sendNotification(reminder(), "0"));
    }
    std::filesystem::remove_all(folder);
    engine::Log::setStderr(true);
}
BENCHMARK(BM_FileSchedule)->Unit(benchmark::kMicrosecond);

// With user timers: the frame only queues the command for the worker.
void BM_TimerScheduleOnTheFrame(benchmark::State& state) {
    engine::Log::setStderr(false);
    const std::string folder = tempFolder();
    auto runner = std::make_shared<engine::RecordingCommandRunner>();
    engine::SystemdNotificationService::Settings s;
    s.dataFolder = folder;
    engine::SystemdNotificationService service(runner, s);
    service.registerNotificationChannel(kChannel);
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(service.sendNotification(reminder(), "0"));
        if (++n % 3 == 0) {
            state.PauseTiming();
            service.drain();
            service.cancelAllNotifications();
            service.drain();
            runner->clear();
            state.ResumeTiming();
        }
    }
    service.drain();
    std::filesystem::remove_all(folder);
    engine::Log::setStderr(true);
}
// A fixed count: the untimed worker writes the index file for every schedule.
BENCHMARK(BM_TimerScheduleOnTheFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

// One command of the worker: a process started and waited for.
void BM_CommandProcess(benchmark::State& state) {
    engine::ProcessRunner runner;
    for (auto _ : state) benchmark::DoNotOptimize(runner.run({"true"}).exitCode);
}
BENCHMARK(BM_CommandProcess)->Unit(benchmark::kMicrosecond);

// The start of a windowed launch: asking for the user service manager and the
// notification service (on a machine without them, the answer is the file).
void BM_ChooseBackendAtStart(benchmark::State& state) {
    engine::Log::setStderr(false);
    const std::string folder = tempFolder();
    for (auto _ : state) benchmark::DoNotOptimize(engine::openNotificationService(folder, true));
    std::filesystem::remove_all(folder);
    engine::Log::setStderr(true);
}
BENCHMARK(BM_ChooseBackendAtStart)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
