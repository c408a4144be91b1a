/*
 * Passes a request to the platform's vibrator only after finding an interface manager whose
 * preferences allow it.
 */
#include "core/DeviceVibration.h"

#include "platform/device/Vibrator.h"
#include "ui/UIManager.h"

namespace DeviceVibration {

void Vibrate(int milliseconds) {
    engine::Ref<UIManager> ui = UIManager::Instance();
    if (!ui || !ui->playerPreferences.vibrate) return;
    engine::Vibrator::vibrate(milliseconds);
}

}  // namespace DeviceVibration
