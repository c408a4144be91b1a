#pragma once
// Routes pointer presses to the interface. Each frame it reads the pointer events of
// the frame: a press goes to the topmost reachable button or toggle under the pointer
// (layers by sortingOrder, then hierarchy order, later on top); a release over that
// same widget completes the tap. The pointer stays visible to game code through Input
// either way. A widget is reachable while it is active and enabled, interactable, on a
// shown layer, and every enabled canvas group above it is interactable with alpha > 0.
// Presses anywhere in the window can reach a widget (the canvas shows more of itself in
// a window of another shape); anchored widgets are placed first, each frame.
//
// The system is created by the first Canvas that wakes up.
#include <cstddef>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasAnchor.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UILayout.h"

namespace engine {

// What each component type is to the interface walk, found once per type (by its most
// derived type) and kept: the walk of a layer then costs no casts.
class WidgetKinds {
public:
    enum class Kind { Selectable, Rect, Image, Group, Canvas, Other };
    Kind of(const Component& c);

private:
    std::vector<std::pair<const std::type_info*, Kind>> table_;
};

class UISystem : public SceneSystem {
public:
    explicit UISystem(Scene& scene) : scene_(scene) {}
    int phase() const override { return Phase::Input; }
    void step(float deltaTime) override;

    // --- for scripts and tests -------------------------------------------------------
    // Taps the first reachable, active button or toggle whose object has this name
    // (hierarchy order). Returns false, with one log line, when there is none.
    bool click(const std::string& objectName);

    struct WidgetInfo {
        std::string name;     // object name
        std::string kind;     // "Button" or "Toggle"
        bool interactable = false;
        bool reachable = false;
        std::optional<bool> isOn;  // toggles only
        CanvasRect rect;           // canvas units
        int sortingOrder = 0;
        Ref<Selectable> widget;
    };
    // Every active button and toggle on a layer, in hierarchy order.
    std::vector<WidgetInfo> widgets() const;
    // Active buttons and toggles with this object name, in hierarchy order.
    std::vector<Selectable*> widgetsByName(const std::string& objectName) const;

    // The widget a press at this canvas point would reach, or nullptr.
    Selectable* hitTest(Vec2 canvasPoint) const;
    Selectable* hitTestScreen(Vec2 pixel) const;
    bool isReachable(const Selectable& widget) const;
    // The widget the current press went down on (until its release), or nullptr.
    Selectable* pressedWidget() const { return pressed_.get(); }

    // Registered layers in drawing order (lowest first), shown or not.
    std::vector<Canvas*> canvasesInDrawOrder() const;
    // The same into out (cleared first); reuses out's storage and the system's own, so a
    // frame that draws the interface this way allocates nothing once the layers settle.
    void canvasesInDrawOrder(std::vector<Canvas*>& out) const;

    // Called by Canvas.
    void addCanvas(Canvas& canvas);
    void removeCanvas(Canvas& canvas);
    // Called by CanvasAnchor.
    void addAnchor(CanvasAnchor& anchor);
    void removeAnchor(CanvasAnchor& anchor);
    // Puts every anchor at its edge of the visible canvas of the current screen; done at
    // the start of each frame.
    void placeAnchors();

private:
    void onPress(Vec2 pixel);
    void onMove(Vec2 pixel);
    void onRelease(Vec2 pixel);
    Vec2 toCanvas(Vec2 pixel) const;

    // A layer (outermost live canvas) with its hierarchy path: sibling indices from the
    // scene root down, compared lexicographically for hierarchy order.
    struct Layer {
        Canvas* canvas = nullptr;
        std::vector<int> path;
    };
    // Fills layers_ with the current layers in drawing order (or hierarchy order) and
    // returns how many there are; entries past that are kept for their storage.
    std::size_t sortedLayers(bool drawingOrder) const;
    std::vector<Canvas*> layersInHierarchyOrder() const;

    Scene& scene_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Ref<CanvasAnchor>> anchors_;
    Ref<Selectable> pressed_;
    mutable std::vector<Layer> layers_;
    mutable std::vector<const GameObject*> layerRoots_;
    std::vector<Input::Event> events_;
    mutable WidgetKinds kinds_;
};

}  // namespace engine
