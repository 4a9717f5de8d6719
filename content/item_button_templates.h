// The templates of the customisation carousels' item buttons: a card with the item's picture and
// name and, for bought items, the locked look (the picture blurred under a padlock, the cost with
// its currency icon). The carousel fill routines copy them (Scene::Instantiate) and call the
// button's Initialize; every copy is a fresh tree, destroyed at the next fill.
#pragma once

#include "platform/math.h"
#include "platform/scene.h"

namespace item_buttons {

/// Size of every item button (canvas units); the carousels lay them out in a row.
inline constexpr Vector2 ButtonSize{270, 350};
/// Size of a bought item's picture on its button (canvas units).
inline constexpr float PictureSize = 220;

SceneTemplate BodyButton();      // UnlockableBodyButton
SceneTemplate ClothingButton();  // UnlockableClothingButton
SceneTemplate FootballButton();  // UnlockableFootballButton
SceneTemplate CardBGButton();    // UnlockableCardBGButton: a taller picture in card proportions
SceneTemplate CountryButton();   // UnlockableCountryButton: flag and name, no cost
SceneTemplate CoachButton();     // UnlockableCoachButton: card, live picture and name, no cost

}  // namespace item_buttons
