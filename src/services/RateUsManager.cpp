#include "services/RateUsManager.h"

#include "platform/engine/Log.h"

engine::Routine RateUsManager::RequestReviews() {
    // The routine runs on another manager: this one may be gone after a wait.
    engine::Ref<RateUsManager> self(this);
    co_await engine::WaitForSeconds(1.0f);
    if (!self) co_return;

    _reviewManager = engine::Store::createReviewManager();
    const std::shared_ptr<engine::ReviewRequestOperation> request = _reviewManager->requestReviewFlow();
    co_await request;
    if (!self || request->error() != engine::ReviewError::None) co_return;

    _playReviewInfo = request->result();
    const std::shared_ptr<engine::ReviewLaunchOperation> launch = _reviewManager->launchReviewFlow(_playReviewInfo);
    co_await launch;
    if (!self) co_return;
    _playReviewInfo = nullptr;
    if (launch->error() == engine::ReviewError::None) engine::Log::info("Rate Us!");
}
