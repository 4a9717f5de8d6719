// The stylised low-poly footballer: limb pivots for the animation controller to pose, and one child
// per body look (layer "Body") and per kit (layer "Clothing") that the game switches on and off.
// Content code builds it once while assembling the scene (the player, the coaches); it lives for
// the whole run. Units: metres, standing on y = 0 and facing +z (his right is +x).
//
// Tree (pivots first, then the variants in the order given):
//   <Name>                  root; a MeshRenderer with no mesh casts the blob shadow at the feet
//     Torso                 pivot at the hips (y 0.95 at the standard height)
//       Head                pivot at the neck
//       LeftArm, RightArm   pivots at the shoulders
//     LeftLeg, RightLeg     pivots at the hip joints
//     <body variant>        layer "Body": parts "HeadMesh", "LeftArmMesh", "RightArmMesh",
//                           "LeftLegMesh", "RightLegMesh"
//     <clothing variant>    layer "Clothing": parts "TorsoMesh", "LeftArmMesh", "RightArmMesh",
//                           "LeftLegMesh", "RightLegMesh"
//
// Why this shape: the game finds variants as direct children by name and layer, so a variant's
// parts cannot live under the pivots. Each part is a child of its variant, built in the rest pose,
// and its MeshRenderer is bound to its pivot (MeshRenderer::Bone): it is drawn wherever the pivot
// is posed. So the animation moves only the pivots, and any variant switched on follows the pose.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/scene.h"

/// One look: a face/body (Primary skin, Secondary hair, Tertiary eyes; Pattern the hair: "short",
/// "buzz", "curly", "long", "mohawk", "bald") or a kit (Primary shirt, Secondary its second colour
/// and trim, Tertiary shorts and socks; Pattern: "plain", "stripes", "hoops", "halves", "sash").
/// Plain data; an unknown pattern falls back to "short" / "plain" with a warning.
struct FootballerVariant {
  std::string Name;
  Color Primary = Color::White();
  Color Secondary = Color::White();
  Color Tertiary = Color::White();
  std::string Pattern;
};

/// What every variant shares.
struct FootballerLook {
  std::string Name = "Footballer";
  float Height = 1.8f;  // metres; every part scales with it
  Color BootColor = Color::FromHex(0x1E1E24);
  Color BootTrimColor = Color::White();
  Color LipColor = Color::FromHex(0xB5654F);
  bool BlobShadow = true;
  float BlobRadius = 0.42f;  // metres at the standard height
};

class Mesh;

/// Part meshes for reuse across footballers: a part is made once for each set of what shapes and
/// paints it (the part, the side, the height, the variant's colours and pattern, the boots and
/// lips), whatever its variant is called, and every footballer built with the same FootballerParts
/// draws that one mesh. The meshes are never changed after building. Hold one while assembling a
/// scene; the meshes live on in their renderers.
class FootballerParts {
 public:
  struct Key {
    std::string Part;     // "Head", "LeftArm", "Shirt", ...
    std::string Pattern;  // the hair or kit pattern the part is made with
    std::vector<float> Numbers;
    bool operator<(const Key& o) const {
      return std::tie(Part, Pattern, Numbers) < std::tie(o.Part, o.Pattern, o.Numbers);
    }
  };
  /// The mesh made for `key`, made now by `make` the first time.
  template <class Make>
  std::shared_ptr<Mesh> Get(const Key& key, Make&& make) {
    std::shared_ptr<Mesh>& mesh = meshes[key];
    if (!mesh) mesh = make();
    return mesh;
  }
  /// Distinct part meshes made so far.
  std::size_t Count() const { return meshes.size(); }

 private:
  std::map<Key, std::shared_ptr<Mesh>> meshes;
};

/// Builds the footballer at the scene's root (move it with its transform). Every variant starts
/// active; the game hides all but the selected ones. Defines the layers "Body" and "Clothing".
/// With `shared`, parts already made for another footballer are reused.
GameObject& BuildFootballer(Scene& scene, const FootballerLook& base,
                            const std::vector<FootballerVariant>& bodies,
                            const std::vector<FootballerVariant>& clothing,
                            FootballerParts* shared = nullptr);

/// A pivot of `footballer` by name ("Torso", "Head", "LeftArm", ...), at any depth; nullptr if
/// none.
Transform* FindFootballerPivot(GameObject& footballer, std::string_view name);
