// The finger: edges between two frames, and the mouse and a script writing to it in one frame.
#include "platform/input.h"

#include <gtest/gtest.h>

namespace {

TEST(InputTest, APressAndReleaseBetweenTwoFramesShowsBothEdges) {
  Input input;
  input.BeginFrame();
  input.SetPointer(true, {10, 20}, EPointerSource::MOUSE);
  input.SetPointer(false, {12, 20}, EPointerSource::MOUSE);
  EXPECT_TRUE(input.PointerDown());
  EXPECT_TRUE(input.PointerUp());
  EXPECT_FALSE(input.PointerHeld());
  EXPECT_EQ(input.PointerPosition(), (Vector2{12, 20}));
  input.BeginFrame();
  EXPECT_FALSE(input.PointerDown());
  EXPECT_FALSE(input.PointerUp());
}

TEST(InputTest, TheMouseDoesNotUndoOrMoveAScriptedPress) {
  Input input;
  input.BeginFrame();
  input.SetPointer(true, {100, 200}, EPointerSource::SCRIPT);
  input.MovePointer({5, 5}, EPointerSource::MOUSE);  // the idle mouse hovers elsewhere
  EXPECT_TRUE(input.PointerHeld());
  EXPECT_TRUE(input.PointerDown());
  EXPECT_EQ(input.PointerPosition(), (Vector2{100, 200}));

  // The mouse presses too, then lets go: the finger stays down for the script.
  input.BeginFrame();
  input.SetPointer(true, {50, 60}, EPointerSource::MOUSE);
  input.SetPointer(false, {50, 60}, EPointerSource::MOUSE);
  EXPECT_TRUE(input.PointerHeld());
  EXPECT_FALSE(input.PointerDown());
  EXPECT_FALSE(input.PointerUp());

  input.BeginFrame();
  input.SetPointer(false, {100, 200}, EPointerSource::SCRIPT);
  EXPECT_TRUE(input.PointerUp());
  EXPECT_FALSE(input.PointerHeld());
}

TEST(InputTest, ItsStageBeginsTheFrameBeforeEverySource) {
  Scene scene;
  Input input;
  input.RegisterOn(scene);
  EXPECT_EQ(scene.TryService<Input>(), &input);
  struct Mouse : FrameStage {
    Input* in;
    bool press = true;
    void RunStage(Scene&, float) override {
      in->SetPointer(press, {1, 1}, EPointerSource::MOUSE);
      press = false;
    }
  } mouse;
  mouse.in = &input;
  scene.AddStage(EFrameStage::INPUT, mouse, StageOrder::Source);
  scene.RunFrame(0.01f);
  EXPECT_TRUE(input.PointerDown());
  scene.RunFrame(0.01f);
  EXPECT_FALSE(input.PointerDown());
  EXPECT_TRUE(input.PointerUp());
}

}  // namespace
