// The GLES renderer on a real display: a small scene drawn in a GLFW window and judged by regions
// and colours (sky above, ground below, the ball where the camera says it is), render textures,
// UI clipping, glyph masks, backdrop blur and reading pixels back. Runs only with
// LONGSHOT_DISPLAY_TESTS=1, under xvfb-run -a -s "-screen 0 1080x1920x24".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/meshes.h"
#include "content/world_visuals.h"
#include "platform/camera.h"
#include "platform/capture.h"
#include "platform/gl/gl_renderer.h"
#include "platform/glfw/glfw_window.h"
#include "platform/headless/null_renderer.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "tests/support/needs.h"
#include "tests/support/screenshot_support.h"

namespace {

// A portrait screen of 9 to 16. Both are integers, so fractions of them round down: kHeight * 62 /
// 100 is 297.
constexpr int kWidth = 270, kHeight = 480;

/// Channels as read from the renderer (0..255), kept as floats so means keep their fractions.
struct FloatRgb {
  float r = 0, g = 0, b = 0;
};

class GlScreenshotTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(OpenCrispWindow(window, renderer, kWidth, kHeight));
    scene.AddStage(EFrameStage::INPUT, window);
    scene.AddStage(EFrameStage::RENDER, renderer);
    renderer.SetUIDrawList(&ui);

    GameObject& eye = scene.CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    eye.transform().SetPosition({0, 1.5f, -6});
    eye.transform().SetRotation(Quaternion::Euler(6, 0, 0));
    camera = &eye.AddComponent<Camera>();
    camera->Aspect = static_cast<float>(kWidth) / kHeight;
  }

  // GoogleTest runs this after a skipped SetUp as well, when the renderer was never added.
  void TearDown() override { scene.RemoveStage(renderer); }

  /// Builds the test scene: green ground, a red ball in front of the camera.
  void AddGroundAndBall() {
    auto ground = std::make_shared<Material>();
    ground->BaseColor = Color(0.25f, 0.75f, 0.2f);
    GameObject& field = scene.CreateObject("Ground");
    field.AddComponent<MeshRenderer>(meshes::MakeBox({80, 0.2f, 400}, Color::White()), ground);
    // The box is 0.2 high and centred on its object, so its top lies at y = 0. In z it runs from
    // -10 to 390, which starts behind the camera at -6 and leaves no gap at the bottom of the
    // screen.
    field.transform().SetPosition({0, -0.1f, 190});
    auto red = std::make_shared<Material>();
    red->BaseColor = Color(0.95f, 0.1f, 0.1f);
    // Unlit, so the red read back does not depend on the light.
    red->Lit = false;
    ball = &scene.CreateObject("Ball");
    // This local hides the fixture's member of the same name for the rest of the function.
    auto& renderer =
        ball->AddComponent<MeshRenderer>(meshes::MakeSphere(0.8f, 3, Color::White()), red);
    renderer.CastBlobShadow = true;
    // Wider than the ball's 0.8, so a rim of shadow shows on the ground around it.
    renderer.BlobRadius = 1.2f;
    ball->transform().SetPosition({0, 0.8f, 0});
  }

  /// Draws one frame and reads the whole screen (before the swap, as a capture would).
  void Draw() {
    // The pixels are read before the swap because the back buffer's content is undefined
    // afterwards. A failed read ends only this helper, not the test that called it.
    scene.RunFrame(1.0f / 60);
    ASSERT_TRUE(renderer.ReadPixels(0, 0, kWidth, kHeight, pixels));
    window.SwapBuffers();
  }

  // One pixel of the last read, counted from the bottom left. Rows are packed without padding at
  // three bytes a pixel, so (30, 100) starts at (100 * 270 + 30) * 3 = 81090. Nothing checks the
  // range: the caller must stay on the screen and have drawn before.
  FloatRgb At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 3;
    return {static_cast<float>(pixels[i]), static_cast<float>(pixels[i + 1]),
            static_cast<float>(pixels[i + 2])};
  }

  /// Mean colour of the rectangle [x0, x1) x [y0, y1), pixels from the bottom left.
  FloatRgb Mean(int x0, int y0, int x1, int y1) const {
    // The rectangle must hold at least one pixel, since the sums are divided by the count.
    FloatRgb sum;
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++n) {
        const FloatRgb c = At(x, y);
        sum.r += c.r, sum.g += c.g, sum.b += c.b;
      }
    return {sum.r / n, sum.g / n, sum.b / n};
  }

  // Appends a rectangle in screen pixels from the bottom left, with the whole image spread over
  // it, as a command of its own. The clip rectangle is copied, but the image is kept as a plain
  // pointer and must outlive the frames that draw it.
  void AddQuad(UIRect r, Color tint, const Texture* image = nullptr, bool alphaOnly = false,
               const UIRect* clip = nullptr) {
    // Indices count from the start of the shared vertex list, so a second quad has base 4 and uses
    // 4, 5, 6 and 4, 6, 7.
    const auto base = static_cast<std::uint32_t>(ui.Vertices.size());
    ui.Vertices.push_back({{r.X, r.Y}, {0, 0}, tint});
    ui.Vertices.push_back({{r.X + r.Width, r.Y}, {1, 0}, tint});
    ui.Vertices.push_back({{r.X + r.Width, r.Y + r.Height}, {1, 1}, tint});
    ui.Vertices.push_back({{r.X, r.Y + r.Height}, {0, 1}, tint});
    UIDrawCommand c;
    c.Image = image;
    c.AlphaOnlyTexture = alphaOnly;
    // Has to be read before the indices are inserted below, or the command would start past its
    // own six.
    c.FirstIndex = static_cast<std::uint32_t>(ui.Indices.size());
    c.IndexCount = 6;
    if (clip) {
      c.Clipped = true;
      c.Clip = *clip;
    }
    ui.Indices.insert(ui.Indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    ui.Commands.push_back(c);
  }

  Input input;
  // Members are destroyed in reverse order, so the scene goes first, then the renderer, and the
  // window after it. Keep the renderer declared after the window, so that it is gone before the
  // window is.
  GlfwWindow window{input};
  GlRenderer renderer;
  Scene scene;
  UIDrawList ui;
  Camera* camera = nullptr;
  GameObject* ball = nullptr;
  std::vector<std::uint8_t> pixels;
};

