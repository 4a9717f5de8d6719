// The one finger: the primary pointer's state for this frame, and the screen's size. Owned by the
// application; its own stage begins the frame first in frame step 1, then the window (mouse) and a
// script both write to it, and the UI's event routing and steering read it. The finger is down
// while either source holds it. Positions are screen pixels with the origin at the bottom left.
// The screen's size is kept as one atomic value: the window reports it while the world that reads
// it may still be building on another thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/math.h"
#include "platform/scene.h"
#include "platform/screen_insets.h"

/// What moves the finger: the window's mouse, or a script (and tests).
enum class EPointerSource { MOUSE, SCRIPT };

class Input : public FrameStage {
 public:
  static constexpr const char* MissingServiceHint =
      "the application owns the Input; call Input::RegisterOn(scene) when it makes the scene";
  bool PointerHeld() const { return held; }
  /// Went down / came up during this frame.
  bool PointerDown() const { return down; }
  bool PointerUp() const { return up; }
  Vector2 PointerPosition() const { return position; }
  int ScreenWidth() const { return WidthOf(screenSize.load(std::memory_order_relaxed)); }
  int ScreenHeight() const { return HeightOf(screenSize.load(std::memory_order_relaxed)); }
  float Aspect() const {
    const std::uint64_t size = screenSize.load(std::memory_order_relaxed);
    return HeightOf(size) > 0 ? static_cast<float>(WidthOf(size)) / HeightOf(size) : 1.0f;
  }
  /// The edges of the screen the interface keeps its buttons out of (the browser reports them on a
  /// phone with a notch; main thread only).
  const ScreenInsets& SafeArea() const { return safeArea; }
  void SetSafeArea(ScreenInsets insets) { safeArea = insets; }
  /// UTF-8 text typed during this frame, and whether backspace was pressed (for text inputs).
  const std::string& TypedText() const { return typed; }
  int Backspaces() const { return backspaces; }

  /// Whether this one source holds the finger down (a script keeps its own press apart).
  bool PointerHeldBy(EPointerSource source) const { return heldBy[Index(source)]; }

  /// Registers the input as the scene's service and its frame begin as the first input stage.
  void RegisterOn(Scene& scene) {
    scene.SetService<Input>(this);
    scene.AddStage(EFrameStage::INPUT, *this, StageOrder::First);
  }
  /// Frame step 1, first: begins the frame.
  void RunStage(Scene&, float) override { BeginFrame(); }

  // --- written by the sources of input (window backend and script) during frame step 1 ---
  /// Clears the per-frame edges (once per frame, before any source writes).
  void BeginFrame() {
    down = up = false;
    typed.clear();
    backspaces = 0;
  }
  /// One source's finger: held or not, at `pixels`. Every edge counts, so a press and release
  /// between two frames shows as both PointerDown and PointerUp. The finger follows the source
  /// that reports, except that a source not holding it cannot move it while the other holds it.
  void SetPointer(bool isHeld, Vector2 pixels, EPointerSource source = EPointerSource::SCRIPT) {
    const bool wasHeld = held;
    heldBy[Index(source)] = isHeld;
    held = heldBy[0] || heldBy[1];
    if (held && !wasHeld) down = true;
    if (!held && wasHeld) up = true;
    const bool otherHolds = heldBy[1 - Index(source)];
    if (isHeld || !otherHolds) position = pixels;
  }
  /// The source's finger moves without a change of held.
  void MovePointer(Vector2 pixels, EPointerSource source = EPointerSource::SCRIPT) {
    SetPointer(PointerHeldBy(source), pixels, source);
  }
  void SetScreenSize(int width, int height) {
    screenSize.store(SizeOf(width, height), std::memory_order_relaxed);
  }
  void AddTypedText(const std::string& utf8) { typed += utf8; }
  void AddBackspace() { ++backspaces; }

 private:
  static std::size_t Index(EPointerSource source) {
    return source == EPointerSource::MOUSE ? 0 : 1;
  }
  static std::uint64_t SizeOf(int width, int height) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(width)) << 32 |
           static_cast<std::uint32_t>(height);
  }
  static int WidthOf(std::uint64_t size) { return static_cast<std::int32_t>(size >> 32); }
  static int HeightOf(std::uint64_t size) { return static_cast<std::int32_t>(size & 0xFFFFFFFFu); }

  std::array<bool, 2> heldBy{};
  bool held = false, down = false, up = false;
  Vector2 position;
  ScreenInsets safeArea;
  std::atomic<std::uint64_t> screenSize{SizeOf(1080, 1920)};
  std::string typed;
  int backspaces = 0;
};
