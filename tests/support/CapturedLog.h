// The log kept in memory, and off stderr, while a CapturedLog lives, starting empty.
// They nest: the innermost clears what is kept so far, the outermost ends the keeping.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Log.h"

namespace testsupport {

class CapturedLog {
public:
    CapturedLog() {
        if (depth()++ == 0) {
            engine::Log::setStderr(false);
            engine::Log::setCapture(true);
        }
        engine::Log::clearCapture();
    }
    ~CapturedLog() {
        if (--depth() == 0) {
            engine::Log::setCapture(false);
            engine::Log::clearCapture();
            engine::Log::setStderr(true);
        }
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::vector<engine::LogLine> lines() const { return engine::Log::captured(); }
    void clear() const { engine::Log::clearCapture(); }
    bool contains(std::string_view text) const { return engine::Log::capturedContains(text); }
    // How many lines were written at this level.
    std::size_t count(engine::LogLevel level) const {
        std::size_t n = 0;
        for (const auto& line : engine::Log::captured()) n += line.level == level;
        return n;
    }

private:
    static int& depth() {
        static int n = 0;
        return n;
    }
};

}  // namespace testsupport
