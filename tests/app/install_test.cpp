// `cmake --install` into a fresh prefix, as a packager or a user would: both programs, the content
// beside them, the desktop entry, the icons and the AppStream metainfo (checked by Debian's own
// validators), the version from the build, and the installed game run headless from a folder far
// from the source tree, reading the installed content and logging in to the installed server
// through its installed HTTP module.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/capture.h"
#include "platform/json.h"
#include "tests/server/server_support.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

struct Ran {
  int exitCode = -1;
  std::string output;
};

/// Runs a shell command (already quoted) in `folder`, with its output.
Ran Shell(const std::string& command, const fs::path& folder = fs::current_path()) {
  const std::string line = "cd '" + folder.string() + "' && timeout 120 " + command + " 2>&1";
  Ran ran;
  FILE* pipe = popen(line.c_str(), "r");
  if (!pipe) return ran;
  std::array<char, 4096> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe)) ran.output += buffer.data();
  ran.exitCode = pclose(pipe);
  return ran;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(InstallTest, AnInstalledCopyDescribesItselfAndRunsFromAnyFolder) {
  TempDir prefixDir, elsewhereDir;
  const fs::path prefix = prefixDir.Path(), elsewhere = elsewhereDir.Path();
  const std::string id = LONGSHOT_APP_ID;
  const Ran install = Shell("cmake --install '" + std::string(LONGSHOT_BUILD_DIR) + "' --prefix '" +
                            prefix.string() + "'");
  ASSERT_EQ(install.exitCode, 0) << install.output;

  for (const char* program : {"bin/longshot", "bin/longshot-server"})
    EXPECT_TRUE(fs::exists(prefix / program)) << program;
  EXPECT_EQ(Shell("find '" + prefix.string() + "' -name liblongshot_http.so").output,
            (prefix / LONGSHOT_INSTALL_LIBDIR / "longshot/liblongshot_http.so").string() + "\n")
      << "the game's HTTP module, once, where the game looks for it";
  for (const auto& file : fs::directory_iterator(fs::path(LONGSHOT_CONTENT_DIR))) {
    if (file.path().extension() != ".json") continue;
    EXPECT_TRUE(fs::exists(prefix / "share/longshot/content" / file.path().filename()))
        << file.path().filename();
  }
  for (const int size : {48, 64, 128, 192, 256, 512}) {
    const std::string edge = std::to_string(size);
    Picture icon;
    std::string error;
    const fs::path path =
        prefix / "share/icons/hicolor" / (edge + "x" + edge) / "apps" / (id + ".png");
    ASSERT_TRUE(ReadPng(path, icon, &error)) << error;
    EXPECT_EQ(icon.Width, size);
    EXPECT_EQ(icon.Height, size);
  }

  // The desktop entry and the metainfo pass Debian's validators and name each other and the icon.
  const fs::path desktop = prefix / "share/applications" / (id + ".desktop");
  const fs::path metainfo = prefix / "share/metainfo" / (id + ".metainfo.xml");
  const Ran desktopCheck = Shell("desktop-file-validate '" + desktop.string() + "'");
  EXPECT_EQ(desktopCheck.exitCode, 0) << desktopCheck.output;
  const Ran appstream = Shell("appstreamcli validate --no-net '" + metainfo.string() + "'");
  EXPECT_EQ(appstream.exitCode, 0) << appstream.output;
  EXPECT_NE(Read(desktop).find("Icon=" + id + "\n"), std::string::npos);
  const std::string description = Read(metainfo);
  EXPECT_NE(description.find("<launchable type=\"desktop-id\">" + id + ".desktop</launchable>"),
            std::string::npos);
  EXPECT_NE(description.find("<release version=\"" LONGSHOT_VERSION "\""), std::string::npos);

  // Both programs say the build's version; the game runs headless from another folder on the
  // content installed beside it.
  EXPECT_EQ(Shell("'" + (prefix / "bin/longshot").string() + "' --version", elsewhere).output,
            "longshot " LONGSHOT_VERSION "\n");
  EXPECT_EQ(
      Shell("'" + (prefix / "bin/longshot-server").string() + "' --version", elsewhere).output,
      "longshot-server " LONGSHOT_VERSION "\n");
  const fs::path data = elsewhere / "data", dump = elsewhere / "state.json";
  const Ran game =
      Shell("'" + (prefix / "bin/longshot").string() + "' --headless --frames 30 --data-dir '" +
                data.string() + "' --dump-state '" + dump.string() + "'",
            elsewhere);
  ASSERT_EQ(game.exitCode, 0) << game.output;
  EXPECT_NE(game.output.find("Content from " + (prefix / "share/longshot/content").string()),
            std::string::npos)
      << game.output;
  const Json state = Json::parse(Read(dump), nullptr, false);
  ASSERT_TRUE(state.is_object()) << Read(dump);
  EXPECT_EQ(state.value("frames", 0), 30);
  EXPECT_TRUE(state["profile"].is_object()) << "a profile made from the installed catalogue";
  EXPECT_TRUE(fs::exists(data)) << "the profile is kept where it was told";

  // Online, the installed game opens the installed HTTP module at its first request and signs in
  // to the installed server.
  ServerSettings serverSettings;
  serverSettings.Binary = (prefix / "bin/longshot-server").string();
  ServerProcess server(serverSettings);
  ASSERT_EQ(server.Failure(), "");
  const Ran online =
      Shell("'" + (prefix / "bin/longshot").string() + "' --headless --seconds 2 --backend " +
                server.Url() + " --device-id install-1 --data-dir '" +
                (elsewhere / "online").string() + "'",
            elsewhere);
  EXPECT_EQ(online.exitCode, 0) << online.output;
  EXPECT_NE(online.output.find("BackendService: user authenticated: True"), std::string::npos)
      << online.output;
  EXPECT_EQ(server.Count("login"), 1) << server.Log();
}

}  // namespace
