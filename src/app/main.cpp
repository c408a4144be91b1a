#include "platform/engine/Scene.h"
int main() { engine::Scene scene; scene.frame(1.0f / 60); return 0; }
