// Backend sync through the real `longshot` binary (headless) and the real `longshot-server` on a
// free loopback port with a fresh SQLite file: which way a start goes (restore or upload), the
// overlay and refusal of downloaded values, a restore that does not finish, a failed upload, the
// leaderboard, a player who loses the data folder and gets the profile back, and a profile that
// cannot be read.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>

#include "platform/settings.h"
#include "tests/server/server_support.h"

namespace {

struct GameRun {
  GameOutput game;
  Json state;    // the --dump-state document
  Json profile;  // the profile stored in the data folder after the run
  bool Has(const std::string& fragment) const {
    return game.output.find(fragment) != std::string::npos;
  }
};

class BackendSyncTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(server.Failure(), ""); }

  /// Plays `seconds` headless on `dir` as the development device `device`, with `script`.
  GameRun Play(const TempDir& dir, const std::string& device, double seconds,
               const std::string& script = {}) {
    const std::filesystem::path dump = dir.Path() / "state.json";
    std::string arguments = "--headless --data-dir '" + (dir.Path() / "data").string() +
                            "' --backend " + server.Url() + " --device-id " + device +
                            " --seconds " + std::to_string(seconds) + " --dump-state '" +
                            dump.string() + "'";
    if (!script.empty()) {
      const std::filesystem::path file = dir.Path() / "script.txt";
      std::ofstream(file) << script;
      arguments += " --script '" + file.string() + "'";
    }
    GameRun run;
    run.game = RunGame(arguments);
    EXPECT_TRUE(EveryClickReached(run.game));
    run.state = ReadJson(dump);
    run.profile = StoredProfileIn(dir.Path() / "data");
    return run;
  }

  /// Gives the device's account these statistics and user data, as an earlier install left them.
  void Seed(const std::string& device, const Json& statistics, const Json& data) {
    ASSERT_EQ(SeedAccount(server, device, statistics, data), "");
  }

  /// What the server holds for the device: {"statistics": {name: value}, "data": {key: value}}.
  Json Held(const std::string& device) { return HeldFor(server.Url(), device); }

  int Uploads() { return server.Count("put_statistics") + server.Count("put_user_data"); }

  void FailNext(const std::string& route, int count = 1) {
    ASSERT_EQ(Call(server.Url(), "POST", "/v1/test/fail",
                   Json{{"route", route}, {"status", 503}, {"count", count}}.dump())
                  .status,
              200);
  }

  ServerProcess server{{"--test-faults"}};
};

const Json SeededStatistics = Json::parse(R"([
  {"name":"top_distance","value":812}, {"name":"top_height","value":20},
  {"name":"top_speed","value":31}, {"name":"top_accuracy","value":4},
  {"name":"level_power","value":12}, {"name":"level_bounce","value":9},
  {"name":"level_player","value":11}])");

TEST_F(BackendSyncTest, AFirstStartOnADeviceWithAnAccountRestoresItAndUploadsNothing) {
  Seed("phone-1", SeededStatistics,
       {{"currency_soft", "12345"},
        {"currency_hard", "7x"},                        // not a number: the local 0 stays
        {"unlocked_clothing", "11111111111111111111"},  // longer: only the local 16 are written
        {"unlocked_football", "11"},                    // shorter: the first two change
        {"unlocked_faces", "1a"}});                     // not 0/1: the local string stays
  const int before = Uploads();
  TempDir dir;
  const GameRun run = Play(dir, "phone-1", 3);
  ASSERT_EQ(run.game.exitCode, 0) << run.game.output;
  EXPECT_TRUE(run.Has("BackendService: user authenticated: True")) << run.game.output;
  EXPECT_EQ(Uploads(), before) << "nothing is uploaded during the restore";
  const Json& stats = run.profile["Statistics"];
  EXPECT_EQ(stats["TopDistance"], 812);
  EXPECT_EQ(stats["TopHeight"], 20);
  EXPECT_EQ(stats["TopSpeed"], 31);
  EXPECT_EQ(stats["Accuracy"], 4);
  EXPECT_EQ(stats["PowerLevel"], 12);
  EXPECT_EQ(stats["BounceLevel"], 9);
  EXPECT_EQ(stats["Level"], 10) << "worked out from the levels, 6 + 4";
  const Json& inventory = run.profile["Inventory"];
  EXPECT_EQ(inventory["SoftCurrency"], 12345);
  EXPECT_EQ(inventory["HardCurrency"], 0);
  EXPECT_EQ(inventory["ClothingUnlockedData"], "1111111111111111");
  EXPECT_EQ(inventory["FootballUnlockedData"], "1100000000000000");
  EXPECT_EQ(inventory["FaceUnlockedData"], "1000000000000000");
  EXPECT_TRUE(run.Has("\"currency_hard\" from the backend is not a decimal 32-bit integer"));
  EXPECT_TRUE(run.Has("\"unlocked_faces\" from the backend holds characters other than"));
  EXPECT_EQ(run.state["profile"], run.profile) << "the live profile is the stored one";
  EXPECT_EQ(run.state["backend"]["restorePending"], false);
}

