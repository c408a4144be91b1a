#include "services/ADManager.h"

void ADManager::rewardShow(int _type) {
    if (rewardRequestHook) rewardRequestHook(_type);
}
