#pragma once
// The game's device vibration: every vibration the game asks for goes through here and
// happens only while the progress record's vibrate setting is on at the moment of the
// request. Without an interface manager (no record) nothing vibrates.
//
//   DeviceVibration::Vibrate(10);   // milliseconds
namespace DeviceVibration {

void Vibrate(int milliseconds);

}  // namespace DeviceVibration
