#pragma once
// Builds the vertices of the interface layers of a scene (no GL): every shown canvas by
// sortingOrder, its widgets in hierarchy order; canvas-group alphas multiply down;
// buttons and toggles take their look tint (pressed, not interactable) and shrink a
// little while pressed; a Toggle with neither onGraphic nor offGraphic is drawn as a
// switch (pill track, knob left when off, right and green when on) over its Image.
// Positions come out in canvas units (1080 x 1920, origin at the centre).
// Each look (sprites, text) draws through its own shader, one draw call per run of
// quads of one look; so the widgets' quads are gathered into as few runs as their
// overlaps allow: a widget moves ahead of others only past widgets it does not
// overlap, and any two that overlap keep their order, so the picture is the same.
#include <string>
#include <vector>

#include "platform/render/DrawLists.h"

namespace engine {

class Canvas;
class Scene;

// The quads one widget drew (an image, a switch or a text with its shadow), all of
// one look (0 sprites, 1 text), and the canvas rectangle they cover.
struct InterfaceSpan {
    std::size_t first = 0, end = 0;  // vertices
    int look = 0;
    int layer = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Working lists of one interface build, kept by the caller between frames so that a
// frame allocates nothing once they have grown to the interface's size.
struct InterfaceScratch {
    std::vector<Canvas*> layers;
    std::u32string text;
    std::vector<InterfaceSpan> spans;
    std::vector<int> order;
    std::vector<FlatVertex> vertices;
};

// Returns the number of images, texts and switches drawn.
int buildInterface(Scene& scene, FontAtlas& font, SpriteAtlas& sprites, std::vector<FlatVertex>& out);
int buildInterface(Scene& scene, FontAtlas& font, SpriteAtlas& sprites, std::vector<FlatVertex>& out,
                   InterfaceScratch& scratch);

}  // namespace engine
