/*
 * Turns a scene's UI tree into a flat vertex list. buildInterface asks the UISystem for the
 * canvases and has a Builder walk each layer's object tree, passing alpha, tint and press shrink
 * down as arguments and appending quads to the shared output vector. Each stretch of quads is
 * noted as a span that tells sprites from text. When the walk is over, gatherLooks moves whole
 * spans around inside the output, so the spans must tile the vertices written in this build
 * without gaps.
 */
#include "platform/render/InterfaceDraw.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"

namespace engine {

namespace {

const Vec4 kSwitchOn{0.28f, 0.82f, 0.42f, 1};
const Vec4 kSwitchOff{0.60f, 0.63f, 0.70f, 1};
constexpr float kPressedScale = 0.94f;

// Maps points of a widget's own rectangle to canvas units. The third component of 1 lets the
// matrix's last column move the point.
struct Frame {
    glm::mat3 m;
    Vec3 at(float x, float y) const {
        glm::vec3 p = m * glm::vec3(x, y, 1);
        return {p.x, p.y, 0};
    }
};

// Needed beside the alpha thresholds because a NaN alpha compares false with c.a <= 0.002f and
// would otherwise pass as visible.
bool usable(const Vec4& c) { return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a); }

class Builder {
public:
    // Holds references only, so the atlases, the output and the scratch lists must outlive the
    // Builder; it lives for one build.
    Builder(FontAtlas& font, SpriteAtlas& sprites, std::vector<FlatVertex>& out, std::u32string& decoded,
            std::vector<InterfaceSpan>& spans)
        : font_(font), sprites_(sprites), out_(out), decoded_(decoded), spans_(spans) {}

    int drawn = 0;

