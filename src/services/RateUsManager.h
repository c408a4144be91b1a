#pragma once
// The review request of the store.
#include "core/Singleton.h"

class RateUsManager : public Singleton<RateUsManager> {};
