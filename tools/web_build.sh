#!/usr/bin/env bash
# Builds the WebAssembly game into build-web/ with Debian's emscripten: index.html (our own page),
# longshot.js, longshot.wasm and longshot.data (the content files and a cut-down font), and what
# makes it an app to install and play offline: manifest.webmanifest, the icons (drawn by the game's
# own renderer in the native build, build/icons/, which this builds when they are missing or
# older than what draws them) and the service worker sw.js, keyed by a hash of all of it. Bullet is
# compiled from Debian's source package that tools/setup.sh unpacks into the cache folder; its
# objects stay in build-web/ and are only rebuilt when the flags change. The compile runs through a
# generated Ninja file, so sources build in parallel and only what changed is rebuilt. Each file
# the server sends compressed is kept beside itself compressed with brotli and with gzip
# (FILE.br, FILE.gz); prints the download's size both ways against its budgets. The sources are
# those of the native build's lists (cmake/sources.cmake), so a new file or folder reaches both
# builds.
#   tools/web_build.sh [--jobs N] [--profile]
# --profile keeps the functions' names in the WebAssembly, for the browser's profiler (the first-
# frame bench's --profile); build again without it before measuring size.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
profile=""
while [ $# -gt 0 ]; do
  case $1 in
    --jobs) jobs=$2; shift 2 ;;
    --profile) profile="--profiling-funcs"; shift ;;
    *) echo "usage: tools/web_build.sh [--jobs N] [--profile]"; exit 2 ;;
  esac
done

command -v em++ >/dev/null || { echo "web build: em++ not installed (tools/setup.sh)"; exit 1; }
# Debian's emscripten finds its JavaScript tools (acorn) through NODE_PATH; its cache is frozen, so
# EM_CACHE stays unset.
export NODE_PATH=/usr/share/nodejs
unset EM_CACHE

cache=${LONGSHOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/longshot}
bullet=$cache/bullet/src/src
[ -f "$bullet/btBulletDynamicsAll.cpp" ] ||
  { echo "web build: no Bullet source in $cache/bullet (run tools/setup.sh)"; exit 1; }
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
[ -f "$font" ] || { echo "web build: $font missing (fonts-dejavu-core)"; exit 1; }

out=build-web
mkdir -p "$out/obj" "$out/include" "$out/data/content" "$out/data/font"
# Header-only libraries: expose just their folders, never the host's /usr/include.
ln -sfn /usr/include/nlohmann "$out/include/nlohmann"
ln -sfn /usr/include/stb "$out/include/stb"

# The font, cut to the characters the game can show (printable Latin-1: names are typed by players;
# the dash and the ellipsis of the game's own texts), without its hinting programs (half the
# file), which the game's rasteriser never runs. Cut again when the system's font is newer or the
# cut changes.
cut="--unicodes=U+0020-007E,U+00A0-00FF,U+2014,U+2026 --no-hinting"
if [ ! -s "$out/data/font/DejaVuSans-Bold.ttf" ] || [ "$font" -nt "$out/data/font/DejaVuSans-Bold.ttf" ] ||
  [ "$(cat "$out/font.cut" 2>/dev/null)" != "$cut" ]; then
  # shellcheck disable=SC2086 # the cut's options, split
  /usr/bin/python3 -m fontTools.subset "$font" $cut \
    --output-file="$out/data/font/DejaVuSans-Bold.ttf" 2>"$out/font.log" ||
    { cat "$out/font.log"; echo "web build: the font could not be cut (python3-fonttools)"; exit 1; }
  echo "$cut" >"$out/font.cut"
