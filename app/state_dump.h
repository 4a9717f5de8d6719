// The game's state as JSON, for --dump-state and the web page's tests: the live profile, which
// screens are open, the ball, the last shot and the popups shown. Read at any time between frames.
#pragma once

#include "app/game_world.h"
#include "platform/json.h"
#include "platform/render.h"

/// `renderer` may be null (no draw calls then).
Json DumpGameState(GameWorld& world, const Renderer* renderer);
