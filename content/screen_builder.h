// Builds the interface of the game scene: one canvas scaled from 1080 x 1920, a full-screen panel
// per screen (with its canvas group and raycaster) and everything on them: the main menu's tap
// area, tap bar, upgrade buttons and card, the in-game bar, the game-over card, the settings and
// first-coach popups, the coach card with its live pictures (one camera per coach model), the
// currency displays, the tap feedback popups and the shot's world markers. Runs once while the
// scene loads; lays out for portrait screens from 3:4 to 9:19.5 (top and bottom rows are anchored
// to their edges, so taller screens open up the middle).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/game_scene.h"
#include "platform/math.h"

class Button;
class Camera;
class GameObject;
class Image;
class RectTransform;
class RenderTexture;
class Scene;
class Text;
class Transform;

namespace Code::Game {
class GameController;
}
namespace Code::Game::UI {
class CurrencyContainer;
}
struct Sprite;

namespace Code::Game::TimedTap {
class ArrowController;
struct TapZone;
}  // namespace Code::Game::TimedTap
namespace Code::Game::Parabola {
class Ball;
}

/// Builds every screen and sets the controller's references to them.
void BuildScreens(Scene& scene, Code::Game::GameController& controller, GameSceneRefs& refs,
                  Code::Game::TimedTap::ArrowController& arrow,
                  const std::vector<Code::Game::TimedTap::TapZone>& zones,
                  Code::Game::Parabola::Ball& ball);

/// Small builders shared by the screens' layouts (canvas units, 1080 x 1920 reference).
namespace ui_build {
/// What is laid out across a screen keeps this far from its left and right edges (canvas units).
constexpr float ScreenMargin = 40;

/// A node under `parent` anchored at `anchor` (0..1 of the parent), of `size`, at `position`.
RectTransform& Node(Scene& scene, Transform& parent, std::string name, Vector2 anchor, Vector2 size,
                    Vector2 position = {});
/// A node filling its parent.
RectTransform& Fill(Scene& scene, Transform& parent, std::string name);
/// A rounded panel of `color`.
RectTransform& Panel(Scene& scene, Transform& parent, std::string name, Vector2 anchor,
                     Vector2 size, Vector2 position, Color color, float radius = 36);
/// Lets `label` shrink (to 60% of its size at most) where its text does not fit its box.
void FitToBox(Text& label);
/// A label with a soft drop shadow, shrinking to fit its box.
Text& Label(Scene& scene, Transform& parent, std::string name, std::string_view text,
            float fontSize, Vector2 anchor, Vector2 size, Vector2 position,
            Color color = Color::White());
/// A raised rounded button (a darker rim below a face lit from above) with a centred label named
/// `name` + " Label". The Button is on the node named `name`, so scripts can click it by name.
Button& LabelButton(Scene& scene, Transform& parent, std::string name, std::string_view text,
                    Vector2 anchor, Vector2 size, Vector2 position, Color color,
                    float fontSize = 64);
/// The soft and hard currency at the top left of a screen (a display the controller refreshes).
Code::Game::UI::CurrencyContainer& CurrencyDisplay(Scene& scene, Transform& screen);
/// A round glass button with a white icon (settings, home).
Button& RoundIconButton(Scene& scene, Transform& parent, const std::string& name,
                        std::shared_ptr<Sprite> icon, Vector2 anchor, Vector2 position,
                        float diameter = 116);
/// A raised rounded button without a label (a darker rim below a face lit from above); the Button
/// is on the node named `name` and tints its face.
Button& RaisedButton(Scene& scene, Transform& parent, const std::string& name, Vector2 anchor,
                     Vector2 size, Vector2 position, Color color, float radius);
/// A picture that takes no taps, its aspect kept.
Image& Picture(Scene& scene, Transform& parent, std::string name, std::shared_ptr<Sprite> sprite,
               Vector2 anchor, Vector2 size, Vector2 position, Color color = Color::White());
/// A horizontal carousel inside `viewport`: the viewport catches drags and scrolls a row (named
/// `rowName`, anchored at its left) that lays its items out side by side and fits their width.
/// Returns the row, the holder the items are made under.
RectTransform& CarouselRow(Scene& scene, RectTransform& viewport, std::string rowName);
/// A camera that films a model standing far off the road into `picture` on a clear background
/// (`fieldOfView` degrees, looking from `position` by `rotation`, 0.5..9 units); it starts off and
/// runs only while whoever shows the picture switches it on.
::Camera& PictureCamera(Scene& scene, std::string name, Vector3 position, Quaternion rotation,
                        std::shared_ptr<RenderTexture> picture, float fieldOfView);

}  // namespace ui_build
