/*
 * Fills and moves the leaderboard screen from what the Leaderboard service holds. Opening or
 * tapping a tab goes through ShowTab, which asks for a fresh page, draws the kept one and scrolls
 * to the player's row. While the screen shows, Update polls the service and draws again when its
 * version or the minute changes. Refresh chooses the texts and hands the page to FillRows, which
 * lays the reused row views from the top down and records the row that ScrollToOwnRow brings into
 * view.
 */
#include "screens/board_ui_controller.h"

#include <algorithm>

#include "core/game_model.h"
#include "platform/game_object.h"
#include "platform/leaderboard.h"
#include "platform/numbers.h"
#include "platform/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"

namespace Code::Game::UI {

namespace {

constexpr std::string_view Board = Leaderboard::DistanceBoard;
constexpr float GapHeight = 70;  // the dots between the best rows and the player's
constexpr std::int64_t Minute = 60, Hour = 3600, Day = 86400;

std::string Plural(std::int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Writes only when the text differs, so the repeated refreshes leave unchanged labels alone; a
// label missing from the scene is skipped.
void SetText(Text* label, std::string_view text) {
  if (label && label->GetText() != text) label->SetText(text);
}

std::string TextOf(const Text* label) { return label ? label->GetText() : std::string(); }

}  // namespace

// --- words ---------------------------------------------------------------------------------------

std::string BoardUIController::UpdatedText(std::int64_t age) {
  // A negative age, from a clock behind the page's fetch time, also ends up here.
  if (age < Minute) return "Updated just now";
  if (age < Hour) return "Updated " + Plural(age / Minute, "minute", "minutes") + " ago";
  // Hours are used up to two days, so 100000 s reads "27 hours ago" and 172800 s is the first to
  // read "2 days ago".
  if (age < 2 * Day) return "Updated " + Plural(age / Hour, "hour", "hours") + " ago";
  return "Updated " + Plural(age / Day, "day", "days") + " ago";
}

std::string BoardUIController::EndsInText(std::int64_t seconds) {
  if (seconds < Minute) return "Ends in under a minute";
  if (seconds < Hour) return "Ends in " + std::to_string(seconds / Minute) + " min";
  if (seconds < Day)
    return "Ends in " + std::to_string(seconds / Hour) + " h " +
           std::to_string(seconds % Hour / Minute) + " min";
  // For example 100000 s is one day with 13600 s left, which gives "Ends in 1 day 3 h"; the
  // remaining minutes are dropped.
  if (seconds < 2 * Day) return "Ends in 1 day " + std::to_string(seconds % Day / Hour) + " h";
  return "Ends in " + std::to_string(seconds / Day) + " days";
}

std::int64_t BoardUIController::WeekEndAfter(std::int64_t now) {
  // Rounds down for times before 1970 too, where plain division would round towards zero: -1 gives
  // day -1, not day 0.
  const std::int64_t days = now >= 0 ? now / Day : (now - Day + 1) / Day;
  // Day 0 gives 3, as its Monday was three days earlier, so its week ends at day 4 (345600 s).
  // Exactly at a Monday's midnight this is 0 and the result is the following Monday, a full week
  // on. The second % 7 keeps negative days within 0 to 6.
  const std::int64_t sinceMonday = ((days + 3) % 7 + 7) % 7;  // 1970-01-01 was a Thursday
  return (days - sinceMonday + 7) * Day;
}

// --- start-up and navigation -------------------------------------------------------------------

void BoardUIController::OnInitialize() {
  BaseUIController::OnInitialize();
  // The closing routine waits CloseAnimTime before it switches the canvas group off, so it must
  // last as long as the sheet's slide.
  CloseAnimTime = SlideTime;
  if (closeButton) closeButton->AddListener([this] { BaseUIController::Close(0); });
  if (allTimeTab) allTimeTab->AddListener([this] { ShowTab(EBoardPeriod::ALL_TIME); });
  if (weekTab) weekTab->AddListener([this] { ShowTab(EBoardPeriod::THIS_WEEK); });
  if (sheet) sheet->transform().SetLocalPosition({0, HiddenY, 0});
  Close(0);
}

void BoardUIController::ShowTab(EBoardPeriod period) {
  shownTab = period;
  // The new tab has not been scrolled yet, so a page that arrives later may bring the player's row
  // into view again.
  scrolledByPlayer = false;
  Ask();
  Refresh();
  // Must come after Refresh, which sets ownRow, the row positions and the content height used for
  // the scroll target.
  ScrollToOwnRow();
}

void BoardUIController::Ask() {
  if (Leaderboard* board = scene().TryService<Leaderboard>()) board->RefreshOnline(Board, shownTab);
}

Routine BoardUIController::HandleScreenOpening() {
  ++openings;
  // Set before the wait below, so Update already takes in a fresh page while the opening is
  // pending.
  showing = true;
  // The kept page is on screen in the frame the board opens; the fresh one follows.
  ShowTab(EBoardPeriod::ALL_TIME);
  co_await WaitForSeconds{OpenAnimTime};
  SetCanvasGroupActive(true);
  if (Tweens* tweens = scene().TryService<Tweens>()) {
    if (fadeBG) tweens->Fade(*fadeBG, FadeAlpha, FadeTime);
    if (sheet) tweens->LocalMoveY(sheet->transform(), 0, SlideTime).SetEase(EEase::OUT_CUBIC);
  }
}

Routine BoardUIController::HandleScreenClosing() {
  const int openingsBefore = openings;
  showing = false;
  if (Tweens* tweens = scene().TryService<Tweens>()) {
    if (sheet) tweens->LocalMoveY(sheet->transform(), HiddenY, SlideTime).SetEase(EEase::IN_CUBIC);
    if (fadeBG) tweens->Fade(*fadeBG, 0, FadeTime);
  }
  co_await WaitForSeconds{CloseAnimTime};
  // Opened again while this closing waited: the newer opening decides.
  if (openings != openingsBefore) co_return;
  SetCanvasGroupActive(false);
}

void BoardUIController::Update() {
  if (!showing) return;
  if (list && list->IsDragging()) scrolledByPlayer = true;
  Leaderboard* board = scene().TryService<Leaderboard>();
  if (!board) return;
  // A read asked for during the login goes once the login is in.
  if (board->OnlineStatus(Board, shownTab) == EOnlineBoardStatus::CONNECTING) Ask();
  // The minute check keeps the page's age and the week's countdown moving without new data: going
  // from 119 s to 120 s changes the minute from 1 to 2 and redraws once.
  if (board->OnlineVersion() == shownVersion && board->Now() / Minute == shownMinute) return;
  // Refresh overwrites both values. The old row index is needed because a player whose row has
  // gone from the fresh page still needs a scroll, which then goes to the top.
  const int ownBefore = ownRow;
  const std::uint64_t versionBefore = shownVersion;
  Refresh();
  // A fresh page puts the player's row in view again, unless the player has scrolled meanwhile.
  if (shownVersion != versionBefore && !scrolledByPlayer && (ownRow >= 0 || ownBefore >= 0))
    ScrollToOwnRow();
}

// --- filling -------------------------------------------------------------------------------------

void BoardUIController::Refresh() {
  Leaderboard* board = scene().TryService<Leaderboard>();
  const bool week = shownTab == EBoardPeriod::THIS_WEEK;
  if (allTimeTabFace) allTimeTabFace->SetColor(week ? tabColor : chosenTabColor);
  if (weekTabFace) weekTabFace->SetColor(week ? chosenTabColor : tabColor);
  const EOnlineBoardStatus state =
      board ? board->OnlineStatus(Board, shownTab) : EOnlineBoardStatus::NO_BACKEND;
  const std::int64_t now = board ? board->Now() : 0;
  shownVersion = board ? board->OnlineVersion() : 0;
  shownMinute = now / Minute;

  const OnlineBoard* kept = board ? board->Online(Board, shownTab) : nullptr;
  // A week's page kept from a week that has ended is not this week's board.
  if (kept && week && kept->Page.EndsAt <= now) kept = nullptr;
  // Without a usable page for the week, the countdown comes from the clock alone.
  const std::int64_t weekEnd = kept && week ? kept->Page.EndsAt : WeekEndAfter(now);
  SetText(subtitle, week ? EndsInText(weekEnd - now) : "Every player's farthest shot");

  // A kept page wins over the offline and refused messages, which then only prefix the age line.
  // With rows to show, the message stays empty.
  std::string words;
  if (state == EOnlineBoardStatus::NO_BACKEND)
    words = "Boards need the online game.\nPlay online to see where you stand.";
  else if (!kept && state == EOnlineBoardStatus::OFFLINE)
    words = "You're offline.\nThe board shows once you're back online.";
  else if (!kept && state == EOnlineBoardStatus::REFUSED)
    words = "The board can't be loaded right now.\nTry again in a moment.";
  else if (!kept)
    words = "Loading the board\xE2\x80\xA6";
  else if (kept->Page.Top.empty())
    words = week ? "No one has kicked this week yet.\nBe the first!"
                 : "No one is on this board yet.\nBe the first!";
  SetText(message, words);

  std::string age;
  if (kept && state != EOnlineBoardStatus::NO_BACKEND) {
    age = UpdatedText(now - kept->FetchedAt);
    if (state == EOnlineBoardStatus::OFFLINE) age = "Offline \xC2\xB7 " + age;
    if (state == EOnlineBoardStatus::REFUSED) age = "Not updated \xC2\xB7 " + age;
  }
  SetText(status, age);
  // An empty page is passed when nothing may be shown, which hides the rows left from the previous
  // fill.
  FillRows(kept && state != EOnlineBoardStatus::NO_BACKEND ? kept->Page : BoardPage{});
  if (footer && kept && state != EOnlineBoardStatus::NO_BACKEND) {
    const std::optional<BoardRow>& own = kept->Page.Own;
    SetText(footer, !own          ? (week ? "Kick this week to get on this week's board"
                                          : "Kick to get on the board")
                    : own->Hidden ? "Your best is checked before others see it"
                                  : "");
  } else {
    SetText(footer, "");
  }
}

// Lays the best rows, then the neighbourhood, into the fixed row views; y starts at 0 and falls as
// rows are added. Rows beyond the number of views are cut off.
void BoardUIController::FillRows(const BoardPage& page) {
  const std::string own = page.Own ? page.Own->PlayerId : std::string();
  shownRows.clear();
  shownRows.insert(shownRows.end(), page.Top.begin(), page.Top.end());
  const std::size_t topCount = shownRows.size();
  shownRows.insert(shownRows.end(), page.Around.begin(), page.Around.end());
  if (shownRows.size() > rowViews.size()) shownRows.resize(rowViews.size());

  ownRow = -1;
  float y = 0;
  for (std::size_t i = 0; i < rowViews.size(); ++i) {
    RowView& view = rowViews[i];
    if (i >= shownRows.size()) {
      if (view.root) view.root->SetActive(false);
      continue;
    }
    // Reached only when a neighbourhood row exists. With 50 best rows the dots stand at y -5600
    // and the next row at -5670.
    if (i == topCount) {
      // The dots stand where the ranks jump from the best rows to the player's neighbourhood.
      if (gap) {
        gap->SetActive(true);
        if (RectTransform* rect = gap->GetComponent<RectTransform>())
          rect->SetAnchoredPosition({0, y});
      }
      y -= GapHeight;
    }
    // Without an own row in the page the id is empty, and the check keeps it from matching a row
    // whose id is empty too.
    const bool mine = !own.empty() && shownRows[i].PlayerId == own;
    if (mine) ownRow = static_cast<int>(i);
    FillRow(view, shownRows[i], mine, y);
    y -= RowPitch;
  }
  if (gap && shownRows.size() <= topCount) gap->SetActive(false);
  rowsShown = static_cast<int>(shownRows.size());
  if (footer) {
    if (RectTransform* rect = footer->GetComponent<RectTransform>())
      rect->SetAnchoredPosition({0, y - 20});
    y -= footer->GetText().empty() ? 0 : RowPitch;
  }
  // y has gone down from 0, so its negative is the content's height, which also bounds the scroll
  // in ScrollToOwnRow.
  if (rows) rows->SetSizeDelta({rows->SizeDelta().x, -y});
}

void BoardUIController::FillRow(RowView& view, const BoardRow& row, bool own, float y) {
  if (view.root) {
    view.root->SetActive(true);
    if (RectTransform* rect = view.root->GetComponent<RectTransform>())
      rect->SetAnchoredPosition({0, y});
  }
  if (view.plate) view.plate->SetColor(own ? ownRowColor : rowColor);
  // Limits the rank to 1 to 3, so that the index into medalColors stays within 0 to 2.
  const bool medal = row.Rank >= 1 && row.Rank <= 3;
  if (view.medal) {
    view.medal->gameObject().SetActive(medal);
    if (medal) view.medal->SetColor(medalColors[row.Rank - 1]);
  }
  SetText(view.rank, FormatN0(row.Rank));
  if (view.rank) view.rank->SetColor(medal ? Color::White() : own ? ownInkColor : inkColor);
  SetText(view.name, row.Name);
  if (view.name) view.name->SetColor(own ? ownInkColor : inkColor);
  SetText(view.score, FormatN0(static_cast<double>(row.Score)) + " m");
  if (view.score) view.score->SetColor(own ? ownInkColor : inkColor);
  if (view.flag) {
    std::shared_ptr<Texture> flag;
    // An unknown country code or a missing model leaves the flag null. The texture is still set,
    // so a reused row doesn't keep an earlier player's flag.
    if (const std::optional<ECountry> country = CountryFromCode(row.Country); country && Model)
      for (const auto& each : Model->Countries)
        if (each->CountryCode == *country) flag = each->Texture;
    // Must read the pointer before the next line moves it away.
    if (view.flagFrame) view.flagFrame->SetActive(flag != nullptr);
    view.flag->SetTexture(std::move(flag));
  }
}

void BoardUIController::ScrollToOwnRow() {
  if (!list || !rows) return;
  list->StopMovement();
  float target = 0;
  if (ownRow >= 0) {
    const RectTransform* view = list->GetComponent<RectTransform>();
    const float viewHeight = view ? view->Rect().Height : 0;
    const RectTransform* row =
        rowViews[static_cast<std::size_t>(ownRow)].root->GetComponent<RectTransform>();
    // Rows lie at negative y, so a row at -1120 has its middle at 1176; in a view 800 high the
    // target is 776.
    const float middle = -row->AnchoredPosition().y + RowPitch / 2;
    // The inner max keeps the upper bound at 0 or more when the content is shorter than the view,
    // since std::clamp requires its bounds in order.
    target =
        std::clamp(middle - viewHeight / 2, 0.0f, std::max(rows->SizeDelta().y - viewHeight, 0.0f));
  }
  rows->SetAnchoredPosition({rows->AnchoredPosition().x, target});
}

// --- what is shown -------------------------------------------------------------------------------

std::string BoardUIController::StatusText() const { return TextOf(status); }
std::string BoardUIController::MessageText() const { return TextOf(message); }
std::string BoardUIController::SubtitleText() const { return TextOf(subtitle); }
float BoardUIController::ScrollPosition() const { return list ? list->NormalizedPosition() : 0; }

}  // namespace Code::Game::UI