TEST_F(GlScreenshotTest, SkyAboveGroundBelowAndTheBallWhereTheCameraPutsIt) {
  AddGroundAndBall();
  Draw();
  // The top tenth, rows 432 to 479.
  const FloatRgb sky = Mean(0, kHeight * 9 / 10, kWidth, kHeight);
  EXPECT_GT(sky.b, 170) << "the top of the screen is sky blue";
  EXPECT_GT(sky.b, sky.r + 40);
  // Rows 297 to 315 of the leftmost 45 columns, a strip beside the ball and not across it.
  const FloatRgb horizonSky = Mean(0, kHeight * 62 / 100, kWidth / 6, kHeight * 66 / 100);
  EXPECT_GT(horizonSky.r + horizonSky.g, sky.r + sky.g) << "the sky pales towards the horizon";
  const FloatRgb ground = Mean(0, 0, kWidth, kHeight / 5);
  EXPECT_GT(ground.g, ground.r + 40) << "the lower part of the screen is the green ground";
  EXPECT_GT(ground.g, ground.b + 40);

  // The projected point counts pixels from the bottom left as At does, so it only needs truncating
  // to whole pixels.
  const Vector3 centre = camera->WorldToScreenPoint(ball->transform().Position(), kWidth, kHeight);
  const FloatRgb ballColour = At(static_cast<int>(centre.x), static_cast<int>(centre.y));
  EXPECT_GT(ballColour.r, 200) << "the ball is drawn where WorldToScreenPoint says";
  EXPECT_LT(ballColour.g, 60);
  // 1.2 above the centre clears the ball's 0.8. Green below blue then marks the sky, as on the
  // ground green is the stronger.
  const Vector3 top = camera->WorldToScreenPoint(ball->transform().Position() + Vector3{0, 1.2f, 0},
                                                 kWidth, kHeight);
  EXPECT_LT(At(static_cast<int>(top.x), static_cast<int>(top.y)).g,
            At(static_cast<int>(top.x), static_cast<int>(top.y)).b)
      << "above the ball is sky, not ball";
  // On the ground in front of the ball, inside its blob shadow (the ball itself does not cover it).
  const Vector3 under = camera->WorldToScreenPoint({0, 0, -0.65f}, kWidth, kHeight);
  const FloatRgb shadow = At(static_cast<int>(under.x), static_cast<int>(under.y));
  // 60 pixels to the side on the same row, so both samples are ground seen at a like distance and
  // differ mainly by the shadow.
  const FloatRgb open = At(static_cast<int>(under.x) + 60, static_cast<int>(under.y));
  EXPECT_LT(shadow.g, open.g - 15) << "the ground under the ball is darkened by its blob shadow";

  // Runs the render stage on the same scene with the headless renderer, whose count of draw calls
  // is the reference.
  NullRenderer planner;
  planner.SetScreenSize(kWidth, kHeight);
  planner.RunStage(scene, 0);
  EXPECT_EQ(renderer.DrawCalls(), planner.DrawCalls())
      << "the GL renderer draws exactly what the plan counts";
  EXPECT_EQ(renderer.DrawCalls(), 1 + 2 + 1) << "sky, ground, ball, blob shadows";
}

TEST_F(GlScreenshotTest, EveryPixelOfTheSkyIsTheGradientOfItsViewDirection) {
  // The gradient: a quick rise off the horizon (flat below it), then a long deep blue.
  const auto expected = [&](int x, int y) {
    const Quaternion rotation = camera->transform().Rotation();
    const float tanY = std::tan(camera->FieldOfView * math::Deg2Rad * 0.5f);
    const float nx = (x + 0.5f) / kWidth * 2 - 1, ny = (y + 0.5f) / kHeight * 2 - 1;
    const Vector3 dir = rotation * Vector3::Forward() +
                        rotation * Vector3::Right() * (tanY * camera->Aspect * nx) +
                        rotation * Vector3::Up() * (tanY * ny);
    float t = std::clamp(dir.Normalized().y / 0.6f, 0.0f, 1.0f);
    t = 1 - (1 - t) * (1 - t);
    const Color c =
        Color::Lerp(renderer.Settings.SkyHorizonColor, renderer.Settings.SkyTopColor, t);
    return FloatRgb{c.r * 255, c.g * 255, c.b * 255};
  };
  // Level with the horizon across the middle, tilted down and turned, and looking up past it.
  for (const Vector3 angles : {Vector3{0, 0, 0}, Vector3{14, 30, 0}, Vector3{-40, 0, 0}}) {
    SCOPED_TRACE(angles.x);
    camera->transform().SetRotation(Quaternion::Euler(angles.x, angles.y, angles.z));
    Draw();
    float worst = 0;
    int worstX = 0, worstY = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const FloatRgb got = At(x, y), want = expected(x, y);
        const float off = std::max(
            {std::fabs(got.r - want.r), std::fabs(got.g - want.g), std::fabs(got.b - want.b)});
        if (off > worst) worst = off, worstX = x, worstY = y;
      }
    EXPECT_LE(worst, 3) << "at " << worstX << ", " << worstY;
  }
}