    // Draws the widget before its children, so children land on top. alpha and tint are by-value
    // copies: changes made here reach the descendants but not the siblings. A layer root
    // contributes its CanvasGroup but draws no graphics of its own.
    void visit(GameObject& o, float alpha, Vec4 tint, const glm::mat3& extra, bool isLayerRoot) {
        if (!o.activeSelf()) return;
        if (!isLayerRoot)
            if (Canvas* inner = o.getComponent<Canvas>(); inner && !inner->enabled()) return;
        // A group alpha that is not finite counts as 1, so a bad value leaves the subtree visible.
        // Nested groups multiply: 0.5 inside 0.5 gives 0.25.
        if (CanvasGroup* g = o.getComponent<CanvasGroup>(); g && g->enabled())
            alpha *= std::isfinite(g->alpha) ? std::clamp(g->alpha, 0.0f, 1.0f) : 1.0f;
        // Alpha can only shrink further down, so the whole subtree is skipped here.
        if (alpha <= 0.002f) return;

        // Carries the press shrink alone, not this widget's placement; each child brings its
        // placement through its own canvasTransform.
        glm::mat3 childExtra = extra;
        if (!isLayerRoot) {
            UIRect* rect = o.getComponent<UIRect>();
            Vec2 lo = rect ? rect->localMin() : Vec2(-50, -50);
            Vec2 hi = rect ? rect->localMax() : Vec2(50, 50);
            Frame f{extra * canvasTransform(o)};

            Selectable* sel = o.getComponent<Selectable>();
            if (sel && sel->enabled()) {
                Vec4 look = sel->lookTint();
                // A look tint that is not finite is ignored and the inherited tint stays. The
                // product also tints the children, such as a button's label.
                if (usable(look)) tint *= look;
                if (sel->pressed() && sel->isInteractable()) {
                    Vec3 c = f.at((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f);
                    glm::mat3 about(1.0f);
                    // Scaling about the centre c is x * 0.94 + c.x * 0.06. With c.x = 200 the
                    // offset is 12, so 200 stays at 200 and an edge at 250 moves to 247.
                    about[2] = glm::vec3(c.x * (1 - kPressedScale), c.y * (1 - kPressedScale), 1);
                    about[0][0] = kPressedScale;
                    about[1][1] = kPressedScale;
                    // Multiplied on the left because the shrink acts in canvas units, after
                    // placement. The centre was taken through f, which already holds the outer
                    // shrinks, so nested presses combine.
                    childExtra = about * extra;
                    f.m = about * f.m;
                }
            }
            std::size_t from = out_.size();
            if (Image* img = o.getComponent<Image>(); img && img->enabled()) drawImage(*img, f, lo, hi, alpha, tint);
            if (Toggle* t = o.getComponent<Toggle>(); t && t->enabled() && !t->onGraphic && !t->offGraphic)
                drawSwitch(t->isOn(), f, lo, hi, alpha, tint);
            // Image and switch share one sprite span and text gets its own, because a span must
            // hold a single look to be moved as a block.
            noteSpan(from, 0);
            from = out_.size();
            if (ScreenText* text = o.getComponent<ScreenText>(); text && text->enabled())
                drawText(*text, f, lo, hi, alpha, tint);
            noteSpan(from, 1);
        }
        for (int i = 0; i < o.childCount(); ++i) visit(o.child(i), alpha, tint, childExtra, false);
    }

private:
    void noteSpan(std::size_t from, int look) {
        // A widget that appended nothing leaves no span, so gatherLooks never sees an empty one.
        if (out_.size() == from) return;
        InterfaceSpan span;
        span.first = from;
        span.end = out_.size();
        span.look = look;
        // The bounds start inverted. std::min and std::max keep their first argument when the
        // second is NaN, so a span with no numeric x or y stays inverted, which gatherLooks tests
        // for.
        span.x0 = span.y0 = std::numeric_limits<float>::infinity();
        span.x1 = span.y1 = -std::numeric_limits<float>::infinity();
        for (std::size_t i = from; i < span.end; ++i) {
            const Vec3& p = out_[i].position;
            span.x0 = std::min(span.x0, p.x);
            span.y0 = std::min(span.y0, p.y);
            span.x1 = std::max(span.x1, p.x);
            span.y1 = std::max(span.y1, p.y);
        }
        spans_.push_back(span);
    }

    // Appends one quad per layer, or up to nine when the sprite has a slice border. cornerOverride
    // replaces the sprite's corner size when it is zero or more and matters only for sliced
    // sprites.
    void spriteQuads(const SpriteEntry& e, const Frame& f, Vec2 lo, Vec2 hi, Vec4 color, float cornerOverride = -1) {
        if (!e.known) {
            // Both texture corners are the same point, so the whole quad samples one spot and
            // comes out as a plain rectangle of the given colour.
            Vec2 w = sprites_.whiteUv();
            appendQuad(out_, f.at(lo.x, lo.y), f.at(hi.x, lo.y), f.at(hi.x, hi.y), f.at(lo.x, hi.y), w, w,
                       packColor(color));
            return;
        }
        for (int li = 0; li < e.layerCount; ++li) {
            const SpriteLayerSlot& s = e.layers[li];
            // An untinted layer keeps its own colours but still fades with the widget.
            Vec4 c = s.tinted ? color : Vec4(1, 1, 1, color.a);
            std::uint32_t packed = packColor(c);
            if (e.sliceBorderUv <= 0) {
                appendQuad(out_, f.at(lo.x, lo.y), f.at(hi.x, lo.y), f.at(hi.x, hi.y), f.at(lo.x, hi.y), s.uv0, s.uv1,
                           packed);
                continue;
            }
            float w = std::abs(hi.x - lo.x), h = std::abs(hi.y - lo.y);
            float corner = cornerOverride >= 0 ? cornerOverride : e.sliceCorner;
            // Opposite corners may meet but not cross. In a 100 x 40 rectangle a corner of 24
            // becomes 20, which leaves the middle row with no height.
            corner = std::max(0.0f, std::min({corner, w * 0.5f, h * 0.5f}));
            float b = e.sliceBorderUv;
            // The border is a fraction of the atlas width; the ratio makes it span as many texels
            // vertically. On an atlas twice as wide as tall, 0.01 becomes 0.02.
            float bv = b * static_cast<float>(kSpriteAtlasWidth) / kSpriteAtlasHeight;
            float xs[4] = {lo.x, lo.x + corner, hi.x - corner, hi.x};
            float ys[4] = {lo.y, lo.y + corner, hi.y - corner, hi.y};
            float us[4] = {s.uv0.x, s.uv0.x + b, s.uv1.x - b, s.uv1.x};
            float vs[4] = {s.uv1.y, s.uv1.y - bv, s.uv0.y + bv, s.uv0.y};  // bottom to top
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    // Drops the empty middle strips left when the corners use up the width or
                    // height.
                    if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
                    appendQuad(out_, f.at(xs[i], ys[j]), f.at(xs[i + 1], ys[j]), f.at(xs[i + 1], ys[j + 1]),
                               f.at(xs[i], ys[j + 1]), {us[i], vs[j + 1]}, {us[i + 1], vs[j]}, packed);
                }
        }
    }

    void drawImage(const Image& img, const Frame& f, Vec2 lo, Vec2 hi, float alpha, Vec4 tint) {
        Vec4 c = img.color * tint;
        if (img.sprite) c *= img.sprite->tint;
        c.a *= alpha;
        // Tested on the final product, since the image colour, sprite tint and look tint can each
        // make it invisible even when the inherited alpha is not.
        if (!usable(c) || c.a <= 0.002f) return;
        static const SpriteEntry plain{};
        const SpriteEntry& e = img.sprite ? sprites_.get(img.sprite->name) : plain;
        spriteQuads(e, f, lo, hi, c);
        ++drawn;
    }

