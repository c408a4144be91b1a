#pragma once
// A store for tests: each request and launch answers the scripted error code, at once,
// or (holdLaunches) only when the test finishes the launch itself. Counts the calls.
#include <memory>
#include <vector>

#include "platform/store/ReviewFlow.h"

namespace engine {

class ScriptedStore final : public StoreBackend {
public:
    ReviewError requestAnswer = ReviewError::None;
    ReviewError launchAnswer = ReviewError::None;
    bool holdLaunches = false;

    int managersCreated = 0;
    int requests = 0;
    std::vector<std::shared_ptr<ReviewInfo>> launchedWith;     // the info of each launch
    std::vector<std::shared_ptr<ReviewLaunchOperation>> held;  // launches waiting for the test

    std::string describe() const override { return "scripted store"; }
    std::shared_ptr<ReviewManager> createReviewManager() override {
        ++managersCreated;
        return std::make_shared<Manager>(*this);
    }

private:
    class Manager final : public ReviewManager {
    public:
        explicit Manager(ScriptedStore& store) : store_(store) {}
        std::shared_ptr<ReviewRequestOperation> requestReviewFlow() override {
            ++store_.requests;
            auto op = std::make_shared<ReviewRequestOperation>();
            op->finish(store_.requestAnswer, std::make_shared<ReviewInfo>(ReviewInfo{"scripted"}));
            return op;
        }
        std::shared_ptr<ReviewLaunchOperation> launchReviewFlow(const std::shared_ptr<ReviewInfo>& info) override {
            store_.launchedWith.push_back(info);
            auto op = std::make_shared<ReviewLaunchOperation>();
            if (store_.holdLaunches) store_.held.push_back(op);
            else op->finish(store_.launchAnswer);
            return op;
        }

    private:
        ScriptedStore& store_;
    };
};

}  // namespace engine
