#include "content/footballer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "content/meshes.h"
#include "platform/log.h"
#include "platform/render.h"

namespace {

/// Standard proportions at 1.8 m, in metres (every value is multiplied by Height / 1.8).
namespace rig {
constexpr float HipY = 0.92f;       // hip pivot height above the soles
constexpr float HipJointX = 0.10f;  // leg pivots either side of the middle
constexpr float NeckY = 0.54f;      // head pivot above the hips
constexpr float ShoulderX = 0.265f;
constexpr float ShoulderY = 0.47f;    // shoulder pivots above the hips
constexpr float HeadCentreY = 0.19f;  // head sphere centre above the neck pivot
constexpr float HeadRadius = 0.15f;
constexpr float ArmLength = 0.52f;
constexpr float ArmSpread = 7.0f;  // degrees the arms hang away from the body
}  // namespace rig

/// One ring of a lofted solid: height and half-widths across x and z.
struct Ring {
  float Y, RadiusX, RadiusZ;
};
using ColorAt = std::function<Color(Vector3 centroid)>;

/// A faceted solid through elliptical rings (bottom to top), closed at both ends; each face is
/// coloured by `colorAt` at its centre, which is how kit patterns are painted.
std::shared_ptr<Mesh> Loft(const std::vector<Ring>& rings, int segments, const ColorAt& colorAt) {
  auto result = std::make_shared<Mesh>();
  Mesh& mesh = *result;
  const auto at = [&](const Ring& r, int s) {
    const float a = 2 * math::Pi * s / segments;
    return Vector3{r.RadiusX * std::sin(a), r.Y, r.RadiusZ * std::cos(a)};
  };
  const auto tri = [&](Vector3 a, Vector3 b, Vector3 c) {
    mesh.AddTriangle(a, b, c, colorAt((a + b + c) / 3));
  };
  for (std::size_t k = 0; k + 1 < rings.size(); ++k)
    for (int s = 0; s < segments; ++s) {
      const Vector3 a = at(rings[k], s), b = at(rings[k], s + 1), c = at(rings[k + 1], s + 1),
                    d = at(rings[k + 1], s);
      tri(a, b, c);
      tri(a, c, d);
    }
  const Vector3 bottom{0, rings.front().Y, 0}, top{0, rings.back().Y, 0};
  for (int s = 0; s < segments; ++s) {
    tri(bottom, at(rings.front(), s + 1), at(rings.front(), s));
    tri(top, at(rings.back(), s), at(rings.back(), s + 1));
  }
  return result;
}

Matrix4 Place(Vector3 position, Quaternion rotation = Quaternion::Identity(),
              Vector3 scale = Vector3::One()) {
  return Matrix4::TRS(position, rotation, scale);
}

/// Builds one part in its pivot's space at standard size, then scales it to the footballer's
/// height.
class PartBuilder {
 public:
  explicit PartBuilder(float scale) : scale(scale) {}
  void Add(const Mesh& mesh, const Matrix4& at = Matrix4::Identity()) { mesh_->Append(mesh, at); }
  void Add(const std::shared_ptr<Mesh>& mesh, const Matrix4& at = Matrix4::Identity()) {
    Add(*mesh, at);
  }
  std::shared_ptr<Mesh> Finish() {
    mesh_->TransformBy(Matrix4::TRS({}, Quaternion::Identity(), {scale, scale, scale}));
    mesh_->Apply();
    return mesh_;
  }

