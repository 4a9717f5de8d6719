#include "content/shirt_print.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "content/footballer.h"
#include "customisation/shirt_lettering.h"
#include "platform/render.h"
#include "platform/scene.h"

ShirtLettering* BuildShirtPrint(Scene& scene, GameObject& footballer, const ShirtPrintDef& def) {
  Transform* torso = FindFootballerPivot(footballer, "Torso");
  if (!torso) return nullptr;
  auto picture = std::make_shared<Texture>(def.PixelsWide, def.PixelsHigh, Color::Clear());
  auto material = std::make_shared<Material>();
  material->Name = std::string(def.Name) + " lettering";
  material->MainTexture = picture;
  material->Transparent = true;

  // A strip of columns following the shirt's elliptic back, a few millimetres off the cloth. Seen
  // from behind, the footballer's right (+x) is on the viewer's right, so u runs along +x; the
  // front of each triangle faces -z, out of his back.
  auto mesh = std::make_shared<Mesh>();
  constexpr int Columns = 10;
  const auto at = [&](float u, float v) {
    const float x = (u - 0.5f) * def.Size.x;
    const float across = std::clamp(x / def.HalfWidth, -1.0f, 1.0f);
    const float z = -def.HalfDepth * std::sqrt(1 - across * across) - 0.006f;
    return Vector3{x, def.Height + (v - 0.5f) * def.Size.y, z};
  };
  for (int i = 0; i < Columns; ++i) {
    const float u0 = static_cast<float>(i) / Columns, u1 = static_cast<float>(i + 1) / Columns;
    const Vector3 a = at(u0, 0), b = at(u1, 0), c = at(u1, 1), d = at(u0, 1);
    mesh->AddTriangle(a, c, b, Color::White(), {u0, 0}, {u1, 1}, {u1, 0});
    mesh->AddTriangle(a, d, c, Color::White(), {u0, 0}, {u0, 1}, {u1, 1});
  }
  mesh->Apply();

  GameObject& patch = scene.CreateObject(def.Name, &footballer.transform());
  patch.transform().SetPosition(torso->Position());
  patch.transform().SetRotation(torso->Rotation());
  MeshRenderer& renderer = patch.AddComponent<MeshRenderer>(mesh, material);
  renderer.AttachToBone(torso->gameObject());
  ShirtLettering& lettering = patch.AddComponent<ShirtLettering>();
  lettering.Picture = picture;
  lettering.LetterHeight = def.LetterHeight;
  return &lettering;
}
