#pragma once
// The review request: asks the store's in-app review flow to offer the player its
// rating dialog. What the player does there is the store's affair; the game learns only
// whether each step failed. Nothing is saved.
#include <memory>

#include "core/Singleton.h"
#include "platform/engine/Routine.h"
#include "platform/store/ReviewFlow.h"

class RateUsManager : public Singleton<RateUsManager> {
public:
    std::shared_ptr<engine::ReviewManager> _reviewManager;  // made anew by every request
    std::shared_ptr<engine::ReviewInfo> _playReviewInfo;    // set only while the flow is launched

    // Waits 1 s, asks the store for a review flow and, when it has one, launches it;
    // "Rate Us!" is logged after a launch without error. The caller runs the routine
    // (the coin flight of the level end, on the animation manager).
    engine::Routine RequestReviews();
};