 private:
  float scale;
  std::shared_ptr<Mesh> mesh_ = std::make_shared<Mesh>();
};

/// The arm's hang in its pivot space: down and a little away from the body (side = +1 for the
/// right arm at +x, -1 for the left).
Quaternion ArmHang(float side) {
  return Quaternion::AngleAxis(side * rig::ArmSpread, Vector3::Forward());
}

// --- Body variant parts --------------------------------------------------------------------------

std::shared_ptr<Mesh> BuildHead(const FootballerVariant& v, const FootballerLook& look,
                                const std::string& hair, float scale) {
  PartBuilder part(scale);
  const Color skin = v.Primary, hairColor = v.Secondary, eyes = v.Tertiary;
  const Vector3 c{0, rig::HeadCentreY, 0};
  const float R = rig::HeadRadius;
  part.Add(meshes::MakeCylinder(0.062f, 0.058f, 0.14f, 8, skin), Place({0, -0.05f, 0}));
  part.Add(meshes::MakeSphere(R, 2, skin), Place(c, Quaternion::Identity(), {0.96f, 1.04f, 0.98f}));
  // Ears, nose, mouth.
  for (float side : {-1.0f, 1.0f})
    part.Add(
        meshes::MakeSphere(0.035f, 1, skin),
        Place(c + Vector3{side * R * 0.96f, -0.01f, -0.01f}, Quaternion::Identity(), {0.6f, 1, 1}));
  part.Add(meshes::MakeBox({0.035f, 0.05f, 0.05f}, skin * Color(0.95f, 0.9f, 0.88f, 1)),
           Place(c + Vector3{0, -0.02f, R * 0.97f}, Quaternion::AngleAxis(-12, Vector3::Right())));
  part.Add(meshes::MakeBox({0.06f, 0.014f, 0.02f}, look.LipColor),
           Place(c + Vector3{0, -0.075f, R * 0.9f}));
  // Eyes: a white, an iris in the eye colour, a brow in the hair colour.
  for (float side : {-1.0f, 1.0f}) {
    const Vector3 eye = c + Vector3{side * 0.056f, 0.022f, R * 0.9f};
    part.Add(meshes::MakeSphere(0.026f, 1, Color::White()),
             Place(eye, Quaternion::Identity(), {1.1f, 1, 0.55f}));
    part.Add(meshes::MakeSphere(0.016f, 1, eyes),
             Place(eye + Vector3{0, -0.002f, 0.012f}, Quaternion::Identity(), {1, 1, 0.6f}));
    part.Add(meshes::MakeBox({0.055f, 0.014f, 0.02f}, hairColor),
             Place(eye + Vector3{0, 0.042f, 0.006f},
                   Quaternion::AngleAxis(side * -8, Vector3::Forward())));
  }
  // Hair.
  const auto cap = [&](float radius, float fromLatitude, float tilt) {
    part.Add(meshes::MakeDome(radius, fromLatitude, 12, 4, hairColor),
             Place(c + Vector3{0, 0.008f, -0.012f}, Quaternion::AngleAxis(tilt, Vector3::Right())));
  };
  if (hair == "short") {
    cap(R * 1.08f, -8, -24);
  } else if (hair == "buzz") {
    cap(R * 1.03f, 2, -18);
  } else if (hair == "curly") {
    cap(R * 1.06f, -6, -22);
    for (int k = 0; k < 11; ++k) {
      const float a = 2 * math::Pi * k / 11;
      const float ring = k % 2 == 0 ? 0.55f : 0.8f;
      const Vector3 dir =
          Vector3{std::sin(a) * ring, 0.75f, std::cos(a) * ring - 0.15f}.Normalized();
      part.Add(meshes::MakeSphere(0.055f, 1, hairColor), Place(c + dir * (R * 1.02f)));
    }
  } else if (hair == "long") {
    cap(R * 1.09f, -12, -26);
    part.Add(meshes::MakeBox({0.29f, 0.26f, 0.09f}, hairColor),
             Place(c + Vector3{0, -0.08f, -0.1f}));
    for (float side : {-1.0f, 1.0f})
      part.Add(meshes::MakeBox({0.05f, 0.2f, 0.14f}, hairColor),
               Place(c + Vector3{side * 0.14f, -0.06f, -0.03f}));
  } else if (hair == "mohawk") {
    for (int k = 0; k < 5; ++k) {
      const float a = -50.0f + 25.0f * k;  // degrees from straight up, back (-z) to front (+z)
      const Vector3 dir{0, std::cos(a * math::Deg2Rad), std::sin(a * math::Deg2Rad)};
      part.Add(meshes::MakeBox({0.045f, 0.09f, 0.07f}, hairColor),
               Place(c + dir * (R * 1.02f), Quaternion::AngleAxis(a, Vector3::Right())));
    }
  }  // "bald": nothing
  return part.Finish();
}

std::shared_ptr<Mesh> BuildBareArm(const FootballerVariant& v, float side, float scale) {
  PartBuilder part(scale);
  const Quaternion hang = ArmHang(side);
  part.Add(meshes::MakeCapsule(0.05f, rig::ArmLength, 8, v.Primary),
           Place(hang * Vector3{0, -rig::ArmLength * 0.5f, 0}, hang));
  part.Add(meshes::MakeSphere(0.06f, 1, v.Primary),
           Place(hang * Vector3{0, -rig::ArmLength - 0.02f, 0}, hang, {0.9f, 1.1f, 0.8f}));
  return part.Finish();
}

std::shared_ptr<Mesh> BuildBareLeg(const FootballerVariant& v, float scale) {
  PartBuilder part(scale);
  part.Add(meshes::MakeCapsule(0.062f, 0.86f, 8, v.Primary), Place({0, -0.45f, 0}));
  return part.Finish();
}

// --- Clothing variant parts ----------------------------------------------------------------------

struct KitStyle {
  bool LongSleeves = false;   // tracksuit, coat
  bool LongTrousers = false;  // tracksuit
  bool Coat = false;
};

KitStyle StyleOf(const std::string& pattern) {
  if (pattern == "tracksuit") return {true, true, false};
  if (pattern == "coat") return {true, true, true};
  return {};
}

/// The shirt's colour at a point of the torso (torso pivot space, +x is the footballer's right).
Color ShirtColor(const FootballerVariant& v, const std::string& pattern, Vector3 p) {
  if (p.y > 0.5f) return v.Secondary;  // collar
  if (pattern == "stripes") {
    const float angle = std::atan2(p.x, p.z) + math::Pi;
    return static_cast<int>(angle / (2 * math::Pi / 10)) % 2 == 0 ? v.Primary : v.Secondary;
  }
  if (pattern == "hoops")
    return static_cast<int>(std::floor((p.y - 0.02f) / 0.08f)) % 2 == 0 ? v.Primary : v.Secondary;
  if (pattern == "halves") return p.x > 0 ? v.Primary : v.Secondary;
  // From the left shoulder (-x, high) down to the right hip.
  if (pattern == "sash")
    return std::fabs(p.y - (0.27f - 0.85f * p.x)) < 0.06f ? v.Secondary : v.Primary;
  return v.Primary;
}

std::shared_ptr<Mesh> BuildShirt(const FootballerVariant& v, const std::string& pattern,
                                 float scale) {
  PartBuilder part(scale);
  const KitStyle style = StyleOf(pattern);
  const Color shorts = style.LongTrousers ? v.Primary : v.Tertiary;
  // Shorts round the hips.
  part.Add(Loft({{-0.12f, 0.17f, 0.12f}, {0.02f, 0.195f, 0.13f}, {0.1f, 0.19f, 0.125f}}, 12,
                [&](Vector3) { return shorts; }));
  // The shirt: waist, chest, shoulders, then in to the neck; rings every few cm so hoops can show.
  // Rings 8 cm apart from the waist, so a hoop band is whole faces.
  std::vector<Ring> rings = {{0.02f, 0.195f, 0.125f}, {0.1f, 0.2f, 0.13f},
                             {0.18f, 0.212f, 0.134f}, {0.26f, 0.23f, 0.14f},
                             {0.34f, 0.243f, 0.145f}, {0.42f, 0.242f, 0.142f},
                             {0.5f, 0.21f, 0.128f},   {0.54f, 0.1f, 0.08f}};
  if (style.Coat) rings.insert(rings.begin(), {{-0.5f, 0.24f, 0.17f}, {-0.2f, 0.215f, 0.15f}});
  part.Add(Loft(rings, 16, [&](Vector3 p) { return ShirtColor(v, pattern, p); }));
  return part.Finish();
}

std::shared_ptr<Mesh> BuildSleeve(const FootballerVariant& v, const std::string& pattern,
                                  float side, float scale) {
  PartBuilder part(scale);
  const KitStyle style = StyleOf(pattern);
  const Quaternion hang = ArmHang(side);
  Color sleeve = v.Primary;
  if (pattern == "halves") sleeve = side > 0 ? v.Primary : v.Secondary;
  part.Add(meshes::MakeDome(0.07f, -20, 10, 3, sleeve), Place({-side * 0.01f, -0.035f, 0}));
  const float length = style.LongSleeves ? rig::ArmLength - 0.02f : 0.2f;
  part.Add(meshes::MakeCylinder(0.066f, 0.074f, length, 10, sleeve),
           Place(hang * Vector3{0, -length, 0}, hang));
  const float cuff = 0.035f;
  part.Add(meshes::MakeCylinder(0.07f, 0.07f, cuff, 10, v.Secondary),
           Place(hang * Vector3{0, -length - cuff * 0.5f, 0}, hang));
  return part.Finish();
}

std::shared_ptr<Mesh> BuildClothedLeg(const FootballerVariant& v, const FootballerLook& look,
                                      const std::string& pattern, float scale) {
  PartBuilder part(scale);
  const KitStyle style = StyleOf(pattern);
  if (style.LongTrousers) {
    part.Add(meshes::MakeCylinder(0.082f, 0.108f, 0.9f, 10, v.Primary), Place({0, -0.86f, 0}));
    part.Add(meshes::MakeBox({0.02f, 0.82f, 0.02f}, v.Secondary),
             Place({0.096f, -0.42f, 0}, Quaternion::AngleAxis(1.6f, Vector3::Forward())));
  } else {
    part.Add(meshes::MakeCylinder(0.1f, 0.112f, 0.42f, 10, v.Tertiary), Place({0, -0.36f, 0}));
    part.Add(meshes::MakeCylinder(0.07f, 0.074f, 0.3f, 10, v.Tertiary), Place({0, -0.84f, 0}));
    part.Add(meshes::MakeCylinder(0.076f, 0.076f, 0.045f, 10, v.Secondary), Place({0, -0.56f, 0}));
  }
  // The boot: a sole, the upper and a stripe on each side.
  part.Add(meshes::MakeBox({0.105f, 0.075f, 0.25f}, look.BootColor), Place({0, -0.88f, 0.045f}));
  part.Add(meshes::MakeBox({0.112f, 0.02f, 0.26f}, look.BootTrimColor), Place({0, -0.91f, 0.045f}));
  part.Add(meshes::MakeBox({0.114f, 0.016f, 0.12f}, look.BootTrimColor),
           Place({0, -0.865f, 0.06f}, Quaternion::AngleAxis(-18, Vector3::Right())));
  return part.Finish();
}

const char* const knownHair[] = {"short", "buzz", "curly", "long", "mohawk", "bald"};
const char* const knownKits[] = {"plain", "stripes",   "hoops", "halves",
                                 "sash",  "tracksuit", "coat"};

template <std::size_t N>
std::string Checked(const std::string& pattern, const char* const (&known)[N], const char* fallback,
                    const char* what) {
  for (const char* k : known)
    if (pattern == k) return pattern;
  if (!pattern.empty())
    Debug::LogWarning(std::string(what) + " pattern \"" + pattern + "\" is unknown; using \"" +
                      fallback + "\"");
  return fallback;
}

/// What a part of `v` is made from, beyond the part's name and pattern: every colour and size that
/// reaches a part builder, so two parts with equal keys come out the same.
FootballerParts::Key KeyOf(const char* part, const std::string& pattern, float side,
                           const FootballerVariant& v, const FootballerLook& look, float scale) {
  FootballerParts::Key key{part, pattern, {scale, side}};
  for (const Color& c :
       {v.Primary, v.Secondary, v.Tertiary, look.BootColor, look.BootTrimColor, look.LipColor})
    key.Numbers.insert(key.Numbers.end(), {c.r, c.g, c.b, c.a});
  return key;
}

}  // namespace

