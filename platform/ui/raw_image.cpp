/*
 * Draws the texture as one tinted quad, or plain colour when there is none.
 */
#include "platform/ui/raw_image.h"

void RawImage::Populate(UIMeshBuilder& builder, const UIRect& rect, Color tint) {
  const Color c = color * tint;
  if (builder.CannotShow(c.a)) return;
  builder.AddQuad(texture.get(), {rect.X, rect.Y}, {rect.X + rect.Width, rect.Y + rect.Height},
                  {UVRect.X, UVRect.Y}, {UVRect.X + UVRect.Width, UVRect.Y + UVRect.Height}, c);
}

// textureVersion starts at 1 and Look::Picture at 0, so the first call reports a change.
bool RawImage::LookChanged() { return KeepChanged(drawn, {textureVersion, UVRect, color}); }
