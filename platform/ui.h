// The interface toolkit: a retained tree of UI nodes drawn over the 3D scene on a portrait phone
// screen. Include this one header for all of it, or the one header of the widget you use:
// clang-format off
//   ui/rect_transform.h           RectTransform: anchors, pivot, anchored position, size, corners
//   ui/canvas.h                   Canvas: root of a screen-overlay tree, its sort order
//   ui/canvas_scaler.h            CanvasScaler: 1080 x 1920 reference, width/height match
//   ui/canvas_group.h             CanvasGroup: alpha, interactable, raycast blocking of a subtree
//   ui/canvas_registry.h          CanvasRegistry: the canvases that are up (the UI system's)
//   ui/graphic_raycaster.h        GraphicRaycaster: pointer events on or off under it
//   ui/graphic.h                  Graphic: the base of what a node draws (colour, raycast target)
//   ui/image.h                    Image: sprites, 9-slice, fill, gradient, plain rectangles
//   ui/raw_image.h                RawImage: any texture, render textures included
//   ui/sprite.h                   Sprite and code-made sprites: rounded rectangles, circles, icons
//   ui/font.h, ui/text.h          Font; Text: UTF-8, size, colour, alignment, wrap, outline, fit
//   ui/button.h                   Button: click listeners, interactable, tint and squash while held
//   ui/input_field.h              InputField: typed text, value-changed listeners
//   ui/scroll_rect.h              ScrollRect: carousel or list, inertia and elastic ends
//   ui/horizontal_layout_group.h  HorizontalLayoutGroup (and UIPadding): children left to right
//   ui/content_size_fitter.h      ContentSizeFitter: a node sized to its preferred size
//   ui/layout_rebuilder.h         LayoutRebuilder: fitters and layout groups applied at once
//   ui/blur.h                     BlurEffect: frosted backdrop under a panel
//   ui/world_label.h              WorldLabel: text pinned to a 3D point, facing the camera
//   ui/system.h                   UISystem: layout, pointer routing and the draw list, per frame
// clang-format on
// Coordinates: canvas units (reference pixels) inside the tree, screen pixels (origin bottom left)
// at its edges. Draw order is the hierarchy's: later children on top; canvases by SortOrder.
// Owned by the scene (nodes and components) and the application (the UISystem); main thread only.
#pragma once

#include "platform/ui/blur.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_registry.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/content_size_fitter.h"
#include "platform/ui/font.h"
#include "platform/ui/graphic.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/ui/horizontal_layout_group.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layout_rebuilder.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/sprite.h"
#include "platform/ui/system.h"
#include "platform/ui/text.h"
#include "platform/ui/world_label.h"
