#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <typeinfo>

#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/CanvasGroup.h"

namespace engine {

namespace {

// Fills path with the sibling indices from the scene root down to the object and returns
// that root: comparing two paths lexicographically gives hierarchy (drawing) order. The
// index among the scene's roots is left to the caller (first entry, -1 here), which
// finds them all in one pass.
const GameObject* hierarchyPath(const GameObject& object, std::vector<int>& path) {
    path.clear();
    const GameObject* o = &object;
    for (; o->parent(); o = o->parent()) {
        const GameObject* p = o->parent();
        for (int i = 0; i < p->childCount(); ++i)
            if (&p->child(i) == o) {
                path.push_back(i);
                break;
            }
    }
    path.push_back(-1);
    std::reverse(path.begin(), path.end());
    return o;
}

const char* kindOf(const Selectable& s) {
    if (dynamic_cast<const Toggle*>(&s)) return "Toggle";
    if (dynamic_cast<const Button*>(&s)) return "Button";
    return "Selectable";
}

// Something a press can land on, in drawing order, with what the walk down its layer
// learnt about it.
struct Candidate {
    const GameObject* object;
    Selectable* widget;  // a button or toggle, or nullptr for a blocking image
    glm::mat3 toCanvas;
    Vec2 lo, hi;         // its rectangle in its own units
    bool shown;          // every canvas at and above it is enabled
    bool groupsAllow;    // every enabled group at and above it lets presses through
    float alpha;         // product of the enabled groups' alphas
};

struct Walk {
    glm::mat3 toCanvas{1.0f};
    bool shown = true;
    bool groupsAllow = true;
    float alpha = 1;
};

// Walks a layer top-down once, in drawing order; each object's components are looked
// at once, so a press costs one pass over the layer. What a component is to the
// interface comes from the system's table of component types (one lookup of its type,
// no chain of casts).
void collect(const GameObject& o, Walk walk, bool layerRoot, WidgetKinds& kinds, std::vector<Candidate>& out) {
    if (!o.activeSelf()) return;
    if (!layerRoot) walk.toCanvas = walk.toCanvas * localCanvasAffine(o);
    Vec2 lo{-50, -50}, hi{50, 50};
    const std::size_t first = out.size();
    bool blocking = false;
    for (int i = 0; i < o.componentCount(); ++i) {
        Component& c = o.componentAt(i);
        if (c.pendingDestroy()) continue;
        switch (kinds.of(c)) {
            case WidgetKinds::Kind::Selectable:
                out.push_back({&o, static_cast<Selectable*>(&c), {}, {}, {}, false, false, 0});
                break;
            case WidgetKinds::Kind::Rect: {
                auto& r = static_cast<UIRect&>(c);
                lo = r.localMin();
                hi = r.localMax();
                break;
            }
            case WidgetKinds::Kind::Image: {
                auto& img = static_cast<Image&>(c);
                blocking = blocking || (img.raycastTarget && img.enabled());
                break;
            }
            case WidgetKinds::Kind::Group: {
                auto& g = static_cast<CanvasGroup&>(c);
                if (g.enabled()) {
                    walk.alpha *= std::isfinite(g.alpha) ? std::clamp(g.alpha, 0.0f, 1.0f) : 0.0f;
                    walk.groupsAllow = walk.groupsAllow && g.interactable && g.alpha > 0;
                }
                break;
            }
            case WidgetKinds::Kind::Canvas:
                walk.shown = walk.shown && static_cast<Canvas&>(c).enabled();
                break;
            case WidgetKinds::Kind::Other: break;
        }
    }
    if (blocking) out.push_back({&o, nullptr, {}, {}, {}, false, false, 0});
    for (std::size_t k = first; k < out.size(); ++k) {
        Candidate& cand = out[k];
        cand.toCanvas = walk.toCanvas;
        cand.lo = lo;
        cand.hi = hi;
        cand.shown = walk.shown;
        cand.groupsAllow = walk.groupsAllow;
        cand.alpha = walk.alpha;
    }
    for (int i = 0; i < o.childCount(); ++i) collect(o.child(i), walk, false, kinds, out);
}

// The buttons and toggles on objects with this name that the full walk would find, in
// the same order; only the objects of that name have their components looked at.
void collectNamed(const GameObject& o, const std::string& name, WidgetKinds& kinds, std::vector<Selectable*>& out) {
    if (!o.activeSelf()) return;
    if (o.name == name)
        for (int i = 0; i < o.componentCount(); ++i) {
            Component& c = o.componentAt(i);
            if (!c.pendingDestroy() && kinds.of(c) == WidgetKinds::Kind::Selectable)
                out.push_back(static_cast<Selectable*>(&c));
        }
    for (int i = 0; i < o.childCount(); ++i) collectNamed(o.child(i), name, kinds, out);
}

// The walk state at a layer's root object, from what lies above it.
Walk layerStart(const GameObject& root) {
    Walk w;
    if (const GameObject* p = root.parent()) {
        w.groupsAllow = groupsAllowInteraction(*p);
        w.alpha = effectiveAlpha(*p);
    }
    return w;
}

void collectLayer(const GameObject& root, WidgetKinds& kinds, std::vector<Candidate>& out) {
    if (!root.activeInHierarchy()) return;
    collect(root, layerStart(root), true, kinds, out);
}

// The button or toggle that receives a press on a blocking image: the nearest at or
// above it, within its layer.
Selectable* handlerAbove(const GameObject& o) {
    for (const GameObject* g = &o; g; g = g->parent()) {
        if (Selectable* s = g->getComponent<Selectable>()) return s;
        if (g->getComponent<Canvas>() && canvasOf(*g) == g->getComponent<Canvas>()) break;
    }
    return nullptr;
}

}  // namespace

// --- component types --------------------------------------------------------------------

WidgetKinds::Kind WidgetKinds::of(const Component& c) {
    const std::type_info* type = &typeid(c);
    for (const auto& [known, kind] : table_)
        if (known == type) return kind;
    // The first of the interface's roles the type has, in the order the walk asks.
    Kind kind = Kind::Other;
    if (dynamic_cast<const Selectable*>(&c)) kind = Kind::Selectable;
    else if (dynamic_cast<const UIRect*>(&c)) kind = Kind::Rect;
    else if (dynamic_cast<const Image*>(&c)) kind = Kind::Image;
    else if (dynamic_cast<const CanvasGroup*>(&c)) kind = Kind::Group;
    else if (dynamic_cast<const Canvas*>(&c)) kind = Kind::Canvas;
    table_.emplace_back(type, kind);
    return kind;
}

// --- layers ---------------------------------------------------------------------------

void UISystem::addCanvas(Canvas& canvas) {
    for (auto& c : canvases_)
        if (c.get() == &canvas) return;
    canvases_.emplace_back(canvas);
}

void UISystem::removeCanvas(Canvas& canvas) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.get() == &canvas; });
}

