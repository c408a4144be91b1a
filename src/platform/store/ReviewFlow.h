#pragma once
// The store's in-app review flow, shaped like a phone store's: a review manager asks for
// a review flow (an operation ending with an error code or a review-info object), then
// launches it with that object (an operation ending with an error code only). Whether
// the player rated, and how, is the store's affair. Staged routines await both:
//
//   auto manager = engine::Store::createReviewManager();
//   auto request = manager->requestReviewFlow();
//   co_await request;
//   if (request->error() == engine::ReviewError::None) {
//       auto launch = manager->launchReviewFlow(request->result());
//       co_await launch;
//   }
#include <memory>
#include <string>

#include "platform/engine/Routine.h"

namespace engine {

enum class ReviewError {
    None = 0,
    RequestFailed = 1,   // the store could not prepare a review flow
    LaunchFailed = 2,    // the review flow could not be shown
    StoreNotFound = 3,   // no store on this device
};

// Opaque to the game: what a launch needs.
struct ReviewInfo {
    std::string token;
};

class ReviewRequestOperation : public AsyncOperation {
public:
    ReviewError error() const { return error_; }
    std::shared_ptr<ReviewInfo> result() const { return result_; }
    void finish(ReviewError error, std::shared_ptr<ReviewInfo> result = nullptr) {
        error_ = error;
        result_ = error == ReviewError::None ? std::move(result) : nullptr;
        complete();
    }

private:
    ReviewError error_ = ReviewError::None;
    std::shared_ptr<ReviewInfo> result_;
};

class ReviewLaunchOperation : public AsyncOperation {
public:
    ReviewError error() const { return error_; }
    void finish(ReviewError error) {
        error_ = error;
        complete();
    }

private:
    ReviewError error_ = ReviewError::None;
};

class ReviewManager {
public:
    virtual ~ReviewManager() = default;
    virtual std::shared_ptr<ReviewRequestOperation> requestReviewFlow() = 0;
    virtual std::shared_ptr<ReviewLaunchOperation> launchReviewFlow(const std::shared_ptr<ReviewInfo>& info) = 0;
};

class StoreBackend {
public:
    virtual ~StoreBackend() = default;
    virtual std::string describe() const = 0;
    virtual std::shared_ptr<ReviewManager> createReviewManager() = 0;
};

// No store: every request ends at once with StoreNotFound. The default.
class NullStore final : public StoreBackend {
public:
    std::string describe() const override { return "no store"; }
    std::shared_ptr<ReviewManager> createReviewManager() override;
};

// The store of the device, reached from the frame thread.
class Store {
public:
    // Installs the backend; nullptr goes back to the NullStore.
    static void set(std::unique_ptr<StoreBackend> backend);
    static StoreBackend& backend();
    static std::shared_ptr<ReviewManager> createReviewManager() { return backend().createReviewManager(); }
};

}  // namespace engine
