/*
 * Sends each log line to up to three places: stderr, an open file and an in-memory list. One
 * shared state holds the switches for them, and a single mutex guards it, so lines from several
 * threads do not interleave. The level threshold applies to stderr alone; the file and the list
 * receive every level. A separate helper makes arbitrary bytes fit on one line by escaping control
 * characters and malformed UTF-8.
 */
#include "platform/engine/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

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
// Built on first use, so logging already works during static initialization of other sources.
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

// Holds the mutex, which is not recursive, throughout: code that already holds it must not log.
void Log::write(LogLevel level, std::string_view text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.toStderr && static_cast<int>(level) >= static_cast<int>(s.stderrLevel)) std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
    if (s.file) {
        std::fprintf(s.file, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
        // Flushed per line so that a crash of the process does not lose what was logged before it.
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

// Truncates an existing file. On failure the previous log file stays in use.
bool Log::openFile(const std::string& path, std::string* why) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        const std::string reason = std::strerror(errno);
        if (why)
            *why = reason;
        else
            error("cannot open log file " + path + " (" + reason + ")");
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

// Turning capture off keeps the lines gathered so far; clearCapture drops them.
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

// Matches a whole line exactly, without its level prefix, not a part of one.
bool Log::capturedContains(std::string_view text) {
    std::lock_guard lock(state().mutex);
    for (auto& l : state().lines)
        if (l.text == text) return true;
    return false;
}

}  // namespace engine

namespace engine {

// The limit counts input bytes; escapes can make the result longer.
std::string printable(std::string_view text, std::size_t limit) {
    const std::string_view shown = text.substr(0, std::min(text.size(), limit));
    std::string out;
    out.reserve(shown.size() + 16);
    auto escape = [&](unsigned char c) {
        static const char* const digits = "0123456789abcdef";
        out += "\\x";
        out += digits[c >> 4];
        out += digits[c & 15];
    };
    for (std::size_t i = 0; i < shown.size();) {
        const auto c = static_cast<unsigned char>(shown[i]);
        if (c == '\n') { out += "\\n"; ++i; continue; }
        if (c == '\r') { out += "\\r"; ++i; continue; }
        if (c == '\t') { out += "\\t"; ++i; continue; }
        if (c < 0x20 || c == 0x7F) { escape(c); ++i; continue; }
        if (c < 0x80) { out += static_cast<char>(c); ++i; continue; }
        // A whole UTF-8 character passes unless it is a C1 control (U+0080 to U+009F).
        std::size_t length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // A character cut by the limit is not whole: C3 A9 with limit 1 gives "\xc3... (2 bytes)".
        bool whole = length > 0 && i + length <= shown.size();
        std::uint32_t cp = length == 2 ? c & 0x1Fu : length == 3 ? c & 0x0Fu : c & 0x07u;
        for (std::size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(shown[i + k]);
            whole = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3Fu);
        }
        // Rejects overlong forms: C0 80 decodes to 0, below 0x80, and comes out as \xc0\x80.
        const std::uint32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (whole && cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) && !(cp < 0xA0)) {
            out.append(shown.substr(i, length));
            i += length;
        } else {
            escape(c);
            // Skips one byte only, so a valid character right after a bad byte is still
            // recognised.
            ++i;
        }
    }
    if (text.size() > shown.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace engine
