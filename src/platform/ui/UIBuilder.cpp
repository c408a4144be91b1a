/*
 * Assembles interface objects from a scene object plus the components that give it a role; text
 * builds on widget, while image adds to an object that already exists.
 */
#include "platform/ui/UIBuilder.h"

#include "platform/ui/CanvasAnchor.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIRect.h"

namespace engine::ui {

GameObject& widget(Scene& scene, const std::string& name, GameObject& parent, Vec2 position, Vec2 size, Vec2 pivot) {
    GameObject& o = scene.createObject(name, &parent);
    o.setLocalPosition({position.x, position.y, 0});
    o.addComponent<UIRect>(size, pivot);
    return o;
}

Image& image(GameObject& widget, const std::string& sprite, Vec4 color) {
    // Each named call makes a new Sprite with a white tint, so the colour is held by the Image
    // alone.
    return widget.addComponent<Image>(sprite.empty() ? nullptr : Sprite::make(sprite), color);
}

ScreenText& text(Scene& scene, const std::string& name, GameObject& parent, Vec2 position, Vec2 size,
                 const std::string& value, float fontSize, Vec4 color, bool bold, TextOutline outline) {
    // No pivot is passed, so position is the centre of the text's rectangle.
    auto& t = widget(scene, name, parent, position, size).addComponent<ScreenText>(value, fontSize, color);
    t.bold = bold;
    t.outlineColor = outline.color;
    // Computed once: size 50 with share 0.1 gives 5 canvas units, and a later fontSize change
    // leaves that width as it is.
    t.outlineWidth = fontSize * outline.share;
    return t;
}

Canvas& layer(Scene& scene, const std::string& name, int order, bool shown, float groupAlpha) {
    GameObject& o = scene.createObject(name);
    auto& canvas = o.addComponent<Canvas>();
    canvas.sortingOrder = order;
    canvas.setShown(shown);
    // Alpha 0 still adds a group, which blocks presses until raised; the default -1 adds none.
    if (groupAlpha >= 0) o.addComponent<CanvasGroup>().alpha = groupAlpha;
    return canvas;
}

GameObject& edge(Scene& scene, const std::string& name, GameObject& layerRoot, Vec2 anchor, bool fill) {
    GameObject& o = scene.createObject(name, &layerRoot);
    o.addComponent<CanvasAnchor>(anchor, fill);
    return o;
}

}  // namespace engine::ui
