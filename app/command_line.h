// The `longshot` command line: how a run is played (window or headless), for how long, with which
// data folder, seed, screen, script, and what it leaves behind (state dump, screenshot).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/local/local_ad_network.h"

struct CommandLine {
  bool Headless = false;
  std::filesystem::path DataDirectory;  // empty: the user's data folder
  std::optional<double> Seconds;        // run for this much game time, then exit
  std::optional<long long> Frames;      // run this many frames, then exit
  std::optional<float> FixedDelta;      // frame delta (s); headless default 1/60
  unsigned long long Seed = 1;
  int ScreenWidth = 1080, ScreenHeight = 1920;  // headless screen; sets the camera's aspect
  int WindowWidth = 540, WindowHeight = 960;    // window size
  bool ScreenGiven = false;
  std::filesystem::path Script;
  std::filesystem::path DumpState;
  std::optional<long long> DumpEvery;  // also write the dump every this many frames while running
  std::filesystem::path Screenshot;
  /// The game server ("http://host:port" or "https://..."); empty: no backend, the game plays
  /// offline.
  std::string BackendUrl;
  /// Certificates an https:// backend's must be signed by; empty: the system's.
  std::filesystem::path BackendCaFile;
  /// The identifier the development login uses; empty: the installation's stable identifier.
  std::string DeviceId;
  std::optional<ETestAdMode> AdMode;  // the test ad network's mode; none: content/ads.json's
  std::optional<float> AdLoadDelay;   // s until an advert is loaded; none: content/ads.json's
  bool ShowHelp = false;
  bool ShowVersion = false;
};

/// Parses the arguments; on a bad argument returns none and sets `error`. Without --backend the
/// environment variable LONGSHOT_BACKEND names the server.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error);
std::string CommandLineUsage();
/// "longshot 1.2.3": the version the build was given (the project's, in CMakeLists.txt).
std::string VersionLine();
/// The user's data folder: $XDG_DATA_HOME/longshot, else ~/.local/share/longshot, else
/// ./longshot-data.
std::filesystem::path DefaultDataDirectory();
