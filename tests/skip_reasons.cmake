# Run by ctest after the tests (CTEST_CUSTOM_POST_TEST): ctest's own line for
# a skipped test says only "Skipped", and the test's output, which says why,
# is shown only with -V. This prints each skipped test's reason from the log
# of the run, so that a plain or --output-on-failure run shows it too.
#   cmake -DLOG=<build>/Testing/Temporary/LastTest.log -P skip_reasons.cmake
# While ctest runs, the log of this run is still LastTest.log.tmp; the file
# without the suffix is the previous run's.
if(EXISTS "${LOG}.tmp")
  set(LOG "${LOG}.tmp")
elseif(NOT EXISTS "${LOG}")
  return()
endif()
file(STRINGS "${LOG}" lines)
set(name "")
set(after_skip OFF)
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9]+/[0-9]+ Testing: (.*)$")
    set(name "${CMAKE_MATCH_1}")
    set(after_skip OFF)
  elseif(after_skip)
    # A GoogleTest skip: its message follows the "Skipped" line.
    message("${name} skipped: ${line}")
    set(after_skip OFF)
  elseif(line MATCHES ": Skipped$")
    set(after_skip ON)
  elseif(line MATCHES "^skipped: (.*)$")
    message("${name} skipped: ${CMAKE_MATCH_1}")
  endif()
endforeach()
