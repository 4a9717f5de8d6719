#!/usr/bin/env bash
# Builds the WebAssembly game into build-web/ with Debian's emscripten: index.html (our own page),
# longshot.js, longshot.wasm and longshot.data (the content files and a cut-down font), and what
# makes it an app to install and play offline: manifest.webmanifest, the icons (drawn by the game's
# own renderer in the native build, build/icons/, which this builds when they are missing or
# older than what draws them) and the service worker sw.js, keyed by a hash of all of it. Bullet is
# compiled from Debian's source package that tools/setup.sh unpacks into the cache folder; its
# objects stay in build-web/ and are only rebuilt when the flags change. The compile runs through a
# generated Ninja file, so sources build in parallel and only what changed is rebuilt. Prints the
# download's size, gzip-compressed, against its budget. The sources are those of the native build's
# lists (cmake/sources.cmake), so a new file or folder reaches both builds.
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

# The font, cut to the characters the game can show: printable Latin-1 (names are typed by
# players), the dash and the ellipsis of the game's own texts.
glyphs=U+0020-007E,U+00A0-00FF,U+2014,U+2026
if [ ! -s "$out/data/font/DejaVuSans-Bold.ttf" ] || [ "$font" -nt "$out/data/font/DejaVuSans-Bold.ttf" ] ||
  [ "$(cat "$out/font.glyphs" 2>/dev/null)" != "$glyphs" ]; then
  /usr/bin/python3 -m fontTools.subset "$font" --unicodes="$glyphs" \
    --output-file="$out/data/font/DejaVuSans-Bold.ttf" 2>"$out/font.log" ||
    { cat "$out/font.log"; echo "web build: the font could not be cut (python3-fonttools)"; exit 1; }
  echo "$glyphs" >"$out/font.glyphs"
fi
rm -f "$out"/data/content/*.json
cp content/*.json "$out/data/content/"

# The sources are the native build's lists (cmake/sources.cmake) with the browser's backends.
cmake -DOUT="$out/sources.txt" -P cmake/web_sources.cmake
sources=$(cat "$out/sources.txt")

# Link-time optimisation throughout. The game's code is optimised for speed (-O2): its start-up
# paints textures, sprites and sounds pixel by pixel and sample by sample, which at -Oz (no
# inlining) took twice as long and held back the first frame; Bullet, barely used before the first
# shot, stays at -Oz. The game catches exceptions (bad content, a failed routine), so it keeps them,
# as WebAssembly exceptions; Bullet uses none and is built without.
game_opt=${LONGSHOT_WEB_OPT:--O2}
game_flags="$game_opt -flto -std=c++20 -fwasm-exceptions -Wall -Wextra -Wno-deprecated-experimental-coroutine \
  -I$root -isystem $root/$out/include -isystem $root/$out/include/stb -isystem $bullet \
  -DLONGSHOT_CONTENT_DIR=\\\"/content\\\" -DLONGSHOT_FONT_DIR=\\\"/font\\\""
bullet_flags="-Oz -flto -std=c++17 -fno-exceptions -w -I$bullet"
link_flags="$game_opt -flto $profile -fwasm-exceptions -sUSE_GLFW=3 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 \
  -sFULL_ES3=1 -lopenal -lidbfs.js -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 \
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
  echo "rule bullet"
  echo "  command = em++ $bullet_flags -c \$in -o \$out"
  echo "  description = em++ (Bullet) \$in"
  echo "rule link"
  echo "  command = em++ $link_flags \$in -o \$out"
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
    echo "build $object: cxx $root/$source"
    objects+=" $object"
  done
  data=$(ls "$out"/data/content/*.json "$out"/data/font/*.ttf | sed "s|^$out/||" | tr '\n' ' ')
  echo "build longshot.js | longshot.wasm longshot.data: link$objects | $root/platform/web/page.js $root/platform/web/text_entry.js $data"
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

# The download, as a browser fetches it with compression on (PNGs are sent as they are).
total=0
for file in index.html longshot.js longshot.wasm longshot.data manifest.webmanifest sw.js \
  icon-192.png icon-512.png icon-maskable-512.png apple-touch-icon.png; do
  case $file in
    *.png) size=$(stat -c %s "$out/$file") ;;
    *) size=$(gzip -9 -c "$out/$file" | wc -c) ;;
  esac
  printf "web build: %-22s %8d bytes, %7d gzip\n" "$file" "$(stat -c %s "$out/$file")" "$size"
  total=$((total + size))
done
echo "web build: download $((total / 1024)) KB gzip (budget 800 KB)"