std::size_t UISystem::sortedLayers(bool drawingOrder) const {
    std::size_t count = 0;
    layerRoots_.clear();
    for (auto& ref : canvases_) {
        Canvas* c = ref.get();
        if (!c || c->pendingDestroy() || c->gameObject().isTemplate()) continue;
        if (canvasOf(c->gameObject()) != c) continue;  // nested: part of an outer layer
        if (count == layers_.size()) layers_.emplace_back();
        Layer& layer = layers_[count++];
        layer.canvas = c;
        layerRoots_.push_back(hierarchyPath(c->gameObject(), layer.path));
    }
    if (count == 0) return 0;
    const auto& sceneRoots = layers_.front().canvas->scene().roots();
    std::size_t left = count;
    for (std::size_t i = 0; i < sceneRoots.size() && left > 0; ++i)
        for (std::size_t k = 0; k < count; ++k)
            if (layerRoots_[k] == sceneRoots[i].get()) {
                layers_[k].path.front() = static_cast<int>(i);
                --left;
            }
    // Insertion sort: stable, in place (swapping paths moves no elements), and there are
    // only a handful of layers.
    auto before = [drawingOrder](const Layer& a, const Layer& b) {
        if (drawingOrder && a.canvas->sortingOrder != b.canvas->sortingOrder)
            return a.canvas->sortingOrder < b.canvas->sortingOrder;
        return a.path < b.path;
    };
    for (std::size_t i = 1; i < count; ++i)
        for (std::size_t j = i; j > 0 && before(layers_[j], layers_[j - 1]); --j) std::swap(layers_[j], layers_[j - 1]);
    return count;
}

