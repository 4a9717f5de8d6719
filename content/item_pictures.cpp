#include "content/item_pictures.h"

#include <memory>

#include "content/catalogue_loader.h"
#include "platform/texture.h"

namespace item_pictures {

namespace {
template <class Item>
void Assign(const std::vector<std::shared_ptr<Item>>& items, int width, int height) {
  for (const auto& item : items)
    if (!item->Texture) item->Texture = std::make_shared<RenderTexture>(width, height);
}
}  // namespace

void AssignPictures(CatalogueLists& catalogue) {
  Assign(catalogue.Bodies, ItemPixels, ItemPixels);
  Assign(catalogue.Clothes, ItemPixels, ItemPixels);
  Assign(catalogue.Footballs, ItemPixels, ItemPixels);
  Assign(catalogue.Countries, 250, 150);
  Assign(catalogue.PlayercardBackgrounds, 300, 425);
}

}  // namespace item_pictures
