#pragma once
// Builds the vertices of the interface layers of a scene (no GL): every shown canvas by
// sortingOrder, its widgets in hierarchy order; canvas-group alphas multiply down;
// buttons and toggles take their look tint (pressed, not interactable) and shrink a
// little while pressed; a Toggle with neither onGraphic nor offGraphic is drawn as a
// switch (pill track, knob left when off, right and green when on) over its Image.
// Positions come out in canvas units (1080 x 1920, origin at the centre).
#include <string>
#include <vector>

#include "platform/render/DrawLists.h"

namespace engine {

class Canvas;
class Scene;

// Working lists of one interface build, kept by the caller between frames so that a
// frame allocates nothing once they have grown to the interface's size.
struct InterfaceScratch {
    std::vector<Canvas*> layers;
    std::u32string text;
};

// Returns the number of images, texts and switches drawn.
int buildInterface(Scene& scene, FontAtlas& font, SpriteAtlas& sprites, std::vector<FlatVertex>& out);
int buildInterface(Scene& scene, FontAtlas& font, SpriteAtlas& sprites, std::vector<FlatVertex>& out,
                   InterfaceScratch& scratch);

}  // namespace engine