std::vector<Canvas*> UISystem::canvasesInDrawOrder() const {
    std::vector<Canvas*> out;
    canvasesInDrawOrder(out);
    return out;
}

void UISystem::canvasesInDrawOrder(std::vector<Canvas*>& out) const {
    out.clear();
    const std::size_t count = sortedLayers(true);
    for (std::size_t i = 0; i < count; ++i) out.push_back(layers_[i].canvas);
}

// --- hit testing ----------------------------------------------------------------------

bool UISystem::isReachable(const Selectable& widget) const {
    if (widget.pendingDestroy() || !widget.isActiveAndEnabled() || !widget.interactable) return false;
    const GameObject& o = widget.gameObject();
    return isOnShownCanvas(o) && groupsAllowInteraction(o);
}

Selectable* UISystem::hitTest(Vec2 p) const {
    if (!insideVisibleCanvas(p, scene_.input().screenWidth(), scene_.input().screenHeight())) return nullptr;
    std::vector<Candidate> candidates;
    for (std::size_t i = sortedLayers(true); i-- > 0;) {
        Canvas* canvas = layers_[i].canvas;
        const GameObject& root = canvas->gameObject();
        if (!canvas->enabled()) continue;
        candidates.clear();
        collectLayer(root, kinds_, candidates);
        for (auto c = candidates.rbegin(); c != candidates.rend(); ++c) {
            if (!c->shown) continue;
            if (c->widget) {
                Selectable& w = *c->widget;
                if (w.interactable && w.enabled() && c->groupsAllow && affineRectContains(c->toCanvas, c->lo, c->hi, p))
                    return &w;
                continue;
            }
            // A blocking image: stops the press unless it belongs to a reachable widget.
            if (!(c->alpha > 0) || !affineRectContains(c->toCanvas, c->lo, c->hi, p)) continue;
            Selectable* owner = handlerAbove(*c->object);
            return owner && isReachable(*owner) ? owner : nullptr;
        }
    }
    return nullptr;
}

Vec2 UISystem::toCanvas(Vec2 pixel) const {
    return screenToCanvas(pixel, scene_.input().screenWidth(), scene_.input().screenHeight());
}

Selectable* UISystem::hitTestScreen(Vec2 pixel) const { return hitTest(toCanvas(pixel)); }

// --- pointer --------------------------------------------------------------------------

void UISystem::addAnchor(CanvasAnchor& anchor) {
    for (auto& a : anchors_)
        if (a.get() == &anchor) return;
    anchors_.emplace_back(anchor);
}

void UISystem::removeAnchor(CanvasAnchor& anchor) {
    std::erase_if(anchors_, [&](const Ref<CanvasAnchor>& a) { return !a || a.get() == &anchor; });
}

void UISystem::placeAnchors() {
    const Vec2 half = visibleCanvasHalf(scene_.input().screenWidth(), scene_.input().screenHeight());
    for (const Ref<CanvasAnchor>& a : anchors_)
        if (CanvasAnchor* anchor = a.get(); anchor && !anchor->pendingDestroy()) anchor->place(half);
}

