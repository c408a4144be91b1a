#pragma once
// The store on the desktop. A request succeeds at once (or fails, by mode); a launch
// shows the store's rating dialog inside the game's window, over everything else: the
// app's name, five stars and "Not now". The launch ends when the player has picked
// stars or turned the dialog down; the game learns only that it ended without error.
// The dialog's buttons are named "reviewStar1" to "reviewStar5" and "reviewNotNow".
#include <optional>
#include <string>

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScreenText.h"
#include "platform/store/ReviewFlow.h"

namespace engine {

class SimulatedStore final : public StoreBackend {
public:
    enum class Mode { Ok, FailRequest, FailLaunch };

    // The dialog names the app: appName, or the registered app name (AppInfo) when empty.
    explicit SimulatedStore(Mode mode = Mode::Ok, std::string appName = {});

    // "ok", "fail-request", "fail-launch".
    static std::optional<Mode> parseMode(const std::string& text);

    std::string describe() const override;
    std::shared_ptr<ReviewManager> createReviewManager() override;

    Mode mode() const { return mode_; }
    const std::string& appName() const { return appName_; }

private:
    Mode mode_;
    std::string appName_;
};

// The rating dialog on its screen layer; it ends the launch when it closes.
class ReviewDialog : public Behaviour<ReviewDialog> {
public:
    // Builds the dialog's layer in the scene (sortingOrder 1000) and returns it.
    static ReviewDialog& open(Scene& scene, const std::string& appName, std::shared_ptr<ReviewLaunchOperation> launch);

    int stars() const { return stars_; }  // stars picked; 0 before a pick or after "Not now"

    void pickStars(int stars);
    void notNow();

protected:
    void onDestroy() override;

private:
    Routine closeSoon();
    void close();

    std::shared_ptr<ReviewLaunchOperation> launch_;
    std::string appName_;
    std::vector<Ref<ScreenText>> starTexts_;
    Ref<ScreenText> title_, subtitle_;  // "Thank you!" once the stars are picked
    Ref<GameObject> notNow_;
    int stars_ = 0;
    bool closing_ = false;
};

}  // namespace engine