GameObject& BuildFootballer(Scene& scene, const FootballerLook& base,
                            const std::vector<FootballerVariant>& bodies,
                            const std::vector<FootballerVariant>& clothing,
                            FootballerParts* shared) {
  FootballerParts own;
  FootballerParts& parts = shared ? *shared : own;
  const float s = base.Height > 0 ? base.Height / 1.8f : 1.0f;
  GameObject& root = scene.CreateObject(base.Name);
  if (base.BlobShadow) {
    auto& shadow = root.AddComponent<MeshRenderer>();
    shadow.CastBlobShadow = true;
    shadow.BlobRadius = base.BlobRadius * s;
  }
  const auto pivot = [&](const char* name, Transform* parent, Vector3 local) -> GameObject& {
    GameObject& p = scene.CreateObject(name, parent ? parent : &root.transform());
    p.transform().SetLocalPosition(local * s);
    return p;
  };
  GameObject& torso = pivot("Torso", nullptr, {0, rig::HipY, 0});
  GameObject& head = pivot("Head", &torso.transform(), {0, rig::NeckY, 0});
  // Facing +z, his right is +x (Transform::Right), his left -x.
  GameObject& leftArm = pivot("LeftArm", &torso.transform(), {-rig::ShoulderX, rig::ShoulderY, 0});
  GameObject& rightArm = pivot("RightArm", &torso.transform(), {rig::ShoulderX, rig::ShoulderY, 0});
  GameObject& leftLeg = pivot("LeftLeg", nullptr, {-rig::HipJointX, rig::HipY, 0});
  GameObject& rightLeg = pivot("RightLeg", nullptr, {rig::HipJointX, rig::HipY, 0});

  auto material = std::make_shared<Material>();
  material->Name = base.Name + " skin and kit";

  const auto addPart = [&](GameObject& variant, GameObject& bone, std::shared_ptr<Mesh> mesh) {
    GameObject& part = scene.CreateObject(bone.Name() + "Mesh", &variant.transform());
    part.SetLayer(variant.Layer());
    // Rest pose: where the pivot is, so the bind offset is the identity until the pivot moves.
    part.transform().SetPosition(bone.transform().Position());
    part.transform().SetRotation(bone.transform().Rotation());
    auto& renderer = part.AddComponent<MeshRenderer>(std::move(mesh), material);
    renderer.AttachToBone(bone);
  };

  const int bodyLayer = scene.DefineLayer("Body");
  for (const FootballerVariant& v : bodies) {
    GameObject& variant = scene.CreateObject(v.Name, &root.transform());
    variant.SetLayer(bodyLayer);
    const std::string hair = Checked(v.Pattern, knownHair, "short", "Hair");
    const auto key = [&](const char* part, float side) {
      return KeyOf(part, hair, side, v, base, s);
    };
    addPart(variant, head, parts.Get(key("Head", 0), [&] { return BuildHead(v, base, hair, s); }));
    addPart(variant, leftArm,
            parts.Get(key("BareArm", -1), [&] { return BuildBareArm(v, -1, s); }));
    addPart(variant, rightArm, parts.Get(key("BareArm", 1), [&] { return BuildBareArm(v, 1, s); }));
    const auto bareLeg = parts.Get(key("BareLeg", 0), [&] { return BuildBareLeg(v, s); });
    addPart(variant, leftLeg, bareLeg);
    addPart(variant, rightLeg, bareLeg);
  }
  const int clothingLayer = scene.DefineLayer("Clothing");
  for (const FootballerVariant& v : clothing) {
    GameObject& variant = scene.CreateObject(v.Name, &root.transform());
    variant.SetLayer(clothingLayer);
    const std::string pattern = Checked(v.Pattern, knownKits, "plain", "Kit");
    const auto key = [&](const char* part, float side) {
      return KeyOf(part, pattern, side, v, base, s);
    };
    addPart(variant, torso, parts.Get(key("Shirt", 0), [&] { return BuildShirt(v, pattern, s); }));
    addPart(variant, leftArm,
            parts.Get(key("Sleeve", -1), [&] { return BuildSleeve(v, pattern, -1, s); }));
    addPart(variant, rightArm,
            parts.Get(key("Sleeve", 1), [&] { return BuildSleeve(v, pattern, 1, s); }));
    const auto clothedLeg =
        parts.Get(key("ClothedLeg", 0), [&] { return BuildClothedLeg(v, base, pattern, s); });
    addPart(variant, leftLeg, clothedLeg);
    addPart(variant, rightLeg, clothedLeg);
  }
  return root;
}

Transform* FindFootballerPivot(GameObject& footballer, std::string_view name) {
  // Pivots are on the default layer; variants and their parts are on "Body" / "Clothing".
  std::vector<Transform*> stack{&footballer.transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    if (t != &footballer.transform() && t->gameObject().Name() == name) return t;
    for (auto it = t->Children().rbegin(); it != t->Children().rend(); ++it)
      if ((*it)->gameObject().Layer() == 0) stack.push_back(*it);
  }
  return nullptr;
}
