// The pictures of the catalogue's items on their buttons and in the buy popup: each face, kit,
// football, flag and card background gets its own texture, made once while the scene loads and
// shared by every button that shows the item.
#pragma once

struct CatalogueLists;

namespace item_pictures {

/// Picture size of faces, kits and footballs (pixels, square).
inline constexpr int ItemPixels = 256;

/// Gives every item of `catalogue` that has no picture yet a texture of its size.
void AssignPictures(CatalogueLists& catalogue);

}  // namespace item_pictures
