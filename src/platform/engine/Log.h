#pragma once
// Debug log with info, warning and error levels. Lines go to every sink: stderr (from
// the level set with setStderrLevel; all levels by default), a file (--log, every
// line), and a capture that tests read (every line).
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void info(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void write(LogLevel level, std::string_view text);

    // Sinks.
    static void setStderr(bool on);
    // Lines below this level stay off stderr (the file and the capture still get them).
    static void setStderrLevel(LogLevel least);
    // False on failure, with an error line, or with the reason in `why` (and no line).
    static bool openFile(const std::string& path, std::string* why = nullptr);
    static void closeFile();
    static void setCapture(bool on);
    static std::vector<LogLine> captured();
    static void clearCapture();
    // True when some captured line equals the text exactly.
    static bool capturedContains(std::string_view text);
};

// Text from outside the game (a file, a command line, a script) made fit for one log
// line: control characters, C1 controls and bytes that are not UTF-8 are written as
// escapes (\n, \t, \x1b), and text longer than `limit` bytes is cut there and marked with
// "..." and its full length.
std::string printable(std::string_view text, std::size_t limit = 80);

}  // namespace engine
