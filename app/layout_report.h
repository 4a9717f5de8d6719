// Where the interface's buttons and labels are on the screen, as a player sees them: each visible
// button (or invisible tap area), each text field, each label that shows text and each scroll view
// that clips its content, with its screen rectangle (pixels, from the top left, as touches are
// given) cut to the scroll view that clips it, the screen panel it belongs to and, for a label, how
// far its text runs past its own box. What a backdrop over the whole screen hides is left out. Part
// of the state dump, so tests check that named controls lie on the screen and do not overlap at
// every screen size.
#pragma once

#include "platform/json.h"

class Scene;

/// {"screen": [w, h], "nodes": [{"name", "kind" (button | area | field | label | view), "panel",
/// "alpha" (its canvas groups' fade), "rect": [x, y, w, h], "owner" (the button it lies on),
/// "clipped" (cut by its scroll view), "hidden" (scrolled out of it), "offscreen" (wholly off the
/// screen: parked), "interactable" (buttons), "text", "overflow" (labels, canvas units)}, ...]} of
/// every canvas that is up, in drawing order.
Json ReportLayout(Scene& scene);
