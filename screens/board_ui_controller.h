// The board screen: the game server's distance board, of all time and of this week, each with its
// best fifty players and the player's own row (marked) with the five above and below it. The page
// kept from the last read shows at once with its age, and a fresh one is asked for, which replaces
// it when it arrives (the leaderboard service reads it through the backend client, off the main
// thread); offline the kept page stays and the screen says so; without a game server it says that
// boards need the online game. Opens over the screen that asked for it (the main menu, or the
// game-over card after a record), sliding up over a dimmed backdrop, and closes itself. The scene
// assembly makes its rows once; they are filled again whenever what they show changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base_ui_controller.h"
#include "platform/backend_client.h"
#include "platform/math.h"

class Button;
class GameObject;
class Image;
class RawImage;
class RectTransform;
class ScrollRect;
class Text;

namespace Code::Game::UI {

class BoardUIController : public Base::BaseUIController {
 public:
  /// One row of the list: its plate, the rank (on a medal for the first three), the flag, the
  /// name and the distance.
  struct RowView {
    GameObject* root = nullptr;
    Image* plate = nullptr;
    Image* medal = nullptr;
    Text* rank = nullptr;
    GameObject* flagFrame = nullptr;  // the flag on its white border; hidden without a flag
    RawImage* flag = nullptr;
    Text* name = nullptr;
    Text* score = nullptr;
  };

  // --- scene data ---
  Image* fadeBG = nullptr;
  RectTransform* sheet = nullptr;  // the panel that slides up; everything else is on it
  Button* closeButton = nullptr;
  Button* allTimeTab = nullptr;
  Button* weekTab = nullptr;
  Image* allTimeTabFace = nullptr;  // the tabs' faces take the chosen or the other colour
  Image* weekTabFace = nullptr;
  Text* subtitle = nullptr;  // what the tab shows: every player's best, or when the week ends
  Text* status = nullptr;    // how old the page is, offline, ...
  Text* message = nullptr;   // in the list's place when there is no row to show
  ScrollRect* list = nullptr;
  RectTransform* rows = nullptr;  // the list's content, rows from its top
  std::vector<RowView> rowViews;  // as many as a page can fill
  GameObject* gap = nullptr;      // the dots between the best rows and the player's
  Text* footer = nullptr;         // under the rows: how to get on the board, a score in review
  Color rowColor, ownRowColor, tabColor, chosenTabColor, inkColor, ownInkColor;
  Color medalColors[3];

  /// Height of a row with the space below it (canvas units).
  static constexpr float RowPitch = 112;
  static constexpr float FadeAlpha = 0.75f;  // the backdrop's while open
  static constexpr float FadeTime = 0.3f;    // s
  static constexpr float SlideTime = 0.45f;  // s
  static constexpr float HiddenY = -2400;    // the sheet's local y while closed (below the screen)

  /// Shows the board of `period` (the tabs call it): the kept page at once, and a fresh one asked
  /// for.
  void ShowTab(EBoardPeriod period);
  EBoardPeriod ShownTab() const { return shownTab; }

  // --- what is shown (the state dump and tests read it) ---
  /// Rows filled, top and neighbourhood together (the gap not counted).
  int RowsShown() const { return rowsShown; }
  /// Index among the shown rows of the player's own row, or -1.
  int OwnRow() const { return ownRow; }
  const std::vector<BoardRow>& ShownRows() const { return shownRows; }
  std::string StatusText() const;
  std::string MessageText() const;
  std::string SubtitleText() const;
  /// How far the list is scrolled: 0 at its top, 1 at its end.
  float ScrollPosition() const;

  /// "Updated just now", "Updated 1 minute ago", "Updated 5 minutes ago", "... 3 hours ago", ...
  static std::string UpdatedText(std::int64_t ageSeconds);
  /// "Ends in 3 days", "Ends in 1 day 5 h", "Ends in 5 h 12 min", "Ends in 12 min", ...
  static std::string EndsInText(std::int64_t seconds);
  /// When the week that holds `now` ends: the next Monday 00:00 UTC (seconds since 1970 UTC).
  static std::int64_t WeekEndAfter(std::int64_t now);

 protected:
  void OnInitialize() override;
  Routine HandleScreenOpening() override;
  Routine HandleScreenClosing() override;
  void Update() override;

 private:
  /// Fills the screen from the leaderboard's page and status for the shown tab.
  void Refresh();
  void FillRows(const BoardPage& page);
  void FillRow(RowView& view, const BoardRow& row, bool own, float y);
  /// Scrolls so that the player's row stands in the middle of the list (or the top shows).
  void ScrollToOwnRow();
  void Ask();

  EBoardPeriod shownTab = EBoardPeriod::ALL_TIME;
  bool showing = false;  // from the opening sequence to the closing one
  bool scrolledByPlayer = false;
  bool pendingScroll = false;
  std::uint64_t shownVersion = ~std::uint64_t{0};
  std::int64_t shownMinute = -1;
  int rowsShown = 0;
  int ownRow = -1;
  std::vector<BoardRow> shownRows;
  int openings = 0;
};

}  // namespace Code::Game::UI
