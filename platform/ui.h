// The interface toolkit: a retained tree of UI nodes drawn over the 3D scene on a portrait phone
// screen. Include this one header for all of it, or the concept headers it lists:
//   ui_rect_transform.h  RectTransform: anchors, pivot, anchored position, size, world corners
//   ui_canvas.h          Canvas, CanvasScaler (1080 x 1920 reference), CanvasGroup, GraphicRaycaster
//   ui_graphic.h         Graphic, Image (sprites, 9-slice, fill, gradient), RawImage (any texture)
//   ui_sprite.h          Sprite and code-made sprites: rounded rectangles, circles, frames, icons
//   ui_text.h            Text: UTF-8, size, colour, alignment, wrap, outline, shadow, best fit
//   ui_button.h          Button: click listeners, interactable, tint and squash while held
//   ui_input_field.h     InputField: typed text, value-changed listeners
//   ui_scroll_rect.h     ScrollRect: horizontal carousel scrolling with inertia and elastic ends
//   ui_layout.h          HorizontalLayoutGroup, ContentSizeFitter, LayoutRebuilder
//   ui_blur.h            BlurEffect: frosted backdrop under a panel
//   ui_world_label.h     WorldLabel: text pinned to a 3D point, facing the camera
//   ui_system.h          UISystem: layout, pointer routing and the draw list, once per frame
// Coordinates: canvas units (reference pixels) inside the tree, screen pixels (origin bottom left)
// at its edges. Draw order is the hierarchy's: later children on top; canvases by SortOrder.
// Owned by the scene (nodes and components) and the application (the UISystem); main thread only.
#pragma once

#include "platform/ui_blur.h"
#include "platform/ui_button.h"
#include "platform/ui_canvas.h"
#include "platform/ui_font.h"
#include "platform/ui_graphic.h"
#include "platform/ui_input_field.h"
#include "platform/ui_layout.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_scroll_rect.h"
#include "platform/ui_sprite.h"
#include "platform/ui_system.h"
#include "platform/ui_text.h"
#include "platform/ui_world_label.h"
