// The progression simulator as a designer runs it: a short run's table (its columns, levels that
// rise one by one from 1, figures that make sense, play time that only grows) and its plot, and the
// usage text for options it cannot take.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/capture.h"
#include "tests/test_support.h"

namespace {

struct SimRun {
  int status = -1;
  std::string out;
};

SimRun Simulate(const std::string& arguments) {
  const CommandRun command =
      RunCommand(std::string(LONGSHOT_PROGRESSION_SIM) + " " + arguments + " 2>&1");
  SimRun run;
  run.out = command.Output;
  run.status = command.ExitCode();
  return run;
}

struct Row {
  int level = 0, shots = 0;
  double coins = 0, distance = 0, reachedMinutes = 0;
};

TEST(ProgressionSimTest, AShortRunPrintsOneRowPerLevelAndAPlot) {
  TempDir dir;
  const auto plot = dir.Path() / "progression.png";
  const SimRun run = Simulate("--to-level 3 --skill 1,0,0,0 --plot '" + plot.string() + "'");
  ASSERT_EQ(run.status, 0) << run.out;

  std::istringstream lines(run.out);
  std::string line;
  std::vector<Row> rows;
  bool header = false, summary = false;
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
      summary = line.find(" shots, ") != std::string::npos &&
                line.find(" minutes of play") != std::string::npos;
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
  Picture picture;
  ASSERT_TRUE(ReadPng(plot, picture));
  EXPECT_EQ(picture.Width, 800);
  EXPECT_EQ(picture.Height, 600);
}

TEST(ProgressionSimTest, OptionsItCannotTakeGetTheUsage) {
  for (const char* arguments : {"--to-level 1", "--to-level 100", "--skill 1,2", "--skill 0,0,0,0",
                                "--skill -1,1,1,1", "--dt 0", "--colour blue", "--seed"}) {
    const SimRun run = Simulate(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_NE(run.out.find("usage: progression_sim"), std::string::npos) << arguments;
  }
}

}  // namespace
