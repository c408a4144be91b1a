#include "services/ADManager.h"

bool ADManager::rewardShow(int _type) {
    if (!rewardRequestHook) return false;
    rewardRequestHook(_type);
    return true;
}

void ADManager::InterstitialAdShowEndGame() {}
