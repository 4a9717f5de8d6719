// The road segment template: copies whose visuals the workshop made ahead, a piece a frame, look
// exactly like copies built at once, however far the workshop got before each copy was made.
#include "content/road_segment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/world_visuals.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "tests/test_support.h"

namespace {

/// Every vertex, colour and index of a copy's visuals, in the order its children hold them.
std::vector<float> Drawing(GameObject& segment) {
  std::vector<float> numbers;
  const Transform* visuals = segment.transform().Find("SegmentVisuals");
  if (!visuals) return numbers;
  for (const Transform* child : visuals->Children()) {
    const MeshRenderer* renderer = child->gameObject().GetComponent<MeshRenderer>();
    if (!renderer || !renderer->SharedMesh) continue;
    const Mesh& mesh = *renderer->SharedMesh;
    numbers.push_back(static_cast<float>(mesh.Positions.size()));
    for (const Vector3& p : mesh.Positions) numbers.insert(numbers.end(), {p.x, p.y, p.z});
    for (const Color& c : mesh.Colors) numbers.insert(numbers.end(), {c.r, c.g, c.b, c.a});
    for (std::uint32_t i : mesh.Indices) numbers.push_back(static_cast<float>(i));
  }
  return numbers;
}

TEST(RoadSegmentTest, CopiesMadeAheadLookLikeCopiesMadeAtOnce) {
  const ShotTuning tuning = LoadShotTuning(ContentDirectory() / "tuning.json");
  ASSERT_FALSE(tuning.Road.Dunes.empty());
  auto materials = std::make_shared<WorldMaterials>(MakeWorldMaterials());
  Scene ahead, atOnce;
  SegmentWorkshop& workshop = ahead.CreateObject("WorldHolder").AddComponent<SegmentWorkshop>();
  const SceneTemplate madeAhead = MakeRoadSegmentTemplate(tuning, materials, &workshop);
  const SceneTemplate madeAtOnce = MakeRoadSegmentTemplate(tuning, materials);
  // The workshop gets nowhere, part of the way, then all the way before the next copy.
  for (int frames : {0, 0, 4, 400, 1}) {
    for (int i = 0; i < frames; ++i) ahead.RunFrame(1.0f / 60);
    const std::vector<float> want = Drawing(madeAtOnce(atOnce));
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(Drawing(madeAhead(ahead)), want) << "after " << frames << " frames";
  }
}

}  // namespace