    void drawSwitch(bool on, const Frame& f, Vec2 lo, Vec2 hi, float alpha, Vec4 tint) {
        float w = hi.x - lo.x, h = hi.y - lo.y;
        // Written as negated comparisons so that NaN sizes are rejected too.
        if (!(w > 0) || !(h > 0)) return;
        // A pill no taller than half its width, centred in the rectangle.
        float th = std::min(h, w * 0.5f);
        float cy = (lo.y + hi.y) * 0.5f;
        Vec2 tlo(lo.x, cy - th * 0.5f), thi(hi.x, cy + th * 0.5f);
        Vec4 track = (on ? kSwitchOn : kSwitchOff) * tint;
        track.a *= alpha;
        // A corner of half the height gives round ends. The track is at least twice as long as it
        // is high, so the clamp in spriteQuads leaves that corner as it is.
        spriteQuads(sprites_.get("panel"), f, tlo, thi, track, th * 0.5f);
        float d = th * 0.82f;
        float inset = (th - d) * 0.5f;
        // inset + d / 2 is always th / 2, so the knob sits at the centre of the round end. A 120 x
        // 80 rectangle gives th = 60, d = 49.2 and inset = 5.4, and the knob centre lies 30 from
        // the end.
        float kx = on ? thi.x - inset - d * 0.5f : tlo.x + inset + d * 0.5f;
        const SpriteEntry& round = sprites_.get("round");
        // Takes only the alpha of the tint, so the shadow stays black whatever the look colour.
        Vec4 shadow(0, 0, 0, 0.22f * alpha * tint.a);
        float drop = th * 0.05f;
        spriteQuads(round, f, {kx - d * 0.5f, cy - d * 0.5f - drop}, {kx + d * 0.5f, cy + d * 0.5f - drop}, shadow);
        Vec4 knob = Vec4(1, 1, 1, 1) * tint;
        knob.a *= alpha;
        spriteQuads(round, f, {kx - d * 0.5f, cy - d * 0.5f}, {kx + d * 0.5f, cy + d * 0.5f}, knob);
        ++drawn;
    }

    void drawText(const ScreenText& t, const Frame& f, Vec2 lo, Vec2 hi, float alpha, Vec4 tint) {
        if (t.text.empty()) return;
        Vec4 c = t.color * Vec4(Vec3(tint), tint.a);
        c.a *= alpha;
        if (!usable(c) || c.a <= 0.002f) return;
        // The buffer is shared by all texts of the build, so its content holds only until the next
        // drawText.
        decodeUtf8(t.text, decoded_);
        TextStyle style;
        style.size = t.fontSize;
        style.color = c;
        style.bold = t.bold;
        style.align = t.align;
        style.maxWidth = std::abs(hi.x - lo.x);
        float ax = t.align == TextAlign::Left ? lo.x : t.align == TextAlign::Right ? hi.x : (lo.x + hi.x) * 0.5f;
        float ay = (lo.y + hi.y) * 0.5f;
        Vec3 origin = f.at(ax, ay);
        // Canvas-space steps for one local unit along x and y. Subtracting the origin removes the
        // translation, so the text follows the widget's rotation, scale and press shrink.
        Vec3 axisX = f.at(ax + 1, ay) - origin, axisY = f.at(ax, ay + 1) - origin;
        if (t.outlineColor.a > 0 && t.outlineWidth > 0) {
            style.outlineColor = t.outlineColor;
            // Scaled by the text's final alpha, so outline and letters fade together.
            style.outlineColor.a *= c.a;
            style.outlineWidth = t.outlineWidth;
        } else {
            // A soft drop shadow keeps light text readable on light backgrounds.
            TextStyle shadow = style;
            shadow.color = Vec4(0.05f, 0.05f, 0.12f, 0.38f * c.a);
            shadow.soft = 0.09f;
            float s = t.fontSize;
            // Appended before the text so that it lies beneath; both fall in one span, and that
            // order survives gathering. At size 40 it sits 1.4 units right and 2.4 down.
            appendText(font_, decoded_, shadow, origin + axisX * (0.035f * s) - axisY * (0.06f * s), axisX, axisY,
                       out_);
        }
        appendText(font_, decoded_, style, origin, axisX, axisY, out_);
        ++drawn;
    }

