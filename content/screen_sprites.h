// Code-made pictures of the game's screens: the icons the toolkit's set lacks (pause, power,
// bounce, kit, ball, player, home, a pointing hand), the settings switches' on and off pictures,
// and each coach's card background. Made once while the interface is built (scene assembly); shared
// read-only after.
#pragma once

#include <memory>

#include "platform/math.h"

struct Sprite;
class Texture;
class UIAtlas;

namespace screen_sprites {

enum class EGameIcon { PAUSE, POWER, BOUNCE, KIT, BALL, PLAYER, HOME, HAND, TROPHY };
inline constexpr int GameIconCount = 9;

/// A white-on-transparent icon in a square of `pixels` at two pixels a unit (128: a 64-unit
/// square), made at the atlas's sprite scale and packed into it (tint it with the image colour).
/// Null when the atlas is full.
std::shared_ptr<Sprite> Icon(UIAtlas& atlas, EGameIcon icon, int pixels = 128);

/// A switch in full colour: a green track with the knob on the right (on), or a grey track with
/// the knob on the left (off). `width` x `height` canvas units, drawn at the atlas's sprite scale.
std::shared_ptr<Sprite> Toggle(UIAtlas& atlas, bool on, float width = 150, float height = 84);

/// A coach card's background: a rounded card in the coach's colours, lighter at the top, with a
/// soft spotlight behind where the coach stands; transparent outside the corners. Painted the first
/// time it is shown.
std::shared_ptr<Texture> CoachBackground(Color primary, Color secondary, int width = 256,
                                         int height = 320);

}  // namespace screen_sprites
