/*
 * Builds shell command lines for the game binary, runs them and turns what they leave on disk into
 * JSON. PlayScript writes the script, plays it through RunGame and only then reads the dump.
 * StoreProfile and StoredProfileIn go through StoredSettings under the same key, so one can seed
 * the folder that a run starts from and the other can read what the run left.
 */
#include "tests/support/game_runs.h"

#include <fstream>
#include <sstream>

#include "platform/settings.h"
#include "tests/test_support.h"

GameOutput RunGame(const std::string& arguments) {
  const std::string command = std::string(LONGSHOT_BINARY) + " " + arguments + " 2>&1";
  const CommandRun run = RunAndCapture(command);
  GameOutput result;
  result.output = run.Output;
  result.exitCode = run.Status;
  return result;
}

ScriptedRun PlayScript(const std::filesystem::path& files, const std::filesystem::path& data,
                       const std::string& name, const std::string& script, double seconds,
                       const std::string& options) {
  const std::filesystem::path scriptPath = files / (name + ".txt");
  const std::filesystem::path dumpPath = files / (name + ".json");
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the game opens it.
  std::ofstream(scriptPath) << script;
  ScriptedRun run;
  static_cast<GameOutput&>(run) =
      RunGame("--headless" + (options.empty() ? "" : " " + options) + " --data-dir '" +
              data.string() + "' --seconds " + std::to_string(seconds) + " --script '" +
              scriptPath.string() + "' --dump-state '" + dumpPath.string() + "'");
  run.state = ReadJson(dumpPath);
  return run;
}

::testing::AssertionResult EveryClickReached(const GameOutput& run) {
  if (run.output.find("click \"") == std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "a scripted click did not reach its button\n"
                                       << run.output;
}

Json ReadJson(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // The last argument turns parse exceptions off, so a file that did not open, read here as empty
  // text, gives a discarded value.
  return Json::parse(text.str(), nullptr, false);
}

void StoreProfile(const std::filesystem::path& folder,
                  const std::function<void(Code::Game::PlayerData&)>& edit) {
  Code::Game::PlayerData data;
  if (edit) edit(data);
  StoredSettings(folder).SetString(Code::Game::PlayerData::StoreKey, data.ToJson());
}

Json StoredProfileIn(const std::filesystem::path& folder) {
  return Json::parse(StoredSettings(folder).GetString(Code::Game::PlayerData::StoreKey), nullptr,
                     false);
}
