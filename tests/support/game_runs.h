// Runs of the real `longshot` binary for the scenario tests: a run with its output and exit code,
// a headless run of a script that dumps its state, and the profile a run starts from or left on
// disk.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/player_data.h"
#include "platform/json.h"

/// The game binary's output (stdout and stderr together) and exit code.
struct GameOutput {
  int exitCode = -1;
  std::string output;
};

/// Runs the game with `arguments` (already shell-safe) and collects what it printed.
GameOutput RunGame(const std::string& arguments);

/// A scripted run and the state it dumped at its end (discarded when the dump is not JSON).
struct ScriptedRun : GameOutput {
  Json state;
};

/// Plays `script` headless for `seconds` on the data folder `data`. The script and the dump are
/// `files`/`name`.txt and .json; `options` (shell-safe) go straight after --headless.
ScriptedRun PlayScript(const std::filesystem::path& files, const std::filesystem::path& data,
                       const std::string& name, const std::string& script, double seconds,
                       const std::string& options = {});

/// Success when the run refused no scripted click (the script player's warning quotes the button:
/// `click "NAME"`); the failure carries the run's output.
::testing::AssertionResult EveryClickReached(const GameOutput& run);

/// The JSON document in `path` (discarded when the file is missing or not JSON).
Json ReadJson(const std::filesystem::path& path);

/// Stores a profile made from the defaults and `edit` in `folder`, as a previous run would have.
void StoreProfile(const std::filesystem::path& folder,
                  const std::function<void(Code::Game::PlayerData&)>& edit = {});

/// The profile document a run left in the data folder `folder` (discarded when there is none).
Json StoredProfileIn(const std::filesystem::path& folder);
