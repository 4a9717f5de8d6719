/*
 * Runs the real game in a window on a private Xvfb display and lets a test work it from outside.
 * OpenWindowGame brings up the display, then Start launches the game on it; the display server and
 * the game are two child processes that WindowGame stops when it is destroyed. Input goes in
 * through xdotool, while results come back as screen pixels, a log file and a JSON state dump that
 * the wait functions poll.
 */
#include "tests/scenario/window_game.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/game_runs.h"
#include "tests/support/needs.h"

namespace window_test {

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

Clock::time_point In(double seconds) {
  return Clock::now() +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Compares the three low bytes one by one and ignores higher bits. With tolerance 8, 0x102030
// matches 0x182030 (16 against 24) but not 0x192030 (a difference of 9).
bool Near(unsigned long pixel, unsigned long colour, int tolerance) {
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>((pixel >> shift) & 0xFF);
    const int b = static_cast<int>((colour >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

// Xvfb chooses a free display number itself and writes it to the pipe once it accepts connections,
// so the read below also waits for the server to be up.
WindowGame::WindowGame(int w, int h) : width(w), height(h) {
  int fds[2];
  if (pipe(fds) != 0) return;
  xvfb = fork();
  if (xvfb == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size.c_str(), "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent must drop its copy of the write end: if Xvfb fails to start, the read then meets
  // end of file instead of blocking forever.
  close(fds[1]);
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) return;
  name = ":" + number;
  screen = std::make_unique<XScreen>(name);
}

WindowGame::~WindowGame() {
  // The clients go before their server: first the game, then this process's own connection, and
  // Xvfb last.
  if (game > 0) {
    kill(game, SIGTERM);
    waitpid(game, nullptr, 0);
  }
  screen.reset();
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
}

void WindowGame::Start(const std::string& arguments,
                       const std::function<void(Code::Game::PlayerData&)>& edit) {
  StoreProfile(dir.Path() / "data", edit);
  dump = dir.Path() / "state.json";
  // The shell's exec puts the game in the shell's process, so the SIGTERM sent to the forked pid
  // reaches the game itself.
  const std::string command = std::string("exec '") + LONGSHOT_BINARY + "' --data-dir '" +
                              (dir.Path() / "data").string() + "' --dump-state '" + dump.string() +
                              "' --dump-every 1 --seconds 60 --window " + std::to_string(width) +
                              "x" + std::to_string(height) + " " + arguments + " >'" +
                              (dir.Path() / "log.txt").string() + "' 2>&1";
  game = fork();
  if (game == 0) {
    setenv("DISPLAY", name.c_str(), 1);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
}

bool WindowGame::Xdo(const std::string& arguments) const {
  return std::system(("DISPLAY=" + name + " xdotool " + arguments + " >/dev/null").c_str()) == 0;
}

// A dump that is not yet a JSON object just means another poll. A timeout records a non-fatal
// failure and returns a null Json, so the caller carries on and must check the result.
Json WindowGame::WaitFor(const std::function<bool(const Json&)>& done, const std::string& what,
                         double limit) const {
  const Clock::time_point until = In(limit);
  Json state;
  while (Clock::now() < until) {
    state = ReadJson(dump);
    if (state.is_object() && done(state)) return state;
    Sleep(0.01);
  }
  ADD_FAILURE() << "waited " << limit << " s for " << what << "; the last state:\n"
                << (state.is_object() ? state.dump(2) : "none") << "\nthe game's log:\n"
                << Log();
  return Json();
}

Json WindowGame::WaitFrames(const Json& state, int frames) const {
  // From a dump at frame 120, 5 more frames means waiting for 125 or later; without a valid
  // earlier state, the first readable dump will do.
  const long long until = state.is_object() ? state["frames"].get<long long>() + frames : 0;
  return WaitFor([&](const Json& now) { return now["frames"].get<long long>() >= until; },
                 std::to_string(frames) + " more frames");
}

std::string WindowGame::Log() const {
  std::ifstream in(dir.Path() / "log.txt");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<unsigned long> WindowGame::Row(int y, int x, int length) const {
  return screen->Row(x, y, length < 0 ? width : length);
}

std::vector<unsigned long> WindowGame::Column(int x) const { return screen->Column(x, 0, height); }

bool Tap(const WindowGame& window, int x, int y) {
  return window.Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) +
                    " mousedown 1 mouseup 1");
}

void OpenWindowGame(std::unique_ptr<WindowGame>& window, int width, int height) {
  // Skips and fatal assertions return from this function alone, so a caller has to check for them
  // before using the window.
  if (!DisplayTestsWanted()) GTEST_SKIP() << "needs Xvfb and xdotool: set LONGSHOT_DISPLAY_TESTS=1";
  if (std::system("command -v xdotool >/dev/null && command -v Xvfb >/dev/null") != 0)
    LONGSHOT_LACKING("xdotool and Xvfb (tools/setup.sh installs them)");
  window = std::make_unique<WindowGame>(width, height);
  ASSERT_TRUE(window->Ready()) << "no private X display could be started";
}

}  // namespace window_test