TEST_F(GlScreenshotTest, FogTurnsFarGroundToTheFogColour) {
  AddGroundAndBall();
  // Ground at z = 150 is 156 from the camera in z, far past the fog's end at 60. The fog colour
  // holds no green, while the ground is mostly green, so the green channel tells the two apart.
  renderer.Settings.FogStart = 5;
  renderer.Settings.FogEnd = 60;
  renderer.Settings.FogColor = Color(1, 0, 1);
  Draw();
  // Just below the horizon the ground is far away: well into the fog.
  const Vector3 far = camera->WorldToScreenPoint({0, 0, 150}, kWidth, kHeight);
  // Two rows below the projected point, to be on the ground for sure, and in the left eighth, away
  // from the ball in the middle.
  const FloatRgb fogged = At(kWidth / 8, static_cast<int>(far.y) - 2);
  EXPECT_GT(fogged.r, 200);
  EXPECT_GT(fogged.b, 200);
  EXPECT_LT(fogged.g, 60);
  const FloatRgb near = Mean(0, 0, kWidth, 10);
  EXPECT_GT(near.g, near.b) << "near ground keeps its own colour";
}

TEST_F(GlScreenshotTest, MeshChangesAreUploadedAgain) {
  AddGroundAndBall();
  auto& r = *ball->GetComponent<MeshRenderer>();
  // The material's colour multiplies the mesh's vertex colours, so white lets the vertex colours
  // through unchanged.
  r.SharedMaterial->BaseColor = Color::White();
  Draw();
  const Vector3 centre = camera->WorldToScreenPoint(ball->transform().Position(), kWidth, kHeight);
  EXPECT_GT(At(static_cast<int>(centre.x), static_cast<int>(centre.y)).g, 200)
      << "white vertex colours";
  r.SharedMesh->SetColor(Color(0, 0, 1));
  // The new colours are applied before the next frame, which has to show them in place of the copy
  // uploaded by the first Draw.
  r.SharedMesh->Apply();
  Draw();
  // Neither ball nor camera has moved, so the projected centre is still good.
  const FloatRgb now = At(static_cast<int>(centre.x), static_cast<int>(centre.y));
  EXPECT_LT(now.g, 40);
  EXPECT_GT(now.b, 200);
}

TEST_F(GlScreenshotTest, OnlyRenderOnlyMeshesLoseTheirDataOnceUploaded) {
  AddGroundAndBall();
  Mesh& ground = *scene.Find("Ground")->GetComponent<MeshRenderer>()->SharedMesh;
  Mesh& ballMesh = *ball->GetComponent<MeshRenderer>()->SharedMesh;
  // Set before the first Draw, because the data is released once that frame has uploaded it.
  ground.ReleaseDataAfterUpload = true;  // only drawn; the ball's mesh is left as it was made
  // Taken while the data is still there, to compare with what the mesh reports after its release.
  const int groundTriangles = ground.TriangleCount();
  const int ballVertices = ballMesh.VertexCount();
  ball->GetComponent<MeshRenderer>()->SharedMaterial->BaseColor = Color::White();
  Draw();
  EXPECT_TRUE(ground.DataReleased());
  EXPECT_TRUE(ground.Positions.empty());
  EXPECT_EQ(ground.TriangleCount(), groundTriangles);
  EXPECT_FALSE(ballMesh.DataReleased()) << "a mesh not marked keeps its data";
  EXPECT_EQ(ballMesh.Positions.size(), static_cast<std::size_t>(ballVertices));

  const FloatRgb field = Mean(0, 0, kWidth, 40);
  const Vector3 centre = camera->WorldToScreenPoint(ball->transform().Position(), kWidth, kHeight);
  // The ground's positions are already empty here, so this frame can only use what the GPU holds.
  Draw();
  const FloatRgb fieldAgain = Mean(0, 0, kWidth, 40);
  EXPECT_GT(fieldAgain.g, fieldAgain.b + 40) << "the ground is still drawn from its GPU copy";
  EXPECT_NEAR(fieldAgain.g, field.g, 1);

  // The kept mesh can still be edited and re-uploaded; a released one filled anew is drawn anew.
  ballMesh.SetColor(Color(0, 0, 1));
  ballMesh.Apply();
  ground.Positions.clear();
  // The object sits at y = -0.1, so 0.1 in its own space is the old surface at 0. Red vertices
  // times the material's green leave the green channel at 0.
  ground.AddQuad({-40, 0.1f, -200}, {-40, 0.1f, 200}, {40, 0.1f, 200}, {40, 0.1f, -200},
                 Color(1, 0, 0));  // the field's top in its own space, red: no green left
  ground.Apply();
  Draw();
  const FloatRgb ballNow = At(static_cast<int>(centre.x), static_cast<int>(centre.y));
  EXPECT_GT(ballNow.b, 200);
  EXPECT_LT(ballNow.g, 40);
  const FloatRgb fieldNow = Mean(0, 0, kWidth, 40);
  EXPECT_LT(fieldNow.g, field.g - 60) << "the refilled ground is uploaded again";
  EXPECT_TRUE(ground.DataReleased()) << "and released again, as it is still marked";
}

