// The interface toolkit: a retained tree of UI nodes drawn over the 3D scene on a portrait phone
// screen. Include this one header for all of it, or the concept headers it lists:
//   ui/rect_transform.h  RectTransform: anchors, pivot, anchored position, size, world corners
//   ui/canvas.h          Canvas, CanvasScaler (1080 x 1920 reference), CanvasGroup,
//   GraphicRaycaster ui/graphic.h         Graphic, Image (sprites, 9-slice, fill, gradient),
//   RawImage (any texture) ui/sprite.h          Sprite and code-made sprites: rounded rectangles,
//   circles, frames, icons ui/text.h            Text: UTF-8, size, colour, alignment, wrap,
//   outline, shadow, best fit ui/button.h          Button: click listeners, interactable, tint and
//   squash while held ui/input_field.h     InputField: typed text, value-changed listeners
//   ui/scroll_rect.h     ScrollRect: horizontal carousel scrolling with inertia and elastic ends
//   ui/layout.h          HorizontalLayoutGroup, ContentSizeFitter, LayoutRebuilder
//   ui/blur.h            BlurEffect: frosted backdrop under a panel
//   ui/world_label.h     WorldLabel: text pinned to a 3D point, facing the camera
//   ui/system.h          UISystem: layout, pointer routing and the draw list, once per frame
// Coordinates: canvas units (reference pixels) inside the tree, screen pixels (origin bottom left)
// at its edges. Draw order is the hierarchy's: later children on top; canvases by SortOrder.
// Owned by the scene (nodes and components) and the application (the UISystem); main thread only.
#pragma once

#include "platform/ui/blur.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/sprite.h"
#include "platform/ui/system.h"
#include "platform/ui/text.h"
#include "platform/ui/world_label.h"
