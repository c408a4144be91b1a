/*
 * Holds the one store backend of the process, behind Store, and the review manager of the
 * NullStore, whose operations are already finished with StoreNotFound when they are returned.
 */
#include "platform/store/ReviewFlow.h"

namespace engine {

namespace {

class NoStoreReviewManager final : public ReviewManager {
public:
    std::shared_ptr<ReviewRequestOperation> requestReviewFlow() override {
        auto op = std::make_shared<ReviewRequestOperation>();
        op->finish(ReviewError::StoreNotFound);
        return op;
    }
    std::shared_ptr<ReviewLaunchOperation> launchReviewFlow(const std::shared_ptr<ReviewInfo>&) override {
        auto op = std::make_shared<ReviewLaunchOperation>();
        op->finish(ReviewError::StoreNotFound);
        return op;
    }
};

// Built on first use, so there is a NullStore before any set(). set() replaces it and never leaves
// it null, which lets backend() dereference it unchecked.
std::unique_ptr<StoreBackend>& installed() {
    static std::unique_ptr<StoreBackend> backend = std::make_unique<NullStore>();
    return backend;
}

}  // namespace

std::shared_ptr<ReviewManager> NullStore::createReviewManager() { return std::make_shared<NoStoreReviewManager>(); }

void Store::set(std::unique_ptr<StoreBackend> backend) {
    installed() = backend ? std::move(backend) : std::make_unique<NullStore>();
}

StoreBackend& Store::backend() { return *installed(); }

}  // namespace engine
