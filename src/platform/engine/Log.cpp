#include "platform/engine/Log.h"

#include <cstdio>

namespace engine {

namespace {
struct LogState {
    std::mutex mutex;
    bool toStderr = true;
    LogLevel stderrLevel = LogLevel::Info;
    std::FILE* file = nullptr;
    bool capture = false;
    std::vector<LogLine> lines;
};
LogState& state() {
    static LogState s;
    return s;
}
const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
        default: return "";
    }
}
}  // namespace

void Log::write(LogLevel level, std::string_view text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.toStderr && static_cast<int>(level) >= static_cast<int>(s.stderrLevel)) std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
    if (s.file) {
        std::fprintf(s.file, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
        std::fflush(s.file);
    }
    if (s.capture) s.lines.push_back({level, std::string(text)});
}

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::warning(std::string_view text) { write(LogLevel::Warning, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::setStderr(bool on) {
    std::lock_guard lock(state().mutex);
    state().toStderr = on;
}

void Log::setStderrLevel(LogLevel least) {
    std::lock_guard lock(state().mutex);
    state().stderrLevel = least;
}

bool Log::openFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        error("cannot open log file " + path);
        return false;
    }
    std::lock_guard lock(state().mutex);
    if (state().file) std::fclose(state().file);
    state().file = f;
    return true;
}

void Log::closeFile() {
    std::lock_guard lock(state().mutex);
    if (state().file) std::fclose(state().file);
    state().file = nullptr;
}

void Log::setCapture(bool on) {
    std::lock_guard lock(state().mutex);
    state().capture = on;
}

std::vector<LogLine> Log::captured() {
    std::lock_guard lock(state().mutex);
    return state().lines;
}

void Log::clearCapture() {
    std::lock_guard lock(state().mutex);
    state().lines.clear();
}

bool Log::capturedContains(std::string_view text) {
    std::lock_guard lock(state().mutex);
    for (auto& l : state().lines)
        if (l.text == text) return true;
    return false;
}

}  // namespace engine
