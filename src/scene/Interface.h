#pragma once
// The interface of the scene: every screen layer with its widgets on the 1080 x 1920
// canvas (origin at the centre, y up), the coin template of the coin flight and the
// interface's particle effects, which play in the 3D view just in front of the camera.
// Fills the fields of the interface manager and the interface animation manager and
// binds the buttons and toggles, as the scene editor would.
//
// Layers, bottom to top: mainMenuCanvas (heads-up display, upgrade buttons, settings),
// holdMoveCanvas (start hint), clickCanvas (tap screen), gameEndCanvas (level end),
// failedCanvas (level failed), noAdCanvas (the "No ad available" note). Every button and toggle object is named by the field
// that refers to it (largePlayButton, soundToggle, ...), the restart button
// "restartButton" and the tap screen's button "tapButton", so scripts can click them.
#include <nlohmann/json.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

// Builds the interface into a scene that already holds its UIManager and
// AnimationManager; `camera` carries the interface's particle effects. Without the two
// managers it logs one error and builds nothing.
void buildInterface(engine::Scene& scene, engine::GameObject& camera);

// What the interface shows, for the state dump: "screens" (each layer by field name:
// shown or not), "screenAlpha" (the canvas group alphas of holdMoveCanvas, failedCanvas
// and gameEndCanvas), "largePlayButton" (active), "comingButton", "openSettings",
// "adsBoxActive", "adsGoldActive", "clickCount" and "labels" (the text of every label by
// field name: goldTMP, levelTMP, ...). Empty without the interface managers.
nlohmann::json interfaceStateJson(const engine::Scene& scene);
