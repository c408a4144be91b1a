#pragma once
// Scaled frame time of the current scene (game code reads it like the editor's Time).
namespace engine {

struct TimeState {
    float deltaTime = 0;           // scaled, after the maximum-frame-time clamp
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3.0f;
    double time = 0;               // scaled game seconds since the scene started
    double unscaledTime = 0;
    long long frameCount = 0;
};

namespace Time {
float deltaTime();
float unscaledDeltaTime();
double time();
float timeScale();
void setTimeScale(float scale);
long long frameCount();
}  // namespace Time

}  // namespace engine
