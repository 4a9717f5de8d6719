/*
 * Builds the node tree of the board sheet under the controller's transform, and the trophy button
 * for the main menu. BuildBoard goes from the backdrop through the sheet, title band, tabs and
 * list to the status line, and leaves pointers to the parts in the controller's fields. Labels
 * that depend on data start empty and the rows start hidden at one shared position, so only
 * shapes, colours and fixed offsets are settled here. Y grows upwards, so a distance down from a
 * top edge is passed as a negative number.
 */
#include "content/board_layout.h"

#include <memory>
#include <string>

#include "content/palette.h"
#include "content/screen_builder.h"
#include "content/screen_sprites.h"
#include "platform/leaderboard.h"
#include "platform/ui.h"
#include "screens/board_ui_controller.h"
#include "screens/main_menu_ui_controller.h"

using namespace Code::Game;
using namespace ui_build;
using namespace palette;

namespace {

constexpr float Margin = 24;    // the sheet's from the screen's edges (canvas units)
// Must clear what is stacked above it: the title band ends at 20 + 150 = 170, the tabs at 196 +
// 110 = 306 and the subtitle at 316 + 50 = 366, which leaves 4 units. Change one of those and this
// must follow.
constexpr float ListTop = 370;  // the list's top, from the sheet's
// Room for the status line, which stands 22 above the sheet's bottom and is 60 tall, so it ends at
// 82, 14 below the list.
constexpr float ListBottom = 96;
// Ten units short of the pitch, so rows set one pitch apart show a gap of 10 between them.
constexpr float RowHeight = UI::BoardUIController::RowPitch - 10;
constexpr Color RowPlate = Color::FromHex(0xDDE4EF);
constexpr Color OwnPlate = Color::FromHex(0xFFD76A);
constexpr Color OwnInk = Color::FromHex(0x5A3A00);
constexpr Color ChosenTab = Blue;
constexpr Color OtherTab = Color::FromHex(0x9AA7BA);

// Gives null when the scene has no UISystem, as do the helpers below; the Image is then still
// made, only with no sprite.
std::shared_ptr<Sprite> Round(Scene& scene, float radius) {
  UISystem* ui = scene.TryService<UISystem>();
  return ui ? ui->Sprites().RoundedRect(radius) : nullptr;
}
std::shared_ptr<Sprite> Disc(Scene& scene, float diameter) {
  UISystem* ui = scene.TryService<UISystem>();
  return ui ? ui->Sprites().Circle(diameter) : nullptr;
}
std::shared_ptr<Sprite> Icon(Scene& scene, EIcon icon) {
  UISystem* ui = scene.TryService<UISystem>();
  return ui ? ui->Sprites().Icon(icon) : nullptr;
}
// The game's own icons come through the UI's atlas, unlike the EIcon overload, which asks the UI's
// sprite set.
std::shared_ptr<Sprite> Icon(Scene& scene, screen_sprites::EGameIcon icon) {
  UISystem* ui = scene.TryService<UISystem>();
  return ui ? screen_sprites::Icon(ui->Atlas(), icon) : nullptr;
}

/// A node stretched across its parent's width (less `inset` each side), `height` tall, its top
/// `top` below the parent's.
RectTransform& Band(Scene& scene, Transform& parent, std::string name, float top, float height,
                    float inset) {
  // Both anchors lie on the parent's top edge at its two ends, so the size delta's width is added
  // to the parent's: an inset of 20 gives -40, which is 20 off each side. The pivot at the top
  // centre makes the height grow downwards from `top`.
  RectTransform& rect = Node(scene, parent, std::move(name), {0.5f, 1}, {0, height});
  rect.SetAnchors({0, 1}, {1, 1});
  rect.SetPivot({0.5f, 1});
  rect.SetSizeDelta({-2 * inset, height});
  rect.SetAnchoredPosition({0, -top});
  return rect;
}

Text& Words(RectTransform& node, std::string_view text, float size, Color color,
            ETextAnchor alignment = ETextAnchor::MIDDLE_CENTER) {
  Text& label = node.gameObject().AddComponent<Text>(text, size, color);
  label.Alignment = alignment;
  return label;
}

/// A tab of the sheet: a plain rounded face and its word; `side` 0 the left half, 1 the right.
Button& Tab(Scene& scene, Transform& sheet, const char* name, const char* word, float side,
            Image*& face) {
  // Each tab is its half of the sheet less 50, then moved 10 towards the middle. That leaves 25 +
  // 10 = 35 at the outer edge and 25 - 10 = 15 at the inner one, so 30 between the two tabs.
  // `face` hands the Image back so that the caller can recolour it.
  RectTransform& rect = Node(scene, sheet, name, {0.5f, 1}, {0, 110});
  rect.SetAnchors({side * 0.5f, 1}, {0.5f + side * 0.5f, 1});
  rect.SetPivot({0.5f, 1});
  rect.SetSizeDelta({-50, 110});
  rect.SetAnchoredPosition({side > 0.5f ? -10.0f : 10.0f, -196});
  face = &rect.gameObject().AddComponent<Image>(Round(scene, 40), OtherTab);
  Button& button = rect.gameObject().AddComponent<Button>();
  button.TargetGraphic = face;
  button.PressedScale = 0.96f;
  RectTransform& label = Fill(scene, rect.transform(), std::string(name) + " Label");
  Text& text = Words(label, word, 46, Color::White());
  text.OutlineWidth = 2;
  text.OutlineColor = TextOutline;
  text.BestFit = true;
  text.MinFontSize = 28;
  return button;
}

// The index goes only into the node names; every row is built at the top of the list, whatever its
// index, and has to be placed before it is shown.
UI::BoardUIController::RowView Row(Scene& scene, Transform& rows, int index) {
  UI::BoardUIController::RowView view;
  const std::string name = "BoardRow" + std::to_string(index);
  RectTransform& root = Band(scene, rows, name, 0, RowHeight, 0);
  view.root = &root.gameObject();
  Transform& t = root.transform();
  view.plate =
      &Fill(scene, t, name + " Plate").gameObject().AddComponent<Image>(Round(scene, 30), RowPlate);
  view.plate->SetRaycastTarget(false);  // drags reach the list
  view.medal = &Picture(scene, t, name + " Medal", Disc(scene, 76), {0, 0.5f}, {76, 76}, {72, 0});
  view.medal->PreserveAspect = false;
  // Shares the medal's centre, 72 from the left, so the number sits in the middle of the disc.
  view.rank = &Words(Node(scene, t, name + " Rank", {0, 0.5f}, {124, 70}, {72, 0}), "", 40, Ink);
  view.rank->BestFit = true;
  view.rank->MinFontSize = 22;
  RectTransform& frame =
      Panel(scene, t, name + " FlagBorder", {0, 0.5f}, {80, 56}, {176, 0}, PanelWhite, 8);
  frame.gameObject().GetComponent<Image>()->SetRaycastTarget(false);
  view.flagFrame = &frame.gameObject();
  // 72 x 48 inside the 80 x 56 frame leaves a border of 4 on each side.
  view.flag = &Node(scene, frame.transform(), name + " Flag", {0.5f, 0.5f}, {72, 48})
                   .gameObject()
                   .AddComponent<RawImage>();
  view.flag->SetRaycastTarget(false);
  // The name takes what the rank, the flag and the distance leave: narrower phones shrink it.
  RectTransform& nameBox = Node(scene, t, name + " Name", {0.5f, 0.5f}, {0, 70});
  // Keeps 232 free at the left and 262 at the right at any row width. In a row 1000 wide the box
  // is 1000 - 494 = 506 wide and its centre moves by -15 to 485, so it runs from 232 to 738. If
  // the flag or the score changes size, both numbers must change in the size and in the position
  // alike.
  nameBox.SetAnchors({0, 0.5f}, {1, 0.5f});
  nameBox.SetSizeDelta({-(232 + 262), 70});
  nameBox.SetAnchoredPosition({(232 - 262) / 2.0f, 0});
  view.name = &Words(nameBox, "", 44, Ink, ETextAnchor::MIDDLE_LEFT);
  view.name->BestFit = true;
  view.name->MinFontSize = 26;
  view.score = &Words(Node(scene, t, name + " Score", {1, 0.5f}, {236, 70}, {-142, 0}), "", 42, Ink,
                      ETextAnchor::MIDDLE_RIGHT);
  view.score->BestFit = true;
  view.score->MinFontSize = 26;
  root.gameObject().SetActive(false);
  return view;
}

}  // namespace

