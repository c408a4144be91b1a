#pragma once
// Where device vibration requests end up. The game reaches it through engine::Vibrator.
#include <vector>

namespace engine {

class VibratorBackend {
public:
    virtual ~VibratorBackend() = default;
    virtual void vibrate(int milliseconds) = 0;
};

// Does nothing; the default.
class NullVibrator final : public VibratorBackend {
public:
    void vibrate(int) override {}
};

// Keeps every request, in order, for tests.
class RecordingVibrator final : public VibratorBackend {
public:
    void vibrate(int milliseconds) override { requests_.push_back(milliseconds); }
    const std::vector<int>& requests() const { return requests_; }
    void clear() { requests_.clear(); }

private:
    std::vector<int> requests_;
};

}  // namespace engine
