// Builds the interface of the game scene: one canvas scaled from 1080 x 1920, a full-screen panel
// per screen (with its canvas group and raycaster), the widgets the screens wire up, the player
// cards, the currency displays, the tap bar and the tap feedback popups' holder.
#pragma once

#include <string>
#include <vector>

#include "content/game_scene.h"
#include "platform/math.h"

class Button;
class GameObject;
class RectTransform;
class Scene;
class Text;
class Transform;

namespace Code::Game {
class GameController;
}

namespace Code::Game::TimedTap {
class ArrowController;
struct TapZone;
}
namespace Code::Game::Parabola {
class Ball;
}

/// Builds every screen and sets the controller's references to them.
void BuildScreens(Scene& scene, Code::Game::GameController& controller, GameSceneRefs& refs,
                  Code::Game::TimedTap::ArrowController& arrow, const std::vector<Code::Game::TimedTap::TapZone>& zones,
                  Code::Game::Parabola::Ball& ball);

/// Small builders shared by the screens' layouts (canvas units, 1080 x 1920 reference).
namespace ui_build {
/// A node under `parent` anchored at `anchor` (0..1 of the parent), of `size`, at `position`.
RectTransform& Node(Scene& scene, Transform& parent, std::string name, Vector2 anchor, Vector2 size,
                    Vector2 position = {});
/// A node filling its parent.
RectTransform& Fill(Scene& scene, Transform& parent, std::string name);
/// A rounded panel of `color`.
RectTransform& Panel(Scene& scene, Transform& parent, std::string name, Vector2 anchor, Vector2 size,
                     Vector2 position, Color color, float radius = 36);
/// A label.
Text& Label(Scene& scene, Transform& parent, std::string name, std::string_view text, float fontSize,
            Vector2 anchor, Vector2 size, Vector2 position, Color color = Color::White());
/// A rounded button with a centred label.
Button& LabelButton(Scene& scene, Transform& parent, std::string name, std::string_view text, Vector2 anchor,
                    Vector2 size, Vector2 position, Color color, float fontSize = 64);
}  // namespace ui_build