fi
rm -f "$out"/data/content/*.json
cp content/*.json "$out/data/content/"

# The sources are the native build's lists (cmake/sources.cmake) with the browser's backends.
cmake -DOUT="$out/sources.txt" -P cmake/web_sources.cmake
sources=$(cat "$out/sources.txt")
# Code that runs once or seldom and paints nothing pixel by pixel is compiled for size (-Oz): the
# scene's and the screens' builders, the content's readers, the stored and sent JSON, the network,
# the ads, the test scripts and the state dump (150 KB less WebAssembly: 12 KB brotli, 23 KB gzip);
# and the screens' and menus' controllers, the model and the game controller, which answer taps and
# events rather than work through every frame (another 78 KB: 9 KB brotli, 19 KB gzip), and the
# audio system, which hands a few voices their gain each frame.
size_sources="content/screen_builder.cpp content/game_scene.cpp content/customisation_layouts.cpp
  content/playercard_menu_layout.cpp content/item_button_templates.cpp content/catalogue_loader.cpp
  content/content_file.cpp content/tuning.cpp app/game_world.cpp app/state_dump.cpp
  app/layout_report.cpp app/web_main.cpp platform/stb/png_writer.cpp core/player_data.cpp
  platform/local/local_ad_network.cpp platform/leaderboard.cpp platform/backend_client.cpp
  core/backend_service.cpp platform/script.cpp platform/stored_json.cpp platform/option_parser.cpp
  content/board_layout.cpp screens/board_ui_controller.cpp content/camera_rig_loader.cpp
  content/tap_models_loader.cpp screens/settings_menu_ui_controller.cpp screens/popup_ui_controller.cpp
  screens/coach_ui_controller.cpp screens/game_over_ui_controller.cpp screens/share_button.cpp
  screens/rewarded_video_ad_button.cpp screens/advertisement_service.cpp screens/upgrade_button.cpp
  screens/upgrade_cost_helper.cpp screens/string_ext.cpp screens/first_game_hints.cpp
  screens/currency_container.cpp screens/main_menu_ui_controller.cpp
  customisation/character_menu_ui_controller.cpp customisation/football_menu_ui_controller.cpp
  customisation/item_buy_popup_menu_ui_controller.cpp customisation/playercard_menu_ui_controller.cpp
  customisation/unlockable_button.cpp customisation/unlockable_body_button.cpp
  customisation/unlockable_card_bg_button.cpp customisation/unlockable_clothing_button.cpp
  customisation/unlockable_coach_button.cpp customisation/unlockable_country_button.cpp
  customisation/unlockable_football_button.cpp core/game_model.cpp game/game_controller.cpp
  content/item_pictures.cpp content/short_screen_placement.cpp content/width_fit.cpp
  customisation/playercard.cpp customisation/playercard_coach_card.cpp screens/in_game_ui_controller.cpp
  platform/audio.cpp"

# Link-time optimisation throughout. The game's code is optimised for speed (-O2): its start-up
# paints textures, sprites and sounds pixel by pixel and sample by sample, which at -Oz (no
# inlining) took twice as long and held back the first frame; Bullet, barely used before the first
# shot, stays at -Oz. The game catches exceptions (bad content, a failed routine), so it keeps them,
# as WebAssembly exceptions; Bullet uses none and is built without. Every class is hidden from
# outside the program, so the link sees every call of a virtual function and drops those no call
# can reach (76 KB of WebAssembly). As in the native release build, assert() is compiled out
# (-DNDEBUG), with the messages and source paths it kept in the download. After the link's own
# optimiser, the WebAssembly optimiser runs its size pipeline on the result (-Os after -O2: it
# folds and shares code the compiler's inlining left repeated; 9 KB brotli, 11 KB gzip). Browsers
# all have TextDecoder, and the game reads no errno from the runtime.
game_opt=${LONGSHOT_WEB_OPT:--O2}
vtables="-fvisibility=hidden -fwhole-program-vtables -fvirtual-function-elimination"
game_flags="$game_opt -flto $vtables -std=c++20 -fwasm-exceptions -Wall -Wextra -Wno-deprecated-experimental-coroutine \
  -I$root -isystem $root/$out/include -isystem $root/$out/include/stb -isystem $bullet \
  -DNDEBUG -DLONGSHOT_CONTENT_DIR=\\\"/content\\\" -DLONGSHOT_FONT_DIR=\\\"/font\\\""
bullet_flags="-Oz -flto $vtables -std=c++17 -fno-exceptions -w -I$bullet"
# The page makes the WebGL context while the files arrive (Module.preinitializedWebGLContext) and
# the game takes it over; the GL layer turns on no extension by itself (the game asks for the one
# it reads), nor emulates what WebGL 2 lacks of OpenGL ES 3 (client-side arrays, mapped buffers:
# the renderer uses neither).
link_flags="$game_opt -flto -fwhole-program-vtables $profile -fwasm-exceptions -sUSE_GLFW=3 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 \
  -sGL_PREINITIALIZED_CONTEXT=1 -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0 -sBINARYEN_EXTRA_PASSES=-Os -sTEXTDECODER=2 \
  -sSUPPORT_ERRNO=0 -lopenal -lidbfs.js -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 \
  -sFETCH=1 -sFETCH_SUPPORT_INDEXEDDB=0 \
  -sENVIRONMENT=web -sEXPORTED_FUNCTIONS=_main,_longshot_dump_state,_malloc,_free \
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString \
  --pre-js $root/platform/web/page.js --pre-js $root/platform/web/text_entry.js --preload-file $root/$out/data/content@/content \
  --preload-file $root/$out/data/font@/font"

{
  echo "ninja_required_version = 1.10"
  echo "rule cxx"
  echo "  command = em++ $game_flags -MMD -MF \$out.d -c \$in -o \$out"
  echo "  depfile = \$out.d"
  echo "  deps = gcc"
  echo "  description = em++ \$in"
  echo "rule cxx_size"
  echo "  command = em++ ${game_flags/$game_opt/-Oz} -MMD -MF \$out.d -c \$in -o \$out"
  echo "  depfile = \$out.d"
  echo "  deps = gcc"
  echo "  description = em++ -Oz \$in"
  echo "rule bullet"
  echo "  command = em++ $bullet_flags -c \$in -o \$out"
  echo "  description = em++ (Bullet) \$in"
  echo "rule link"
  echo "  command = em++ $link_flags \$in -o \$out && node $root/tools/web_minify.mjs \$out"
  echo "  description = link \$out"
  echo "rule copy"
  echo "  command = cp \$in \$out"
  objects=""
  for unit in btLinearMathAll btBulletCollisionAll btBulletDynamicsAll; do
    echo "build obj/bullet/$unit.o: bullet $bullet/$unit.cpp"
    objects+=" obj/bullet/$unit.o"
  done
  for source in $sources; do
    object="obj/${source%.cpp}.o"
    rule=cxx
    case " $(echo $size_sources) " in *" $source "*) rule=cxx_size ;; esac
    echo "build $object: $rule $root/$source"
    objects+=" $object"
  done
  data=$(ls "$out"/data/content/*.json "$out"/data/font/*.ttf | sed "s|^$out/||" | tr '\n' ' ')
  echo "build longshot.js | longshot.wasm longshot.data: link$objects | $root/platform/web/page.js $root/platform/web/text_entry.js $root/tools/web_minify.mjs $data"
  echo "build index.html: copy $root/platform/web/index.html"
  echo "default longshot.js index.html"
} >"$out/build.ninja.new"
# Rewritten only when it changed, so Ninja keeps its record of what is up to date.
cmp -s "$out/build.ninja.new" "$out/build.ninja" || mv "$out/build.ninja.new" "$out/build.ninja"
rm -f "$out/build.ninja.new"

if ! ninja -C "$out" -j "$jobs" >"$out/ninja.log" 2>&1; then
  grep -v "^\[" "$out/ninja.log" | head -100
  echo "web build: failed"
  exit 1
fi
if grep -q "warning:" "$out/ninja.log"; then
  grep -B2 -A4 "warning:" "$out/ninja.log" | head -60
  echo "web build: warnings (treated as failures)"
  exit 1
fi

# The app around the game: the manifest, the icons and the service worker. The icons come from
# the native build's icon target (its renderer draws them offscreen, with no display); a fresh
# checkout configures that build first. Their PNGs are squeezed losslessly when optipng is here.
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if ! cmake --build build --target icons -j "$jobs" >"$out/icons.log" 2>&1; then
  tail -30 "$out/icons.log"
  echo "web build: the icons could not be drawn"
  exit 1
fi
cp platform/web/manifest.webmanifest "$out/"
for icon in icon-192.png icon-512.png icon-maskable-512.png apple-touch-icon.png; do
  if [ ! -s "$out/$icon" ] || [ "build/icons/$icon" -nt "$out/$icon" ]; then
    cp "build/icons/$icon" "$out/$icon"
    if command -v optipng >/dev/null; then optipng -quiet -o2 "$out/$icon"; fi
  fi
done
node tools/web_offline.mjs "$out"
# Every file sent compressed is kept compressed beside itself (brotli and gzip), which prints the
# download's size both ways against its budgets.
node tools/web_compress.mjs "$out"
