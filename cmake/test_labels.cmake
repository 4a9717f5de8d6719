# Every test's label and time limit, from where it lives and what it is called, so a new test gets
# both without anyone naming it anywhere: `ctest -L unit` runs the quick tests, `-L display` those
# that draw on a (virtual) display, `-L scenario` whole runs of the binaries, `-L server` the game
# server's, `-L postgres` its storage on PostgreSQL, `-L web` the browser tests. A test no rule
# takes stops the build with its file: add a rule here.

# Rules in order; the first whose regular expression matches "<source file>:<test name>" gives
# the label (the file relative to the source root).
set(LONGSHOT_TEST_LABEL_RULES
  # Tests that draw in a window or read its pixels: screenshot checks and the window tests.
  "_screenshot_test\\.cpp:|/window_[a-z_]*_test\\.cpp:" display
  # The storage tests' PostgreSQL instances (the cluster tools/with_postgres.sh makes).
  "^tests/server/.*:.*/postgresql$" postgres
  # The outage test cuts a PostgreSQL database's connections.
  "^tests/server/database_outage_test\\.cpp:" postgres
  "^tests/server/" server
  # Whole runs of the game, its command line and the progression simulator.
  "^tests/(scenario|app|bench)/" scenario
  "^tests/(content|core|customisation|game|kick|platform|screens|tools)/" unit
  "^tests/web/" web)

# Seconds a test of each label may take before it is stopped as hung: several times the slowest
# one on a loaded 2-core machine. The sanitizer build multiplies them (LONGSHOT_TIMEOUT_FACTOR).
set(LONGSHOT_TEST_TIMEOUTS unit 120 scenario 300 display 600 server 300 postgres 300 web 900)

# `label` and `timeout` of the test `name` defined in `file`; a test no rule takes is an error.
function(longshot_test_label file name out_label out_timeout)
  set(rules ${LONGSHOT_TEST_LABEL_RULES})
  set(label "")
  while(rules AND NOT label)
    list(POP_FRONT rules pattern rule_label)
    if("${file}:${name}" MATCHES "${pattern}")
      set(label ${rule_label})
    endif()
  endwhile()
  if(NOT label)
    message(FATAL_ERROR "${file}: the test ${name} has no label: add a rule for its folder to "
      "cmake/test_labels.cmake")
  endif()
  list(FIND LONGSHOT_TEST_TIMEOUTS ${label} at)
  math(EXPR at "${at} + 1")
  list(GET LONGSHOT_TEST_TIMEOUTS ${at} timeout)
  if(LONGSHOT_TIMEOUT_FACTOR)
    math(EXPR timeout "${timeout} * ${LONGSHOT_TIMEOUT_FACTOR}")
  endif()
  set(${out_label} ${label} PARENT_SCOPE)
  set(${out_timeout} ${timeout} PARENT_SCOPE)
endfunction()