TEST_F(BackendSyncTest, AFreshDeviceMakesItsAccountAndEveryStartUploadsTheLocalProfile) {
  TempDir dir;
  const GameRun first = Play(dir, "phone-2", 2);
  ASSERT_EQ(first.game.exitCode, 0) << first.game.output;
  Json held = Held("phone-2");
  EXPECT_EQ(held["playerId"], first.state["backend"]["playerId"]) << "the account it made";
  EXPECT_EQ(held["statistics"].size(), 7u);
  EXPECT_EQ(held["statistics"]["level_power"], first.profile["Statistics"]["PowerLevel"]);
  EXPECT_EQ(held["data"]["currency_soft"], "0");
  EXPECT_EQ(held["data"]["unlocked_faces"], first.profile["Inventory"]["FaceUnlockedData"]);

  // The server's copy changes behind the device's back; the next start uploads the local one
  // again: its user data is put back, its lower level refused (a level never falls).
  Seed("phone-2", Json::parse(R"([{"name":"level_power","value":50}])"),
       {{"currency_soft", "999999"}});
  const int refused = server.Count("put_statistics", 422);
  const GameRun second = Play(dir, "phone-2", 2);
  ASSERT_EQ(second.game.exitCode, 0) << second.game.output;
  held = Held("phone-2");
  EXPECT_EQ(server.Count("put_statistics", 422), refused + 1) << "the start's upload went out";
  EXPECT_EQ(held["statistics"]["level_power"], 50) << "and its lower level was refused";
  EXPECT_EQ(held["data"]["currency_soft"], "0");
  EXPECT_EQ(second.profile["Inventory"]["SoftCurrency"], 0) << "and keeps its own";
}

TEST_F(BackendSyncTest, ARestoreThatDoesNotFinishUploadsNothingAndIsTakenUpAtTheNextStart) {
  Seed("phone-3", SeededStatistics, {{"currency_soft", "4321"}});
  const int before = Uploads();
  FailNext("get_user_data");
  TempDir dir;
  // The new player picks a coach while the restore is unfinished: a save that must stay local.
  const GameRun first = Play(dir, "phone-3", 3, "at 0.5 click Orrin\nat 0.7 click acceptButton\n");
  ASSERT_EQ(first.game.exitCode, 0) << first.game.output;
  EXPECT_TRUE(first.Has("BackendService: restore pending; statistics not uploaded"))
      << first.game.output;
  EXPECT_EQ(Uploads(), before) << "the fresh profile must not replace the account's";
  EXPECT_EQ(first.profile["Coach"]["name"], "Orrin") << "the save itself went on";
  EXPECT_EQ(first.profile["Statistics"]["TopDistance"], 812) << "the statistics were merged";
  EXPECT_EQ(first.profile["Inventory"]["SoftCurrency"], 0) << "the user data was not";
  {
    StoredSettings store(dir.Path() / "data");
    EXPECT_TRUE(store.HasKey("_backendRestorePending"));
  }

  // The local document exists now, but the flag makes this start restore again.
  const GameRun second = Play(dir, "phone-3", 2);
  ASSERT_EQ(second.game.exitCode, 0) << second.game.output;
  EXPECT_EQ(Uploads(), before);
  EXPECT_EQ(second.profile["Inventory"]["SoftCurrency"], 4321);
  EXPECT_EQ(second.profile["Coach"]["name"], "Orrin");
  StoredSettings store(dir.Path() / "data");
  EXPECT_FALSE(store.HasKey("_backendRestorePending")) << "both merged: the flag is gone";
}

TEST_F(BackendSyncTest, AFailedUserDataUploadStopsTheRunsUploadsWhileSavesGoOn) {
  TempDir dir;
  ASSERT_EQ(Play(dir, "phone-4", 1).game.exitCode, 0);  // account and local profile exist
  FailNext("put_user_data");
  const int statistics = server.Count("put_statistics");
  // Two saves through the settings popup (its Close saves), after the start's failed upload.
  // The second opening waits out the first one's 1.5 s closing, whose backdrop covers the gear.
  const GameRun run = Play(dir, "phone-4", 6,
                           "at 1.0 click Settings\nat 2.0 click Music\nat 2.2 click Close\n"
                           "at 4.0 click Settings\nat 5.0 click Music\nat 5.2 click Close\n");
  ASSERT_EQ(run.game.exitCode, 0) << run.game.output;
  EXPECT_EQ(server.Count("put_user_data", 503), 1);
  EXPECT_EQ(server.Count("put_statistics"), statistics + 1) << "only the start's upload";
  EXPECT_EQ(run.state["backend"]["authenticated"], false);
  EXPECT_EQ(run.profile["Settings"]["MusicOn"], true) << "toggled twice, saved locally";
  EXPECT_EQ(run.state["profile"], run.profile);
}

