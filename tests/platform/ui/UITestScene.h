/*
 * Gives tests short calls to build widgets, whose listeners add to two shared lists, clicks and
 * changes, that the tests then compare with the names they expect. Points are in canvas units and
 * become pixels at the moment of the call, so a screen size must be set before the pointer is
 * used. A tap takes two frames, one for the press and one for the release, while a hit query needs
 * none.
 */
#pragma once
// A scene with screen layers and widgets laid out in canvas units, and helpers that
// drive the pointer in screen pixels like the window does.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"
#include "support/SteppedScene.h"

class UITest : public testsupport::SteppedScene {
protected:
    engine::Canvas& layer(const std::string& name, int sortingOrder = 0, engine::GameObject* parent = nullptr) {
        auto& c = scene.createObject(name, parent).addComponent<engine::Canvas>();
        c.sortingOrder = sortingOrder;
        return c;
    }
    engine::GameObject& widget(const std::string& name, engine::GameObject& parent, engine::Vec2 pos,
                               engine::Vec2 size = {200, 100}) {
        return engine::ui::widget(scene, name, parent, pos, size);
    }
    // A button that counts its clicks.
    engine::Button& button(const std::string& name, engine::GameObject& parent, engine::Vec2 pos,
                           engine::Vec2 size = {200, 100}) {
        auto& b = widget(name, parent, pos, size).addComponent<engine::Button>();
        // The name is captured by copy, as the argument may be gone by the time a click comes.
        b.addListener([this, name] { clicks.push_back(name); });
        return b;
    }
    engine::Toggle& toggle(const std::string& name, engine::GameObject& parent, engine::Vec2 pos, bool on = true) {
        auto& t = widget(name, parent, pos).addComponent<engine::Toggle>(on);
        // Records the name with the reported state, for example "sound off".
        t.addListener([this, name](bool v) { changes.push_back(name + (v ? " on" : " off")); });
        return t;
    }

    engine::UISystem& ui() { return scene.system<engine::UISystem>(); }
    // Canvas point to screen pixel for the current screen size.
    engine::Vec2 px(engine::Vec2 canvasPoint) {
        return engine::canvasToScreen(canvasPoint, scene.input().screenWidth(), scene.input().screenHeight());
    }
    void tapAt(engine::Vec2 canvasPoint) {
        scene.input().press(px(canvasPoint));
        scene.frame(1 / 60.0f);
        scene.input().release(px(canvasPoint));
        scene.frame(1 / 60.0f);
    }
    std::string hitName(engine::Vec2 canvasPoint) {
        engine::Selectable* s = ui().hitTest(canvasPoint);
        // An empty string stands for no hit, so test widgets need names that are not empty.
        return s ? s->gameObject().name : "";
    }

    std::vector<std::string> clicks;
    std::vector<std::string> changes;
};
