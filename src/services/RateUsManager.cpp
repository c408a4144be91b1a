/*
 * Runs the store's review flow as a single routine that awaits two steps, the request and then the
 * launch.
 */
#include "services/RateUsManager.h"

#include "platform/engine/Log.h"

engine::Routine RateUsManager::RequestReviews() {
    co_await engine::WaitForSeconds(1.0f);

    _reviewManager = engine::Store::createReviewManager();
    const std::shared_ptr<engine::ReviewRequestOperation> request = _reviewManager->requestReviewFlow();
    co_await request;
    if (request->error() != engine::ReviewError::None) co_return;

    _playReviewInfo = request->result();
    const std::shared_ptr<engine::ReviewLaunchOperation> launch = _reviewManager->launchReviewFlow(_playReviewInfo);
    co_await launch;
    // Dropped whether or not the launch failed; the next request fetches a fresh one.
    _playReviewInfo = nullptr;
    if (launch->error() == engine::ReviewError::None) engine::Log::info("Rate Us!");
}