TEST_F(BackendSyncTest, WithoutAReachableBackendTheGamePlaysLocally) {
  TempDir dir;
  // No backend at all: the start-up wait runs its full 5 s of game time.
  const std::string offline =
      "--headless --data-dir '" + (dir.Path() / "offline").string() + "' --seconds ";
  EXPECT_FALSE(
      RunGame("env -u LONGSHOT_BACKEND " + std::string(LONGSHOT_BINARY) + " " + offline + "4.9")
          .output.empty());
  const GameOutput early = RunGame(offline + "4.9");
  EXPECT_EQ(early.output.find("user authenticated"), std::string::npos) << early.output;
  const GameOutput late = RunGame(offline + "5.1");
  EXPECT_NE(late.output.find("BackendService: user authenticated: False"), std::string::npos)
      << late.output;
  // A server that is gone: the login fails at once, is logged, and the game goes on offline.
  std::string gone;
  {
    ServerProcess stopped;
    gone = stopped.Url();
  }
  const GameOutput failed = RunGame("--headless --data-dir '" + (dir.Path() / "gone").string() +
                                    "' --backend " + gone + " --seconds 5.1");
  EXPECT_EQ(failed.exitCode, 0);
  EXPECT_NE(failed.output.find("BackendService: no answer from the backend"), std::string::npos)
      << failed.output;
  EXPECT_NE(failed.output.find("BackendService: user authenticated: False"), std::string::npos);
}

TEST_F(BackendSyncTest, APlayerWhoLosesTheDataFolderGetsTheProfileBack) {
  TempDir dir;
  const GameRun played = Play(dir, "phone-5", 26,
                              "at 0.5 click Orrin\nat 0.7 click acceptButton\n"
                              "at 2.5 click perfectTapBtn\nat 24 click retry\n");
  ASSERT_EQ(played.game.exitCode, 0) << played.game.output;
  const Json& stats = played.profile["Statistics"];
  const Json& inventory = played.profile["Inventory"];
  ASSERT_GT(inventory["SoftCurrency"].get<int>(), 0) << "the shot was paid";
  const Json held = Held("phone-5");
  EXPECT_EQ(held["statistics"]["top_distance"], stats["TopDistance"]);
  EXPECT_EQ(held["data"]["currency_soft"], std::to_string(inventory["SoftCurrency"].get<int>()));
  // The record reached the server's board once the statistics holding it were stored.
  const HttpAnswer board = Call(server.Url(), "GET", "/v1/boards/distance?top=1");
  ASSERT_EQ(board.body["top"].size(), 1u) << played.game.output;
  EXPECT_EQ(board.body["top"][0]["player_id"], held["playerId"]);
  EXPECT_EQ(board.body["top"][0]["score"], stats["TopDistance"]);

  std::filesystem::remove_all(dir.Path() / "data");
  const GameRun back = Play(dir, "phone-5", 2);
  ASSERT_EQ(back.game.exitCode, 0) << back.game.output;
  EXPECT_EQ(back.profile["Statistics"]["TopDistance"], stats["TopDistance"]);
  EXPECT_EQ(back.profile["Statistics"]["TopSpeed"], stats["TopSpeed"]);
  EXPECT_EQ(back.profile["Inventory"], inventory);
  EXPECT_EQ(back.state["backend"]["playerId"], held["playerId"]);
}

}  // namespace

namespace {

TEST_F(BackendSyncTest, AProfileThatCannotBeReadIsNeitherUploadedNorRestoredInto) {
  Seed("phone-9", SeededStatistics, {{"currency_soft", "12345"}});
  const int before = Uploads();
  TempDir dir;
  // A read error on the stored profile (a folder stands where its file belongs).
  std::filesystem::create_directories(dir.Path() / "data" / "_playerData.value");
  const GameRun run =
      Play(dir, "phone-9", 7, "at 5.5 click Settings\nat 6.0 click Close\n");  // a save
  EXPECT_EQ(WEXITSTATUS(run.game.exitCode), 3) << run.game.output;
  EXPECT_TRUE(run.Has("BackendService: user authenticated: True")) << run.game.output;
  EXPECT_EQ(Uploads(), before) << "the stand-in profile must not replace the account's";
  EXPECT_EQ(Held("phone-9")["data"]["currency_soft"], "12345");
  EXPECT_EQ(run.state["progress"]["temporary"], true);
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "data" / "_playerData.value"));
}

}  // namespace
