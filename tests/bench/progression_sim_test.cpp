// The progression simulator as a designer runs it: a short run's table (its columns, levels that
// rise one by one from 1, figures that make sense, play time that only grows) and its plot, and the
// usage text for options it cannot take.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/capture.h"
#include "tests/test_support.h"

namespace {

// Runs the simulator binary and checks what it prints and draws. Simulate returns the exit status
// with the merged output; the first test sorts those lines into header, remarks and Row records,
// then compares neighbouring rows and opens the plot. The second test looks only at the status and
// the usage text.
struct SimRun {
  int status = -1;
  std::string out;
};

SimRun Simulate(const std::string& arguments) {
  const CommandRun command =
      RunAndCapture(std::string(LONGSHOT_PROGRESSION_SIM) + " " + arguments + " 2>&1");
  SimRun run;
  run.out = command.Output;
  run.status = command.ExitCode();
  return run;
}

// The fields follow the order of the table's columns, as the sscanf below fills them from left to
// right.
struct Row {
  int level = 0, shots = 0;
  double coins = 0, distance = 0, reachedMinutes = 0;
};

/// Where a colour of the plot shows in one column of the picture: the rows (from the bottom) of its
/// lowest and highest pixel, or none.
std::optional<std::pair<int, int>> RowsOf(const Picture& picture, int x, const int rgb[3]) {
  std::optional<std::pair<int, int>> rows;
  for (int y = 0; y < picture.Height; ++y) {
    const std::uint8_t* p = &picture.Rgb[(static_cast<std::size_t>(y) * picture.Width + x) * 3];
    if (p[0] != rgb[0] || p[1] != rgb[1] || p[2] != rgb[2]) continue;
    if (!rows) rows = {y, y};
    rows->second = y;
  }
  return rows;
}

/// The columns a colour shows in, and its rows in each.
std::map<int, std::pair<int, int>> ColumnsOf(const Picture& picture, const int rgb[3]) {
  std::map<int, std::pair<int, int>> columns;
  for (int x = 0; x < picture.Width; ++x)
    if (const auto rows = RowsOf(picture, x, rgb)) columns[x] = *rows;
  return columns;
}

TEST(ProgressionSimTest, AShortRunPrintsOneRowPerLevelAndAPlot) {
  TempDir dir;
  const auto plot = dir.Path() / "progression.png";
  const SimRun run = Simulate("--to-level 3 --skill 1,0,0,0 --plot '" + plot.string() + "'");
  ASSERT_EQ(run.status, 0) << run.out;

  std::istringstream lines(run.out);
  std::string line;
  std::vector<Row> rows;
  bool header = false, summary = false;
  double totalMinutes = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("# skill PERFECT,WELLDONE,OKAY,BAD = 1,0,0,0", 0) == 0) continue;
    if (line.find("level") != std::string::npos) {
      std::istringstream columns(line);
      std::vector<std::string> names;
      for (std::string name; columns >> name;) names.push_back(name);
      EXPECT_EQ(names, (std::vector<std::string>{"level", "shots", "coins_per_shot", "distance_m",
                                                 "reached_min"}));
      header = true;
      continue;
    }
    if (line.rfind("# ", 0) == 0) {
      int shots = 0;
      summary =
          std::sscanf(line.c_str(), "# %d shots, %lf minutes of play", &shots, &totalMinutes) == 2;
      continue;
    }
    Row row;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %lf %lf %lf", &row.level, &row.shots, &row.coins,
                          &row.distance, &row.reachedMinutes),
              5)
        << "a table row: " << line;
    rows.push_back(row);
  }
  EXPECT_TRUE(header);
  EXPECT_TRUE(summary);
  ASSERT_EQ(rows.size(), 3u) << run.out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].level, static_cast<int>(i) + 1) << "levels rise one at a time";
    if (i > 0) {
      EXPECT_GT(rows[i].reachedMinutes, rows[i - 1].reachedMinutes) << "play time only grows";
    }
    if (i + 1 < rows.size()) {
      EXPECT_GT(rows[i].shots, 0) << "a level is left by playing";
      EXPECT_GE(rows[i].coins, 500) << "every PERFECT shot pays";
      EXPECT_GT(rows[i].distance, 100) << "a PERFECT shot carries past 100 m";
    }
  }
  ASSERT_GT(totalMinutes, rows[1].reachedMinutes);

  // The plot draws the table: in its upper panel the minutes to reach each level, a curve that
  // rises from level 1 (no play yet) to the last (all of it), as far at level 2 as the table says;
  // in its lower panel the minutes spent at each level, a bar each but the last (left at once).
  Picture picture;
  ASSERT_TRUE(ReadPng(plot, picture));
  const int curveColour[3] = {40, 90, 200}, barColour[3] = {230, 120, 40};
  const std::map<int, std::pair<int, int>> curve = ColumnsOf(picture, curveColour);
  ASSERT_GT(curve.size(), 100u) << "a curve across the plot";
  const int left = curve.begin()->first, right = curve.rbegin()->first;
  const auto heightAt = [&](int x) {
    const auto rows = curve.at(x);
    return (rows.first + rows.second) / 2.0;
  };
  for (auto at = curve.begin(); std::next(at) != curve.end(); ++at)
    EXPECT_GE(heightAt(std::next(at)->first), heightAt(at->first))
        << "the curve rises with the level, at column " << at->first;
  const double rise = heightAt(right) - heightAt(left);
  EXPECT_GT(rise, picture.Height / 4) << "from no play to all of it";
  const int levelTwo = (left + right) / 2;  // the levels stand evenly along the axis
  ASSERT_TRUE(curve.count(levelTwo));
  EXPECT_NEAR((heightAt(levelTwo) - heightAt(left)) / rise, rows[1].reachedMinutes / totalMinutes,
              0.02)
      << "level 2 reached after " << rows[1].reachedMinutes << " of " << totalMinutes << " min";

  const std::map<int, std::pair<int, int>> bars = ColumnsOf(picture, barColour);
  ASSERT_FALSE(bars.empty()) << "bars of the minutes at each level";
  const int barBottom = bars.begin()->second.first;
  const auto barHeightAt = [&](int x) {
    const auto found = bars.find(x);
    return found == bars.end() ? 0 : found->second.second - found->second.first + 1;
  };
  const double atOne = rows[1].reachedMinutes, atTwo = rows[2].reachedMinutes - atOne;
  const int barOne = barHeightAt(left + 2), barTwo = barHeightAt(levelTwo + 2);
  ASSERT_GT(barOne + barTwo, 0);
  EXPECT_NEAR(static_cast<double>(barTwo) / (barOne + barTwo), atTwo / (atOne + atTwo), 0.02)
      << "bars of " << atOne << " and " << atTwo << " min: " << barOne << " and " << barTwo
      << " pixels";
  EXPECT_EQ(barHeightAt(right + 2), 0) << "the last level is left at once";
  for (const auto& [x, rowsOfBar] : bars) EXPECT_EQ(rowsOfBar.first, barBottom) << "one baseline";
}

TEST(ProgressionSimTest, OptionsItCannotTakeGetTheUsage) {
  // The table starts at level 1, so a target of 1 leaves nothing to climb; 1,2 gives two of four
  // shares, 0,0,0,0 leaves no shot to pick, and --seed lacks its value.
  for (const char* arguments : {"--to-level 1", "--to-level 100", "--skill 1,2", "--skill 0,0,0,0",
                                "--skill -1,1,1,1", "--dt 0", "--colour blue", "--seed"}) {
    const SimRun run = Simulate(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_NE(run.out.find("usage: progression_sim"), std::string::npos) << arguments;
  }
}

}  // namespace
