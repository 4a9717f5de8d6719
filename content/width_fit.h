// WidthFit: a row laid out for the full 1080-unit reference width (its buttons, margins and gaps
// included) that shrinks as one, never grows, to fit a narrower parent: tall phones keep the
// interface's height and are narrower than 1080 units (9:19.5 about 998, 9:20 about 966, less
// inside a notch's safe area). Checked every frame, so a turned or resized screen fits too.
#pragma once

#include "platform/component.h"

class WidthFit : public Behaviour {
 public:
  void LateUpdate() override;

 private:
  float appliedScale = -1;
};