    FontAtlas& font_;
    SpriteAtlas& sprites_;
    std::vector<FlatVertex>& out_;
    std::u32string& decoded_;
    std::vector<InterfaceSpan>& spans_;
};

// Beyond this many widgets the pairwise overlap test would cost more than the draw
// calls it saves; such an interface is drawn in its own order.
constexpr std::size_t kMostSpansToGather = 1024;
// Two canvas units (a pixel at the reference size) of margin: quads whose edges touch
// share the pixels along them.
constexpr float kOverlapMargin = 2.0f;

// Two rectangles count as overlapping unless a gap of at least the margin parts them. If a ends at
// x = 100, a b starting at 101 overlaps (99 < 100) and one starting at 102 does not.
bool overlap(const InterfaceSpan& a, const InterfaceSpan& b) {
    return a.x0 - kOverlapMargin < b.x1 && b.x0 - kOverlapMargin < a.x1 && a.y0 - kOverlapMargin < b.y1 &&
           b.y0 - kOverlapMargin < a.y1;
}

// Reorders the widgets' quads so that each look comes in as few runs as possible.
// Every widget gets a layer: the highest layer of the earlier widgets it overlaps,
// one higher where such a widget has the other look. Drawn by layer, then look, and
// otherwise in the order they came, any two overlapping widgets keep their order.
void gatherLooks(std::vector<FlatVertex>& out, InterfaceScratch& scratch) {
    std::vector<InterfaceSpan>& spans = scratch.spans;
    // Two spans already form at most two runs, and no order improves on that.
    if (spans.size() < 3 || spans.size() > kMostSpansToGather) return;
    bool mixed = false;
    for (std::size_t j = 0; j < spans.size(); ++j) {
        InterfaceSpan& s = spans[j];
        mixed = mixed || s.look != spans[0].look;
        // A span whose bounds are not numbers overlaps everything.
        const bool wild = !(s.x0 <= s.x1 && s.y0 <= s.y1);
        for (std::size_t i = 0; i < j; ++i) {
            const InterfaceSpan& e = spans[i];
            // Two separate buttons, each an image then a text, get layers 0, 1, 0, 1 and draw as
            // two runs instead of four. If the second image overlaps the first text it gets layer
            // 2, its text 3, and the order stays.
            if (wild || !(e.x0 <= e.x1 && e.y0 <= e.y1) || overlap(e, s))
                s.layer = std::max(s.layer, e.layer + (e.look != s.look ? 1 : 0));
        }
    }
    if (!mixed) return;
    std::vector<int>& order = scratch.order;
    order.resize(spans.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // The sort must be stable: overlapping spans of one look can share a layer, and then only
    // their original order keeps the later one on top.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const InterfaceSpan& x = spans[static_cast<std::size_t>(a)];
        const InterfaceSpan& y = spans[static_cast<std::size_t>(b)];
        return x.layer != y.layer ? x.layer < y.layer : x.look < y.look;
    });
    const std::size_t begin = spans.front().first, end = spans.back().end;
    // The spans are copied back over the range they came from, so the source has to be a separate
    // copy. Vertices that were in out before this build lie ahead of begin and stay untouched.
    scratch.vertices.assign(out.begin() + static_cast<std::ptrdiff_t>(begin), out.begin() + static_cast<std::ptrdiff_t>(end));
    std::size_t at = begin;
    for (int k : order) {
        const InterfaceSpan& s = spans[static_cast<std::size_t>(k)];
        // Span offsets refer to the order before gathering and are not updated, so they no longer
        // locate a widget's quads in out afterwards.
        std::copy(scratch.vertices.begin() + static_cast<std::ptrdiff_t>(s.first - begin),
                  scratch.vertices.begin() + static_cast<std::ptrdiff_t>(s.end - begin),
                  out.begin() + static_cast<std::ptrdiff_t>(at));
        at += s.end - s.first;
    }
}

}  // namespace

// Uses a temporary scratch, so its lists are allocated anew on each call; a caller that draws
// every frame should keep one and use the other overload.
int buildInterface(Scene& scene, FontAtlas& font, SpriteAtlas& sprites, std::vector<FlatVertex>& out) {
    InterfaceScratch scratch;
    return buildInterface(scene, font, sprites, out, scratch);
}

// Appends to out without clearing it. Without a UISystem it returns 0 and leaves both out and
// scratch as they were.
int buildInterface(Scene& scene, FontAtlas& font, SpriteAtlas& sprites, std::vector<FlatVertex>& out,
                   InterfaceScratch& scratch) {
    UISystem* ui = scene.findSystem<UISystem>();
    if (!ui) return 0;
    scratch.spans.clear();
    // The Builder writes into scratch.spans, which has to be emptied first because old spans would
    // point at vertices of an earlier build.
    Builder b(font, sprites, out, scratch.text, scratch.spans);
    ui->canvasesInDrawOrder(scratch.layers);
    for (Canvas* canvas : scratch.layers) {
        if (!canvas || !canvas->isActiveAndEnabled()) continue;
        GameObject& root = canvas->gameObject();
        if (canvasOf(root) != canvas) continue;  // an inner canvas draws with its outer layer
        // Starts opaque, untinted and unshrunk. The root flag skips the canvas test in visit,
        // already made above.
        b.visit(root, 1.0f, Vec4(1), glm::mat3(1.0f), true);
    }
    gatherLooks(out, scratch);
    return b.drawn;
}

}  // namespace engine
