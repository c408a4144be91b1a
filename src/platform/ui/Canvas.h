#pragma once
// A screen layer. Its widgets are the objects below it; the layer is shown while this
// component is enabled (and its object active). Layers with a higher sortingOrder are
// drawn over (and take presses before) lower ones; equal orders go by hierarchy order,
// later on top. The canvas object's own transform is not used: the layer always fills
// the 1080 x 1920 reference canvas. A canvas inside another canvas belongs to the
// outer layer (its own sortingOrder is not used) and shows only while both are enabled.
#include "platform/engine/Component.h"

namespace engine {

class Canvas : public Behaviour<Canvas> {
public:
    int sortingOrder = 0;

    bool shown() const { return enabled(); }
    void setShown(bool on) { setEnabled(on); }

protected:
    void awake() override;
    void onDestroy() override;
};

}  // namespace engine
