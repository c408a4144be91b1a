#pragma once
// Runs a program with an argument vector (no shell: every argument reaches the program
// exactly as given) and collects what it writes to its standard output.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

struct CommandResult {
    int exitCode = -1;   // the program's exit status; -1 when it could not be started or was killed
    std::string output;  // its standard output
};

class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    virtual CommandResult run(const std::vector<std::string>& argv) = 0;
};

// Starts real processes (found on PATH); standard input and error go to /dev/null.
class ProcessRunner final : public CommandRunner {
public:
    CommandResult run(const std::vector<std::string>& argv) override;
};

// Keeps every command, in order, and answers each with answer(argv) (exit 0 and no
// output when unset). Safe to use from a worker thread.
class RecordingCommandRunner final : public CommandRunner {
public:
    std::function<CommandResult(const std::vector<std::string>&)> answer;

    CommandResult run(const std::vector<std::string>& argv) override {
        {
            std::lock_guard lock(mutex_);
            commands_.push_back(argv);
        }
        return answer ? answer(argv) : CommandResult{0, ""};
    }
    std::vector<std::vector<std::string>> commands() const {
        std::lock_guard lock(mutex_);
        return commands_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        commands_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::vector<std::string>> commands_;
};

}  // namespace engine
