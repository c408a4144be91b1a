/*
 * Keeps a wrapped loop time and poses the object from its stored start rotation, so rounding
 * errors do not pile up.
 */
#include "world/LocalRotator.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

void LocalRotator::onEnable() { elapsedTime = Offset; }

void LocalRotator::start() {
    startRotation = gameObject().localRotation();
    elapsedTime = Offset;
}

void LocalRotator::update() {
    if (std::isnan(elapsedTime)) elapsedTime = 0;
    const float value = elapsedTime + scene().time().deltaTime;
    // Wraps negative times too: with LoopLength 2, 2.5 becomes 0.5 and -0.5 becomes 1.5.
    elapsedTime = value - LoopLength * std::floor(value / LoopLength);
    const float v = Curve.evaluate(elapsedTime / LoopLength);
    gameObject().setLocalRotation(engine::angleAxis(v * MaxAngle, Axis) * startRotation);
}
