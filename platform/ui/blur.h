// BlurEffect: blurs the 3D scene and the interface already drawn under its node's rectangle
// (frosted panels behind popups). Component on a UI node; the UI system emits a backdrop-blur
// command before the node's own graphic (frame step 7), scaled by the subtree's alpha.
#pragma once

#include "platform/component.h"
#include "platform/ui/rect_transform.h"

class BlurEffect : public Behaviour, public UIPart {
 public:
  float BlurFactor = 1;  // 0: no blur .. 1: the renderer's strongest blur

  void CollectInto(UINodeParts& parts) override;
};
