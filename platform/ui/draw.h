// The interface's draw list for one frame: textured, coloured quads in screen pixels (origin bottom
// left), in back-to-front order, with optional clipping and backdrop blur. The UI toolkit fills it
// after the frame's late steps; the renderer draws it over the 3D scene in frame step 7.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/texture.h"

struct UIVertex {
  Vector2 Position;  // screen pixels
  Vector2 UV;        // 0..1, v up
  Color Tint;
};

struct UIRect {
  float X = 0, Y = 0, Width = 0, Height = 0;  // screen pixels, origin bottom left
  bool Contains(Vector2 p) const {
    return p.x >= X && p.y >= Y && p.x <= X + Width && p.y <= Y + Height;
  }
  bool operator==(const UIRect&) const = default;
};

struct UIDrawCommand {
  enum class EKind { QUADS, BACKDROP_BLUR };
  EKind Kind = EKind::QUADS;
  const Texture* Image = nullptr;  // nullptr: plain colour
  bool AlphaOnlyTexture = false;   // glyph atlases: the texture's alpha masks the vertex colour
  std::uint32_t FirstIndex = 0;
  std::uint32_t IndexCount = 0;
  bool Clipped = false;
  UIRect Clip;
  float BlurFactor = 0;  // BACKDROP_BLUR: how strongly to blur what is already drawn under Clip
};

struct UIDrawList {
  std::vector<UIVertex> Vertices;
  std::vector<std::uint32_t> Indices;
  std::vector<UIDrawCommand> Commands;

  void Clear() {
    Vertices.clear();
    Indices.clear();
    Commands.clear();
  }
};

/// One UI node's share of the draw list, kept from frame to frame until what it shows changes:
/// quads (four vertices each, screen pixels) in runs of one texture, all under one clip, after an
/// optional backdrop blur. The UI system lays the blocks of every node end to end into the list.
struct UIDrawBlock {
  struct Run {
    const Texture* Image = nullptr;  // never null: plain quads sample the atlas's white block
    std::uint32_t Quads = 0;
  };
  std::vector<UIVertex> Vertices;
  std::vector<Run> Runs;
  bool Clipped = false;
  UIRect Clip;
  bool Blur = false;
  UIRect BlurRect;  // screen pixels, already clipped
  float BlurFactor = 0;

  void Clear() {
    Vertices.clear();
    Runs.clear();
    Blur = false;
  }
  bool Empty() const { return Runs.empty() && !Blur; }
  /// Lays this block after what `list` holds, merging its first run into the list's last command
  /// when they share a texture and clip.
  void AppendTo(UIDrawList& list) const;
};
