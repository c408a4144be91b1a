#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/CanvasGroup.h"

namespace engine {

namespace {

// Sibling indices from the scene root down to the object: comparing two paths
// lexicographically gives hierarchy (drawing) order. The index among the scene's roots
// is left to the caller (first entry, -1 here), which finds them all in one pass.
std::vector<int> hierarchyPath(const GameObject& object, const GameObject*& root) {
    std::vector<int> path;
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
    root = o;
    std::reverse(path.begin(), path.end());
    return path;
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
// at once, so a press costs one pass over the layer.
void collect(const GameObject& o, Walk walk, bool layerRoot, std::vector<Candidate>& out) {
    if (!o.activeSelf()) return;
    if (!layerRoot) walk.toCanvas = walk.toCanvas * localCanvasAffine(o);
    Vec2 lo{-50, -50}, hi{50, 50};
    const std::size_t first = out.size();
    bool blocking = false;
    for (int i = 0; i < o.componentCount(); ++i) {
        Component& c = o.componentAt(i);
        if (c.pendingDestroy()) continue;
        if (auto* s = dynamic_cast<Selectable*>(&c)) {
            out.push_back({&o, s, {}, {}, {}, false, false, 0});
        } else if (auto* r = dynamic_cast<UIRect*>(&c)) {
            lo = r->localMin();
            hi = r->localMax();
        } else if (auto* img = dynamic_cast<Image*>(&c)) {
            blocking = blocking || (img->raycastTarget && img->enabled());
        } else if (auto* g = dynamic_cast<CanvasGroup*>(&c)) {
            if (g->enabled()) {
                walk.alpha *= std::isfinite(g->alpha) ? std::clamp(g->alpha, 0.0f, 1.0f) : 0.0f;
                walk.groupsAllow = walk.groupsAllow && g->interactable && g->alpha > 0;
            }
        } else if (auto* cv = dynamic_cast<Canvas*>(&c)) {
            walk.shown = walk.shown && cv->enabled();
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
    for (int i = 0; i < o.childCount(); ++i) collect(o.child(i), walk, false, out);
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

void collectLayer(const GameObject& root, std::vector<Candidate>& out) {
    if (!root.activeInHierarchy()) return;
    collect(root, layerStart(root), true, out);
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

// --- layers ---------------------------------------------------------------------------

void UISystem::addCanvas(Canvas& canvas) {
    for (auto& c : canvases_)
        if (c.get() == &canvas) return;
    canvases_.emplace_back(canvas);
}

void UISystem::removeCanvas(Canvas& canvas) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.get() == &canvas; });
}

namespace {
// Outermost live canvases (the layers), each with its hierarchy path.
struct Layer {
    Canvas* canvas;
    std::vector<int> path;
};
std::vector<Layer> layersOf(const std::vector<Ref<Canvas>>& canvases) {
    std::vector<Layer> layers;
    std::vector<const GameObject*> roots;
    for (auto& ref : canvases) {
        Canvas* c = ref.get();
        if (!c || c->pendingDestroy() || c->gameObject().isTemplate()) continue;
        if (canvasOf(c->gameObject()) != c) continue;  // nested: part of an outer layer
        const GameObject* root = nullptr;
        layers.push_back({c, hierarchyPath(c->gameObject(), root)});
        roots.push_back(root);
    }
    if (layers.empty()) return layers;
    const auto& sceneRoots = layers.front().canvas->scene().roots();
    std::size_t left = layers.size();
    for (std::size_t i = 0; i < sceneRoots.size() && left > 0; ++i)
        for (std::size_t k = 0; k < layers.size(); ++k)
            if (roots[k] == sceneRoots[i].get()) {
                layers[k].path.front() = static_cast<int>(i);
                --left;
            }
    return layers;
}
void sortByHierarchy(std::vector<Layer>& layers) {
    std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) { return a.path < b.path; });
}
void sortByDrawing(std::vector<Layer>& layers) {
    std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) {
        if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
        return a.path < b.path;
    });
}
}  // namespace

std::vector<Canvas*> UISystem::canvasesInDrawOrder() const {
    std::vector<Layer> layers = layersOf(canvases_);
    sortByDrawing(layers);
    std::vector<Canvas*> out;
    for (auto& l : layers) out.push_back(l.canvas);
    return out;
}

// --- hit testing ----------------------------------------------------------------------

bool UISystem::isReachable(const Selectable& widget) const {
    if (widget.pendingDestroy() || !widget.isActiveAndEnabled() || !widget.interactable) return false;
    const GameObject& o = widget.gameObject();
    return isOnShownCanvas(o) && groupsAllowInteraction(o);
}

Selectable* UISystem::hitTest(Vec2 p) const {
    if (!insideCanvas(p)) return nullptr;
    std::vector<Layer> layers = layersOf(canvases_);
    sortByDrawing(layers);
    std::vector<Candidate> candidates;
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        const GameObject& root = layer->canvas->gameObject();
        if (!layer->canvas->enabled()) continue;
        candidates.clear();
        collectLayer(root, candidates);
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

void UISystem::step(float) {
    // A copy: a click may change the scene, and with it the input's lists.
    const std::vector<Input::Event> events = scene_.input().frameEvents();
    for (const Input::Event& e : events) {
        switch (e.kind) {
            case Input::EventKind::Press: onPress(e.position); break;
            case Input::EventKind::Move: onMove(e.position); break;
            case Input::EventKind::Release: onRelease(e.position); break;
        }
    }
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
    s->pressed_ = insideCanvas(p) && !s->pendingDestroy() && containsCanvasPoint(s->gameObject(), p);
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
template <class Fn>
void forEachWidget(const std::vector<Ref<Canvas>>& canvases, Fn&& fn) {
    std::vector<Layer> layers = layersOf(canvases);
    sortByHierarchy(layers);
    std::vector<Candidate> candidates;
    for (auto& layer : layers) {
        candidates.clear();
        collectLayer(layer.canvas->gameObject(), candidates);
        for (auto& c : candidates)
            if (c.widget) fn(*c.widget);
    }
}
}  // namespace

std::vector<Selectable*> UISystem::widgetsByName(const std::string& objectName) const {
    std::vector<Selectable*> out;
    forEachWidget(canvases_, [&](Selectable& s) {
        if (s.gameObject().name == objectName) out.push_back(&s);
    });
    return out;
}

std::vector<UISystem::WidgetInfo> UISystem::widgets() const {
    std::vector<WidgetInfo> out;
    forEachWidget(canvases_, [&](Selectable& s) {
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
        Log::warning("UI: no button or toggle named '" + objectName + "'");
        return false;
    }
    for (Selectable* s : found) {
        if (!isReachable(*s)) continue;
        s->tap();
        return true;
    }
    Log::warning("UI: '" + objectName + "' cannot be clicked now (hidden or not interactable)");
    return false;
}

}  // namespace engine