TEST_F(GlScreenshotTest, AContextLostAndGivenBackDrawsTheSameFrameFromEveryResourceAgain) {
  // A road segment (render-only meshes, a net texture with mipmaps), a texture in the interface,
  // and a picture a camera drew once into a render texture.
  const WorldMaterials materials = MakeWorldMaterials();
  SegmentVisualDef def;
  def.Length = 260;
  def.Goals.push_back({2, 30, {}});
  BuildSegmentVisuals(scene, def, materials);
  Texture checks(4, 4, Color(1, 0, 0));
  for (int i = 0; i < 4; ++i) checks.SetPixel(i, i, Color(0, 0, 1));
  checks.Filter = ETextureFilter::NEAREST;
  checks.Apply();
  AddQuad({10, 10, 80, 80}, Color::White(), &checks);
  Camera& card = scene.CreateObject("Card Camera").AddComponent<Camera>();
  card.TargetTexture = std::make_shared<RenderTexture>(32, 32);
  card.ClearToSky = false;
  card.ClearColor = Color(1, 1, 0);
  card.Depth = -1;
  AddQuad({180, 10, 80, 80}, Color::White(), card.TargetTexture.get());
  Draw();
  card.SetEnabled(false);  // the picture keeps what was drawn
  Draw();
  const std::vector<std::uint8_t> before = pixels;
  Mesh& ground = *scene.Find("Ground 0")->GetComponent<MeshRenderer>()->SharedMesh;
  ASSERT_TRUE(ground.DataReleased());

  renderer.LoseContext();
  scene.RunFrame(1.0f / 60);
  EXPECT_FALSE(renderer.ReadPixels(0, 0, kWidth, kHeight, pixels)) << "nothing drawn while lost";
  int restored = 0;
  renderer.GpuRestored.AddListener([&] {
    ++restored;
    card.SetEnabled(true);  // what was drawn once is drawn again, as the item pictures are
  });
  ASSERT_TRUE(renderer.RestoreContext());
  EXPECT_EQ(restored, 1);
  Draw();
  card.SetEnabled(false);
  Draw();
  std::size_t differing = 0;
  for (std::size_t i = 0; i < before.size(); ++i) differing += before[i] != pixels[i];
  EXPECT_EQ(differing, 0u) << "of " << before.size() << " channels";
  EXPECT_GT(Mean(180, 10, 260, 90).g, 240) << "the camera's yellow picture is back";
  EXPECT_TRUE(ground.DataReleased()) << "remade from its look, uploaded and released again";
  EXPECT_GT(ground.TriangleCount(), 0);
}

TEST_F(GlScreenshotTest, UnfoggedVariantsBuiltWhenFirstDrawnMatchTheirFoggedTwinsBeforeTheFog) {
  // With the fog starting past everything, a fogged program draws what its unfogged twin does; the
  // unfogged textured and lit ones are built only when a frame first draws them, and again after
  // a lost context.
  AddGroundAndBall();
  renderer.Settings.FogStart = 1000;
  renderer.Settings.FogEnd = 2000;
  auto checks = std::make_shared<Texture>(4, 4, Color(1, 0.5f, 0));
  for (int i = 0; i < 4; ++i) checks->SetPixel(i, (i + 1) % 4, Color(0, 0, 1));
  checks->Filter = ETextureFilter::NEAREST;
  checks->Apply();
  Material& ballLook = *ball->GetComponent<MeshRenderer>()->SharedMaterial;
  const Vector3 centre = camera->WorldToScreenPoint(ball->transform().Position(), kWidth, kHeight);
  for (const bool restored : {false, true}) {
    for (const auto& [textured, lit] : {std::pair{true, false}, {false, true}, {true, true}}) {
      SCOPED_TRACE(std::string(textured ? "textured " : "") + (lit ? "lit " : "") +
                   (restored ? "after a lost context" : "first drawn"));
      ballLook.MainTexture = textured ? checks : nullptr;
      ballLook.Lit = lit;
      renderer.Settings.FogEnabled = true;
      Draw();
      const std::vector<std::uint8_t> fogged = pixels;
      renderer.Settings.FogEnabled = false;
      Draw();
      int worst = 0;
      for (std::size_t i = 0; i < fogged.size(); ++i)
        worst = std::max(worst, std::abs(int{fogged[i]} - int{pixels[i]}));
      EXPECT_LE(worst, 1) << "the largest difference of a channel";
      const FloatRgb onBall = At(static_cast<int>(centre.x), static_cast<int>(centre.y));
      EXPECT_GT(onBall.r, onBall.b + 40) << "the ball is drawn (red, or the orange texels)";
    }
    renderer.LoseContext();
    scene.RunFrame(1.0f / 60);
    ASSERT_TRUE(renderer.RestoreContext());
  }
}