void BuildBoard(Scene& scene, UI::BoardUIController& screen) {
  Transform& root = screen.transform();
  RectTransform& dim = Fill(scene, root, "BoardBackdrop");
  dim.SetCoversWholeScreen(true);
  screen.fadeBG = &dim.gameObject().AddComponent<Image>(nullptr, Backdrop);

  RectTransform& sheet = Fill(scene, root, "BoardSheet");
  sheet.Stretch(Margin, Margin, Margin, Margin);
  Image& face = sheet.gameObject().AddComponent<Image>(Round(scene, 56), PanelWhite);
  face.UseGradient = true;
  face.BottomColor = Color::FromHex(0xE9EEF6);
  screen.sheet = &sheet;
  Transform& s = sheet.transform();

  // The title band, with the way out at its right.
  RectTransform& band = Band(scene, s, "BoardRibbon", 20, 150, 20);
  Image& bandFace =
      band.gameObject().AddComponent<Image>(Round(scene, 40), Color::FromHex(0xFFD25A));
  bandFace.UseGradient = true;
  bandFace.BottomColor = Color::FromHex(0xF2A516);
  bandFace.SetRaycastTarget(false);
  Picture(scene, band.transform(), "BoardTrophy", Icon(scene, screen_sprites::EGameIcon::TROPHY),
          {0, 0.5f}, {96, 96}, {84, 0});
  RectTransform& titleBox = Fill(scene, band.transform(), "BoardTitle");
  // Equal insets keep the title centred in the band while clearing both neighbours: the trophy
  // reaches 84 + 48 = 132 from the left, the close button 82 + 52 = 134 from the right.
  titleBox.Stretch(150, 0, 150, 0);
  Text& title = Words(titleBox, "LEADERBOARD", 68, Color::White());
  title.OutlineWidth = 4;
  title.OutlineColor = Color(0.45f, 0.25f, 0, 0.6f);
  title.BestFit = true;
  title.MinFontSize = 36;
  screen.closeButton = &RoundIconButton(scene, band.transform(), "BoardClose",
                                        Icon(scene, EIcon::CROSS), {1, 0.5f}, {-82, 0}, 104);

  // Tab fills the face pointer through its last argument. Both faces start in the unchosen colour;
  // the two tab colours are handed to the controller further down.
  screen.allTimeTab = &Tab(scene, s, "BoardAllTime", "ALL TIME", 0, screen.allTimeTabFace);
  screen.weekTab = &Tab(scene, s, "BoardThisWeek", "THIS WEEK", 1, screen.weekTabFace);
  screen.subtitle = &Words(Band(scene, s, "BoardSubtitle", 316, 50, 40), "", 34, Muted);
  screen.subtitle->BestFit = true;
  screen.subtitle->MinFontSize = 22;

  // The list: the viewport catches the finger's drags (its rows take no taps).
  RectTransform& viewport = Fill(scene, s, "BoardList");
  viewport.Stretch(30, ListBottom, 30, ListTop);
  // The Image is there to be hit by the pointer, not to be seen, hence an alpha just above zero.
  viewport.gameObject().AddComponent<Image>(nullptr, Color(1, 1, 1, 0.001f));
  ScrollRect& scroll = viewport.gameObject().AddComponent<ScrollRect>();
  scroll.Vertical = true;
  screen.list = &scroll;
  // Starts with no height, so the content has to be given one that covers the rows in use before
  // there is anything to scroll.
  RectTransform& rows = Band(scene, viewport.transform(), "BoardRows", 0, 0, 0);
  scroll.Content = &rows;
  screen.rows = &rows;
  // The top of the list, plus the player's neighbours on both sides, plus the player. With a top
  // of 10 and 2 around, that would be 10 + 4 + 1 = 15 rows.
  const int rowCount = Leaderboard::OnlineTop + 2 * Leaderboard::OnlineAround + 1;
  // Rows are appended, so rowViews[i] is the node "BoardRow" i only if the list was empty before;
  // building twice on one controller would double it.
  for (int i = 0; i < rowCount; ++i) screen.rowViews.push_back(Row(scene, rows.transform(), i));
  RectTransform& gap = Band(scene, rows.transform(), "BoardGap", 0, 60, 0);
  // Middle dots written as UTF-8 bytes. The spaces also end the hex escapes, which would otherwise
  // swallow any hex digit that followed.
  Words(gap, "\xC2\xB7 \xC2\xB7 \xC2\xB7", 56, Muted);
  gap.gameObject().SetActive(false);
  screen.gap = &gap.gameObject();
  // A child of the rows, so it scrolls with them; the message below hangs on the viewport and
  // stays put.
  RectTransform& footer = Band(scene, rows.transform(), "BoardFooter", 0, 100, 20);
  screen.footer = &Words(footer, "", 34, Muted);
  screen.footer->WordWrap = true;
  RectTransform& message = Fill(scene, viewport.transform(), "BoardMessage");
  message.Stretch(30, 0, 30, 0);
  screen.message = &Words(message, "", 44, Muted);
  screen.message->WordWrap = true;

  RectTransform& status = Node(scene, s, "BoardStatus", {0.5f, 0}, {0, 60});
  status.SetAnchors({0, 0}, {1, 0});
  status.SetPivot({0.5f, 0});
  status.SetSizeDelta({-80, 60});
  status.SetAnchoredPosition({0, 22});
  screen.status = &Words(status, "", 32, Muted);
  screen.status->BestFit = true;
  screen.status->MinFontSize = 20;

  screen.rowColor = RowPlate;
  screen.ownRowColor = OwnPlate;
  screen.inkColor = Ink;
  screen.ownInkColor = OwnInk;
  screen.tabColor = OtherTab;
  screen.chosenTabColor = ChosenTab;
  screen.medalColors[0] = Color::FromHex(0xF5B700);
  screen.medalColors[1] = Color::FromHex(0xA7B1BE);
  screen.medalColors[2] = Color::FromHex(0xCD7F32);
}

// The anchor is the menu's top left corner and the position is the button's centre: the left edge
// is 32 + 500 + 20 = 552, and half of the 150 width brings it to 627. Moving or resizing the
// player's card means changing these numbers too.
void BuildBoardButton(Scene& scene, Transform& mainMenu, UI::MainMenuUIController& menu) {
  // The player's card takes 500 x 150 from 32 in and 166 down; the button stands 20 to its right.
  Button& button =
      RaisedButton(scene, mainMenu, "board", {0, 1}, {150, 150}, {552 + 75, -166 - 75}, Gold, 40);
  // Raised by 16 to make room for the caption: the icon's lower edge is at 75 + 16 - 42 = 49, just
  // above the caption's top at 28 + 20 = 48.
  Picture(scene, button.transform(), "board Icon", Icon(scene, screen_sprites::EGameIcon::TROPHY),
          {0.5f, 0.5f}, {84, 84}, {0, 16});
  Text& caption =
      Label(scene, button.transform(), "board Caption", "BOARD", 30, {0.5f, 0}, {150, 40}, {0, 28});
  caption.OutlineWidth = 2;
  caption.OutlineColor = Color(0.45f, 0.25f, 0, 0.6f);
  menu.board = &button;
}
