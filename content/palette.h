// The game's interface colours: one palette for every panel, card and button the content builds.
#pragma once

#include "platform/math.h"

namespace palette {

constexpr Color Ink = Color::FromHex(0x1B2A41);    // titles and body text
constexpr Color Muted = Color::FromHex(0x6B7A90);  // secondary text
constexpr Color Gold = Color::FromHex(0xFFC83D);   // coins, highlights
constexpr Color GemBlue = Color::FromHex(0x5AD7FF);
constexpr Color Green = Color::FromHex(0x2DBE55);  // the main action
constexpr Color Blue = Color::FromHex(0x2F80ED);
constexpr Color Red = Color::FromHex(0xE5484D);
constexpr Color Orange = Color::FromHex(0xFF8A1E);
constexpr Color Purple = Color::FromHex(0x7B61FF);
constexpr Color PanelWhite = Color::FromHex(0xFFFFFF);
constexpr Color Glass{0.06f, 0.09f, 0.18f, 0.55f};        // dark see-through plates
constexpr Color TextOutline{0.06f, 0.09f, 0.18f, 0.55f};  // outline of light text on the world
constexpr Color Backdrop{0.02f, 0.04f, 0.09f, 0};         // faded to 0.75 by the popups

}  // namespace palette
