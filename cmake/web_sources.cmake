# Writes the browser build's sources, one a line relative to the source root, into OUT:
#   cmake -DOUT=FILE [-DROOT=TREE] -P cmake/web_sources.cmake    (tools/web_build.sh runs it)
# The lists are the native build's (cmake/sources.cmake), so the two cannot drift apart. ROOT lists
# another tree than this repository's (the tests do).
cmake_minimum_required(VERSION 3.25)
if(ROOT)
  set(LONGSHOT_SOURCE_ROOT ${ROOT})
else()
  get_filename_component(LONGSHOT_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/sources.cmake)
if(NOT OUT)
  message(FATAL_ERROR "usage: cmake -DOUT=FILE -P cmake/web_sources.cmake")
endif()
longshot_check_every_source_folder_is_built()
longshot_web_sources(sources)
list(JOIN sources "\n" text)
file(WRITE ${OUT} "${text}\n")
