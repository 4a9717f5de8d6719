# Which folders' sources make which part of Longshot, for both builds: the native one
# (CMakeLists.txt) and the browser's (tools/web_build.sh, through cmake/web_sources.cmake). A new
# folder is named here once, and a folder of sources named nowhere stops the configuration, so
# neither build can leave one out. Sources are globbed per folder: a new file needs no edit.

# The engine: one header per service (platform/*.h) and the interface toolkit.
set(LONGSHOT_ENGINE_FOLDERS platform platform/ui)
# Backends both builds use; those of the desktop only; those of the browser only.
set(LONGSHOT_SHARED_BACKEND_FOLDERS
  platform/headless platform/local platform/gl platform/bullet platform/openal platform/stb)
set(LONGSHOT_DESKTOP_BACKEND_FOLDERS platform/desktop platform/glfw platform/egl platform/httplib)
set(LONGSHOT_WEB_BACKEND_FOLDERS platform/web)
# The game, by subsystem, with the scene assembly.
set(LONGSHOT_GAME_FOLDERS core kick screens customisation game content)
# The desktop program is app/; the browser's has a main of its own and shares the state dump. Both
# run the game world, which picks the backends every run shares, and its layout report (the tests
# and benchmarks link them too).
set(LONGSHOT_DESKTOP_APP_FOLDERS app)
set(LONGSHOT_WORLD_SOURCES app/game_world.cpp app/ad_settings.cpp app/layout_report.cpp)
set(LONGSHOT_WEB_APP_SOURCES ${LONGSHOT_WORLD_SOURCES} app/state_dump.cpp app/web_main.cpp)
# Built natively only: the server, and the tests (every folder below tests/), benchmarks and fuzz
# targets.
set(LONGSHOT_SERVER_FOLDERS server)
set(LONGSHOT_CHECK_FOLDERS tests bench fuzz)

# `out` = the .cpp files directly in each of the folders (relative to the source root), sorted.
function(longshot_folder_sources out)
  set(patterns)
  foreach(folder ${ARGN})
    list(APPEND patterns ${LONGSHOT_SOURCE_ROOT}/${folder}/*.cpp)
  endforeach()
  if(CMAKE_SCRIPT_MODE_FILE)
    file(GLOB found RELATIVE ${LONGSHOT_SOURCE_ROOT} ${patterns})
  else()
    file(GLOB found CONFIGURE_DEPENDS RELATIVE ${LONGSHOT_SOURCE_ROOT} ${patterns})
  endif()
  list(SORT found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The browser's sources: the engine, its shared and web backends, the game and the web main.
function(longshot_web_sources out)
  longshot_folder_sources(found ${LONGSHOT_ENGINE_FOLDERS} ${LONGSHOT_SHARED_BACKEND_FOLDERS}
    ${LONGSHOT_WEB_BACKEND_FOLDERS} ${LONGSHOT_GAME_FOLDERS})
  set(${out} ${found} ${LONGSHOT_WEB_APP_SOURCES} PARENT_SCOPE)
endfunction()

# Stops with a message when a folder holds sources that no list above names.
function(longshot_check_every_source_folder_is_built)
  set(known ${LONGSHOT_ENGINE_FOLDERS} ${LONGSHOT_SHARED_BACKEND_FOLDERS}
    ${LONGSHOT_DESKTOP_BACKEND_FOLDERS} ${LONGSHOT_WEB_BACKEND_FOLDERS} ${LONGSHOT_GAME_FOLDERS}
    ${LONGSHOT_DESKTOP_APP_FOLDERS} ${LONGSHOT_SERVER_FOLDERS})
  file(GLOB children RELATIVE ${LONGSHOT_SOURCE_ROOT} ${LONGSHOT_SOURCE_ROOT}/*)
  foreach(child ${children})
    # Build folders and hidden ones hold generated files, not sources.
    if(NOT IS_DIRECTORY ${LONGSHOT_SOURCE_ROOT}/${child} OR child MATCHES "^(build|\\.)")
      continue()
    endif()
    file(GLOB_RECURSE sources RELATIVE ${LONGSHOT_SOURCE_ROOT} ${LONGSHOT_SOURCE_ROOT}/${child}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/node_modules/")
    foreach(source ${sources})
      get_filename_component(folder ${source} DIRECTORY)
      string(REGEX REPLACE "/.*" "" top ${folder})
      if(NOT folder IN_LIST known AND NOT top IN_LIST LONGSHOT_CHECK_FOLDERS)
        message(FATAL_ERROR "${source}: its folder ${folder}/ is in no source list: name it in "
          "cmake/sources.cmake (the engine, a backend of the desktop, the browser or both, the "
          "game, the app or the server)")
      endif()
    endforeach()
  endforeach()
endfunction()
