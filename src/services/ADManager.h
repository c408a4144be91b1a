#pragma once
// The ad manager: interstitial and rewarded ads.
#include "core/Singleton.h"

class ADManager : public Singleton<ADManager> {};