TEST_F(GlScreenshotTest, OneSidedFacesShowTheirFrontOnlyAlsoWhenMirrored) {
  // With a black background, a face that is not drawn reads as black.
  camera->ClearToSky = false;
  camera->ClearColor = Color(0, 0, 0);
  auto card = std::make_shared<Mesh>();
  // A square facing the camera (its front normal is -z), and one facing away.
  card->AddQuad({1, -1, 0}, {-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, Color::White());
  card->Apply();
  // Guards the premise: were the corners listed the other way round, the front would point away
  // and the checks below would be reversed.
  ASSERT_LT(card->Normals[0].z, 0);
  auto white = std::make_shared<Material>();
  white->Lit = false;
  // Puts another object with the same shared mesh into the scene and returns where its centre
  // lands on the screen.
  const auto place = [&](Vector3 at, Vector3 scale, Quaternion turn) {
    GameObject& o = scene.CreateObject("card");
    o.AddComponent<MeshRenderer>(card, white);
    o.transform().SetPosition(at);
    o.transform().SetRotation(turn);
    o.transform().SetLocalScale(scale);
    return camera->WorldToScreenPoint(at, kWidth, kHeight);
  };
  const Vector3 plain = place({-1.5f, 1.5f, 4}, {0.5f, 0.5f, 0.5f}, Quaternion::Identity());
  // One negative scale factor reverses the order in which the corners appear on screen, which
  // would turn front into back if the renderer did not allow for it.
  const Vector3 mirrored = place({1.5f, 1.5f, 4}, {-0.5f, 0.5f, 0.5f}, Quaternion::Identity());
  // Half a turn about the vertical axis shows the camera the back.
  const Vector3 away =
      place({0, 3.5f, 4}, {0.5f, 0.5f, 0.5f}, Quaternion::AngleAxis(180, Vector3::Up()));
  Draw();
  EXPECT_GT(At(static_cast<int>(plain.x), static_cast<int>(plain.y)).g, 240);
  EXPECT_GT(At(static_cast<int>(mirrored.x), static_cast<int>(mirrored.y)).g, 240)
      << "a negative scale mirrors the mesh but keeps its front facing the camera";
  EXPECT_LT(At(static_cast<int>(away.x), static_cast<int>(away.y)).g, 15)
      << "a back face is culled";
}

TEST_F(GlScreenshotTest, ALitTwoSidedFaceSeenFromBehindIsLitAsItsFrontWouldBe) {
  // The sun shines from the camera's side: a face turned to the camera takes it full, and so does
  // the back of a two-sided face turned away, its normal turned; a one-sided one is not drawn.
  camera->ClearToSky = false;
  camera->ClearColor = Color(0, 0, 0);
  renderer.Settings.FogEnabled = false;
  renderer.Settings.Sun.Direction = {0, 0, 1};  // travelling away from the camera
  auto card = std::make_shared<Mesh>();
  card->AddQuad({1, -1, 0}, {-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, Color::White());
  card->Apply();
  auto twoSided = std::make_shared<Material>();
  twoSided->DoubleSided = true;
  auto oneSided = std::make_shared<Material>();
  const auto place = [&](Vector3 at, float turn, std::shared_ptr<Material> look) {
    GameObject& o = scene.CreateObject("card");
    o.AddComponent<MeshRenderer>(card, look);
    o.transform().SetPosition(at);
    o.transform().SetRotation(Quaternion::AngleAxis(turn, Vector3::Up()));
    o.transform().SetLocalScale({0.5f, 0.5f, 0.5f});
    const Vector3 p = camera->WorldToScreenPoint(at, kWidth, kHeight);
    return std::pair{static_cast<int>(p.x), static_cast<int>(p.y)};
  };
  const auto [fx, fy] = place({-1.5f, 1.5f, 4}, 0, twoSided);
  const auto [bx, by] = place({1.5f, 1.5f, 4}, 180, twoSided);
  const auto [ox, oy] = place({0, 3.5f, 4}, 180, oneSided);
  Draw();
  const FloatRgb front = At(fx, fy), back = At(bx, by);
  EXPECT_GT(front.r, 200) << "sunlit";
  EXPECT_NEAR(back.r, front.r, 2);
  EXPECT_NEAR(back.g, front.g, 2);
  EXPECT_NEAR(back.b, front.b, 2);
  EXPECT_LT(At(ox, oy).g, 15) << "a one-sided face from behind is culled";
}

TEST_F(GlScreenshotTest, RenderTexturesClippingAndGlyphMasksInTheInterface) {
  camera->ClearToSky = false;
  camera->ClearColor = Color(0, 0, 0);
  GameObject& cardEye = scene.CreateObject("Card Camera");
  Camera& card = cardEye.AddComponent<Camera>();
  // This camera draws into its own 64 x 64 texture, which the interface shows in the same frame.
  // Its clear colour is the yellow looked for below.
  card.TargetTexture = std::make_shared<RenderTexture>(64, 64);
  card.ClearToSky = false;
  card.ClearColor = Color(1, 1, 0);
  card.Depth = -1;
  // Covers 20 to 60 both ways inside a quad of 0 to 120. The points (10, 10) and (100, 100) are
  // therefore on the quad but outside the clip.
  const UIRect clip{20, 20, 40, 40};
  AddQuad({0, 0, 120, 120}, Color::White(), card.TargetTexture.get(), false, &clip);
  AddQuad({150, 300, 60, 60}, Color(1, 0, 1));
  // Two texels stretched over 60 pixels: columns 150 to 179 are opaque and 180 to 209 transparent.
  // If the texture's grey of 0.2 were used, the ink would read about 51 and not above 240.
  Texture glyph(2, 1, Color(1, 1, 1, 0));
  glyph.SetPixel(0, 0, Color(0.2f, 0.2f, 0.2f, 1));  // only alpha matters: the left half is ink
  // Without interpolation the two halves meet at a hard edge, so each sample is purely one or the
  // other.
  glyph.Filter = ETextureFilter::NEAREST;
  glyph.Apply();
  AddQuad({150, 100, 60, 40}, Color(0, 1, 1), &glyph, true);
  Draw();

  const FloatRgb inside = Mean(25, 25, 55, 55);
  EXPECT_GT(inside.r, 240);
  EXPECT_GT(inside.g, 240);
  EXPECT_LT(inside.b, 15) << "the card camera's yellow, shown through the interface";
  EXPECT_LT(At(10, 10).r, 15) << "outside the clip rectangle nothing of the quad is drawn";
  EXPECT_LT(At(100, 100).g, 15);
  const FloatRgb magenta = Mean(160, 310, 200, 350);
  EXPECT_GT(magenta.r, 240);
  EXPECT_LT(magenta.g, 15);
  const FloatRgb ink = Mean(155, 105, 175, 135), paper = Mean(185, 105, 205, 135);
  EXPECT_GT(ink.g, 240) << "the glyph's alpha shows the tint, not the texture's grey";
  EXPECT_GT(ink.b, 240);
  EXPECT_LT(paper.g, 15) << "where the glyph is transparent the background shows";
}

TEST_F(GlScreenshotTest, OnlyTheRowsMarkedChangedAreUploadedAgain) {
  camera->ClearToSky = false;
  camera->ClearColor = Color(0, 0, 0);
  // Each texel covers 40 x 40 pixels, so row 2 is screen rows 80 to 119 and row 3 is 120 to 159.
  // The samples at 40 and 280 fall in rows 1 and 7, which are not marked.
  Texture page(4, 8, Color(1, 0, 0));  // red, drawn over the screen's left 160 x 320 pixels
  page.Filter = ETextureFilter::NEAREST;
  page.Mipmaps = false;
  AddQuad({0, 0, 160, 320}, Color::White(), &page);
  Draw();
  EXPECT_GT(At(80, 40).r, 250) << "the first upload is whole";
  // Every pixel turns green in memory, but only rows 2 and 3 (screen rows 80..160) are marked.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x) page.SetPixel(x, y, Color(0, 1, 0));
  // First row, then number of rows. The green of the other rows stays in memory until the whole
  // page is applied.
  page.ApplyRows(2, 2);
  Draw();
  EXPECT_GT(At(80, 120).g, 250) << "the marked rows are new";
  EXPECT_GT(At(80, 40).r, 250) << "the rows below were not sent again";
  EXPECT_GT(At(80, 280).r, 250) << "nor the rows above";
  page.Apply();
  Draw();
  EXPECT_GT(At(80, 280).g, 250) << "a whole Apply sends everything";
}

TEST_F(GlScreenshotTest, AScaledDownTextureShowsTheMeanOfItsPixelsAlsoAfterAChange) {
  camera->ClearToSky = false;
  camera->ClearColor = Color(0, 0, 0);
  // Odd sides that are not powers of two, so every level of the chain rounds down.
  Texture checks(75, 45, Color::Clear());
  // Paints a chessboard of single pixels, so any even mixture of neighbours gives the mean of both
  // colours.
  const auto paint = [&](Color even, Color odd) {
    for (int y = 0; y < checks.Height(); ++y)
      for (int x = 0; x < checks.Width(); ++x) checks.SetPixel(x, y, (x + y) % 2 ? odd : even);
    checks.Apply();
  };
  paint(Color(1, 0, 0), Color(0, 0, 1));
  // Shrinks the texture fifteen times in each direction: one screen pixel stands for 225 texels.
  // Reading just a few of the full-size texels would give red or blue instead of their mean.
  AddQuad({100, 100, 5, 3}, Color::White(), &checks);
  Draw();
  const FloatRgb purple = Mean(101, 101, 104, 102);
  EXPECT_NEAR(purple.r, 127, 25) << "a level far down the chain mixes red and blue evenly";
  EXPECT_NEAR(purple.b, 127, 25);
  EXPECT_LT(purple.g, 15);
  // Both new colours have full green and no red, so red left in a smaller level would show up as
  // stale.
  paint(Color(0, 1, 0), Color(0, 1, 1));
  Draw();
  const FloatRgb now = Mean(101, 101, 104, 102);
  EXPECT_GT(now.g, 240) << "the smaller levels are made again from the new pixels";
  EXPECT_NEAR(now.b, 127, 25);
  EXPECT_LT(now.r, 15);
}

TEST_F(GlScreenshotTest, BackdropBlurSoftensOnlyInsideItsRectangle) {
  camera->ClearToSky = false;
  camera->ClearColor = Color(0, 0, 0);
  AddQuad({kWidth / 2.0f, 0, kWidth / 2.0f, static_cast<float>(kHeight)},
          Color::White());  // black | white
  UIDrawCommand blur;
  blur.Kind = UIDrawCommand::EKind::BACKDROP_BLUR;
  blur.Clipped = true;
  // Columns 75 to 194 and rows 200 to 319, centred on the black and white edge at column 135. Row
  // 260 crosses the blur and row 100 passes below it.
  blur.Clip = {kWidth / 2.0f - 60, 200, 120, 120};
  blur.BlurFactor = 1;
  // Commands take effect in list order, so the blur works on the quad added before it. It has no
  // vertices: its clip rectangle gives the area.
  ui.Commands.push_back(blur);
  Draw();
  const int edge = kWidth / 2;
  // Three pixels left of the edge and two to the right, close enough for the blur to mix the
  // sides.
  const FloatRgb blurredLeft = At(edge - 3, 260), blurredRight = At(edge + 2, 260);
  EXPECT_GT(blurredLeft.r, 30) << "black next to the edge picks up white inside the blur";
  EXPECT_LT(blurredRight.r, 225) << "and white picks up black";
  EXPECT_LT(At(edge - 3, 100).r, 5) << "outside the blur rectangle the edge stays sharp";
  EXPECT_GT(At(edge + 2, 100).r, 250);
  EXPECT_LT(At(edge - 50, 260).r, 40) << "far from the edge the blur keeps the colour";
  // One call for the white quad and the fixed number a blur costs; clearing the background adds
  // none.
  EXPECT_EQ(renderer.DrawCalls(), 1 + FramePlan::BlurDrawCalls);
}

TEST_F(GlScreenshotTest, ABlurOverTheWholeScreenFrostsTheSceneAndTheInterfaceUnderItOnly) {
  camera->ClearToSky = false;
  camera->ClearColor = Color(0, 0, 1);  // the camera's pass: blue
  // Under the blur: white over the right half, clipped to the lower half of the screen.
  const UIRect lowerHalf{0, 0, static_cast<float>(kWidth), kHeight / 2.0f};
  AddQuad({kWidth / 2.0f, 0, kWidth / 2.0f, static_cast<float>(kHeight)}, Color::White(), nullptr,
          false, &lowerHalf);
  UIDrawCommand blur;
  blur.Kind = UIDrawCommand::EKind::BACKDROP_BLUR;
  blur.BlurFactor = 1;  // unclipped and fully faded in: nothing under it shows but the blur
  ui.Commands.push_back(blur);
  AddQuad({20, 300, 60, 60}, Color(1, 0, 1));  // over the blur
  Draw();
  const int edge = kWidth / 2;
  EXPECT_GT(At(edge - 3, 100).r, 30) << "the white edge under the blur is soft";
  EXPECT_LT(At(edge + 2, 100).r, 225);
  const FloatRgb white = At(edge + 60, 60), above = At(edge + 60, 400), left = At(30, 100);
  EXPECT_GT(white.r, 200) << "far from its edges the white stays white";
  EXPECT_LT(above.r, 40) << "the clip rectangle held under the blur too";
  EXPECT_GT(above.b, 200) << "and the camera's blue is there where nothing covers it";
  EXPECT_GT(left.b, 200);
  EXPECT_LT(left.r, 40);
  // The quad's corner is at (20, 300): the first sample is one pixel inside it, the second three
  // pixels to its left.
  const FloatRgb magenta = At(21, 301), beside = At(17, 330);
  EXPECT_GT(magenta.r, 240) << "the quad over the blur is drawn sharp, at full size";
  EXPECT_LT(magenta.g, 15);
  EXPECT_LT(beside.r, 15) << "with nothing spilling beside it";

  NullRenderer planner;
  planner.SetScreenSize(kWidth, kHeight);
  // The planner needs the interface list as well, or it would count neither the blur nor the
  // quads.
  planner.SetUIDrawList(&ui);
  planner.RunStage(scene, 0);
  EXPECT_EQ(renderer.DrawCalls(), planner.DrawCalls());
  EXPECT_EQ(renderer.DrawCalls(), 1 + FramePlan::BlurDrawCalls + 1);
}

TEST_F(GlScreenshotTest, UnderACoveringBlurWhatLiesBeneathIsDrawnEverySecondFrame) {
  camera->ClearToSky = false;
  camera->ClearColor = Color(0, 0, 1);
  AddQuad({kWidth / 2.0f, 0, kWidth / 2.0f, static_cast<float>(kHeight)}, Color::White());
  UIDrawCommand blur;
  blur.Kind = UIDrawCommand::EKind::BACKDROP_BLUR;
  blur.BlurFactor = 1;
  ui.Commands.push_back(blur);
  AddQuad({20, 300, 60, 60}, Color(1, 0, 1));  // over the blur
  const int under = 1, over = 1;

  Draw();
  EXPECT_GT(At(30, 100).b, 200) << "the first frame under the blur draws what lies beneath";
  EXPECT_EQ(renderer.DrawCalls(), under + FramePlan::BlurDrawCalls + over);
  const std::vector<std::uint8_t> first = pixels;
  camera->ClearColor = Color(1, 0, 0);
  Draw();
  EXPECT_EQ(pixels, first) << "the second lays the first one's blurred backdrop again";
  EXPECT_EQ(renderer.DrawCalls(), 1 + over) << "its copy alone: the blur is kept from the first";
  Draw();
  EXPECT_GT(At(30, 100).r, 200) << "the third draws the backdrop anew";
  EXPECT_EQ(renderer.DrawCalls(), under + FramePlan::BlurDrawCalls + over);
  const std::vector<std::uint8_t> third = pixels;
  ui.Commands[1].BlurFactor = 0.9f;  // still hiding the screen, but blurring less
  Draw();
  EXPECT_EQ(renderer.DrawCalls(), FramePlan::BlurDrawCalls + over)
      << "a held backdrop blurred anew when the blur changed";
  EXPECT_NE(pixels, third);
  EXPECT_GT(At(30, 100).r, 200);
  EXPECT_GT(At(21, 301).r, 240) << "while what lies over the blur is drawn as ever";

  ui.Commands[1].BlurFactor = 0.2f;  // no longer hides the screen: every frame draws it all
  camera->ClearColor = Color(0, 1, 0);
  for (int frame = 0; frame < 2; ++frame) {
    Draw();
    EXPECT_GT(At(30, 100).g, 150) << frame;
    EXPECT_EQ(renderer.DrawCalls(), under + FramePlan::BlurDrawCalls + over) << frame;
  }
}

TEST_F(GlScreenshotTest, ADimmingRectangleOverABlurLooksAsIfBlendedOverIt) {
  // The blur's composite lays a plain rectangle over exactly its region itself; the same colour
  // drawn as two halves is blended over the blur as any quad is. The two must look alike.
  camera->ClearToSky = false;
  camera->ClearColor = Color(0, 0, 0);
  const Color dim(0.1f, 0.3f, 0.6f, 0.75f);
  // One blur to try: its region, whether the command is clipped to it, and how far it has faded
  // in. An unclipped blur gives the whole screen as its region, since the dimming rectangle is
  // built from the same field.
  struct BlurCase {
    const char* name;
    UIRect region;
    bool clipped;
    float factor;
  };
  const float w = kWidth, h = kHeight;
  const BlurCase cases[] = {
      {"over the whole screen", {0, 0, w, h}, false, 1},
      {"over part of it", {40, 100, 150, 200}, true, 1},
      {"fading in", {0, 0, w, h}, false, 0.2f},
  };
  for (const BlurCase& c : cases) {
    std::vector<std::uint8_t> frames[2];
    // Round 0 lays the dimming as one rectangle, round 1 as two halves.
    for (int split = 0; split < 2; ++split) {
      // Without clearing, the second round would be drawn on top of the first one's commands.
      ui.Clear();
      AddQuad({w / 2, 0, w / 2, h}, Color::White());  // black | white under the blur
      UIDrawCommand blur;
      blur.Kind = UIDrawCommand::EKind::BACKDROP_BLUR;
      blur.Clipped = c.clipped;
      blur.Clip = c.region;
      blur.BlurFactor = c.factor;
      blur.FirstIndex = static_cast<std::uint32_t>(ui.Indices.size());
      ui.Commands.push_back(blur);
      const UIRect& r = c.region;
      if (split) {
        // The halves meet on a whole pixel, at column 135 for the full screen and 115 for the
        // part, so no pixel is dimmed twice or missed.
        AddQuad({r.X, r.Y, r.Width / 2, r.Height}, dim);
        AddQuad({r.X + r.Width / 2, r.Y, r.Width / 2, r.Height}, dim);
      } else {
        AddQuad(r, dim);
      }
      AddQuad({50, 150, 30, 30}, Color(1, 0, 1));  // the rest of the batch, over the dimming
      Draw();
      frames[split] = pixels;
    }
    int worst = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i)
      worst = std::max(worst, std::abs(frames[0][i] - frames[1][i]));
    EXPECT_LE(worst, 2) << c.name << ": a colour step apart at most (8-bit rounding once or twice)";
    // At reads the fixture's pixels, which hold the split round by now, so the round with the
    // single rectangle is put back.
    pixels = frames[0];
    // Five pixels inside the region's right side, over the white half. Dimming white with alpha
    // 0.75 leaves red at 0.1 * 0.75 + 0.25 = 0.325, about 83, and blue at 0.7, about 178.
    const FloatRgb dimmedWhite = At(static_cast<int>(c.region.X + c.region.Width) - 5, 110);
    EXPECT_LT(dimmedWhite.r, 120) << c.name << ": the white under it is dimmed";
    EXPECT_GT(dimmedWhite.b, 100) << c.name << ": towards the dimming colour";
    EXPECT_GT(At(60, 160).r, 240) << c.name << ": the quad after the dimming is still drawn";
  }
}

TEST_F(GlScreenshotTest, AntiAliasingIsChosenByTheRendererAndResolvedUnderTheInterface) {
  if (renderer.DeviceName().find("llvmpipe") != std::string::npos) {
    EXPECT_EQ(renderer.Samples(), 0) << "a software renderer draws without multisampling";
  }
  AddGroundAndBall();
  Draw();
  const std::vector<std::uint8_t> single = pixels;
  // Forced multisampling: the scene goes through the renderer's own framebuffer and is resolved
  // onto the screen before the interface and its blur read it.
  scene.RemoveStage(renderer);
  GlRenderer multisampled;
  multisampled.AntiAliasing = GlRenderer::EAntiAliasing::MULTISAMPLE;
  ASSERT_TRUE(multisampled.Create());
  if (multisampled.Samples() == 0)
    LONGSHOT_LACKING("multisampling, which " << multisampled.DeviceName() << " lacks");
  multisampled.SetScreenSize(kWidth, kHeight);
  multisampled.SetUIDrawList(&ui);
  scene.AddStage(EFrameStage::RENDER, multisampled);
  AddQuad({0, 0, 40, 40}, Color(0, 0, 1));
  UIDrawCommand blur;
  blur.Kind = UIDrawCommand::EKind::BACKDROP_BLUR;
  blur.Clipped = true;
  blur.Clip = {0, kHeight - 60.0f, 60, 60};
  blur.BlurFactor = 1;
  ui.Commands.push_back(blur);
  scene.RunFrame(1.0f / 60);
  ASSERT_TRUE(multisampled.ReadPixels(0, 0, kWidth, kHeight, pixels));
  window.SwapBuffers();
  scene.RemoveStage(multisampled);
  scene.AddStage(EFrameStage::RENDER, renderer);

  const Vector3 centre = camera->WorldToScreenPoint(ball->transform().Position(), kWidth, kHeight);
  EXPECT_GT(At(static_cast<int>(centre.x), static_cast<int>(centre.y)).r, 200) << "the ball";
  EXPECT_GT(Mean(0, 0, kWidth, kHeight / 5).g, 100) << "the ground";
  EXPECT_GT(At(20, 20).b, 240) << "the interface quad over the resolved scene";
  EXPECT_GT(Mean(5, kHeight - 55, 55, kHeight - 5).b, 150) << "the blurred corner is still sky";
  // Against the single-sampled frame only edges differ (the interface's corner aside).
  int edges = 0;
  for (int y = 60; y < kHeight - 60; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 3;
      for (int k = 0; k < 3; ++k)
        if (std::abs(pixels[i + k] - single[i + k]) > 24) {
          ++edges;
          break;
        }
    }
  EXPECT_GT(edges, 10) << "silhouettes take in-between colours";
  EXPECT_LT(edges, kWidth * kHeight / 50) << "and nothing else changes";
}

TEST_F(GlScreenshotTest, CapturedPictureIsTheScreenAndSurvivesAPngFile) {
  AddGroundAndBall();
  Draw();
  // Draw has already swapped its frame away, so another is needed for the back buffer to hold a
  // picture.
  scene.RunFrame(1.0f / 60);  // draw again and capture before the swap, as the share routine does
  Picture picture;
  // Asks for columns -10 to 49 and rows 440 to 489, which passes the left side and the top of the
  // screen by ten pixels each. The picture still gets its full size.
  ASSERT_TRUE(ScreenCapture::Read(renderer, -10, kHeight - 40, 60, 50, picture));
  EXPECT_EQ(picture.Width, 60);
  EXPECT_EQ(picture.Height, 50);
  std::vector<std::uint8_t> direct;
  // Read from the same frame, before the swap, so the two can be compared byte for byte.
  ASSERT_TRUE(renderer.ReadPixels(0, 0, kWidth, kHeight, direct));
  window.SwapBuffers();
  // Column 0..9 lie left of the screen and read black; the rest are the screen's own pixels.
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 60; ++x) {
      const std::uint8_t* got = &picture.Rgb[(static_cast<std::size_t>(y) * 60 + x) * 3];
      // Maps a pixel of the picture to the screen: (10, 0) is the screen's (0, 440). Rows from y =
      // 40 up fall on 480 or more, beyond the top, and are black like the columns on the left.
      const int sx = x - 10, sy = kHeight - 40 + y;
      if (sx < 0 || sy >= kHeight) {
        ASSERT_EQ(got[0] + got[1] + got[2], 0) << x << "," << y;
        continue;
      }
      const std::uint8_t* want = &direct[(static_cast<std::size_t>(sy) * kWidth + sx) * 3];
      ASSERT_EQ(std::vector<std::uint8_t>(got, got + 3), std::vector<std::uint8_t>(want, want + 3))
          << x << "," << y;
    }
  const TempDir dir;  // its own folder: test runs side by side must not share the file
  const std::filesystem::path file = dir.Path() / "capture.png";
  std::string error;
  ASSERT_TRUE(WritePng(picture, file, &error)) << error;
  Picture back;
  ASSERT_TRUE(ReadPng(file, back, &error)) << error;
  // PNG is lossless, so the bytes must match exactly, the black border included.
  EXPECT_EQ(back.Rgb, picture.Rgb);
}

}  // namespace