void UISystem::step(float) {
    placeAnchors();
    // A copy: a click may change the scene, and with it the input's lists. The copy
    // lives in events_ between frames so that it keeps its storage.
    std::vector<Input::Event> events;
    events.swap(events_);
    events.assign(scene_.input().frameEvents().begin(), scene_.input().frameEvents().end());
    for (const Input::Event& e : events) {
        switch (e.kind) {
            case Input::EventKind::Press: onPress(e.position); break;
            case Input::EventKind::Move: onMove(e.position); break;
            case Input::EventKind::Release: onRelease(e.position); break;
        }
    }
    events.clear();
    events_.swap(events);
}

void UISystem::onPress(Vec2 pixel) {
    if (Selectable* old = pressed_.get()) old->pressed_ = false;
    pressed_ = hitTestScreen(pixel);
    if (Selectable* now = pressed_.get()) now->pressed_ = true;
}

void UISystem::onMove(Vec2 pixel) {
    Selectable* s = pressed_.get();
    if (!s) return;
    const Vec2 p = toCanvas(pixel);
    s->pressed_ = insideVisibleCanvas(p, scene_.input().screenWidth(), scene_.input().screenHeight()) &&
                  !s->pendingDestroy() && containsCanvasPoint(s->gameObject(), p);
}

void UISystem::onRelease(Vec2 pixel) {
    Selectable* target = pressed_.get();
    pressed_ = nullptr;
    if (!target) return;
    target->pressed_ = false;
    if (hitTestScreen(pixel) == target) target->tap();
}

// --- scripts and tests ----------------------------------------------------------------

namespace {
// Calls fn for every candidate widget of the layers, in hierarchy order. The widgets are
// gathered first, so fn may look at the interface freely.
template <class Fn>
void forEachWidget(const std::vector<Canvas*>& layers, WidgetKinds& kinds, Fn&& fn) {
    std::vector<Candidate> candidates;
    for (Canvas* layer : layers) collectLayer(layer->gameObject(), kinds, candidates);
    for (auto& c : candidates)
        if (c.widget) fn(*c.widget);
}
}  // namespace

std::vector<Canvas*> UISystem::layersInHierarchyOrder() const {
    std::vector<Canvas*> out;
    const std::size_t count = sortedLayers(false);
    for (std::size_t i = 0; i < count; ++i) out.push_back(layers_[i].canvas);
    return out;
}

std::vector<Selectable*> UISystem::widgetsByName(const std::string& objectName) const {
    std::vector<Selectable*> out;
    const std::size_t count = sortedLayers(false);
    for (std::size_t i = 0; i < count; ++i) {
        const GameObject& root = layers_[i].canvas->gameObject();
        if (root.activeInHierarchy()) collectNamed(root, objectName, kinds_, out);
    }
    return out;
}

std::vector<UISystem::WidgetInfo> UISystem::widgets() const {
    std::vector<WidgetInfo> out;
    forEachWidget(layersInHierarchyOrder(), kinds_, [&](Selectable& s) {
        WidgetInfo info;
        info.name = s.gameObject().name;
        info.kind = kindOf(s);
        info.interactable = s.interactable;
        info.reachable = isReachable(s);
        if (auto* t = dynamic_cast<Toggle*>(&s)) info.isOn = t->isOn();
        info.rect = canvasRect(s.gameObject());
        if (Canvas* c = canvasOf(s.gameObject())) info.sortingOrder = c->sortingOrder;
        info.widget = Ref<Selectable>(&s);
        out.push_back(std::move(info));
    });
    return out;
}

bool UISystem::click(const std::string& objectName) {
    const std::vector<Selectable*> found = widgetsByName(objectName);
    if (found.empty()) {
        Log::warning("UI: no button or toggle named '" + printable(objectName, 80) + "'");
        return false;
    }
    for (Selectable* s : found) {
        if (!isReachable(*s)) continue;
        s->tap();
        return true;
    }
    Log::warning("UI: '" + printable(objectName, 80) + "' cannot be clicked now (hidden or not interactable)");
    return false;
}

}  // namespace engine
