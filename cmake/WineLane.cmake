# Every test of a lane runs under Wine in the lane's own prefix, with one
# wineserver kept alive for the whole run, through the lanes' one runner
# (cmake/wine-lane.sh). Commands are lists: CMake quotes each element, so any
# path works as it stands.
set(LANE_RUNNER ${CMAKE_SOURCE_DIR}/cmake/wine-lane.sh)
set(LANE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(LANE_RUN bash ${LANE_RUNNER} ${WIDGET_LANE} ${LANE_PREFIX})
set(CMAKE_CROSSCOMPILING_EMULATOR ${LANE_RUN} run)

set(LANE_FIXTURE wine_${WIDGET_LANE})
add_test(NAME ${WIDGET_LANE}.wine.start COMMAND ${LANE_RUN} start)
add_test(NAME ${WIDGET_LANE}.wine.stop COMMAND ${LANE_RUN} stop)
# A second fixture for setup steps that need the server but must finish
# before the lane's tests start.
set_tests_properties(${WIDGET_LANE}.wine.start PROPERTIES FIXTURES_SETUP "${LANE_FIXTURE};${LANE_FIXTURE}_server")
set_tests_properties(${WIDGET_LANE}.wine.stop PROPERTIES FIXTURES_CLEANUP "${LANE_FIXTURE};${LANE_FIXTURE}_server")

# What a test covers, as labels: the source folders whose code it runs and
# judges, and for a script the file itself beside its folder (cmake/xdisplay.sh
# is also cmake). `ctest -L '^host$'` runs what checks host/, and
# scripts/mutate.py picks each mutant's tests by them.
#   test_covers(TEST FOLDER-OR-FILE...)
function(test_covers test)
  set(labels)
  foreach(item IN LISTS ARGN)
    list(APPEND labels ${item})
    if(item MATCHES "^([^/]+)/")
      list(APPEND labels ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES labels)
  set_property(TEST ${test} APPEND PROPERTY LABELS ${labels})
endfunction()
test_covers(${WIDGET_LANE}.wine.start cmake/wine-lane.sh)
test_covers(${WIDGET_LANE}.wine.stop cmake/wine-lane.sh)

# A test run under the lane's Wine; test names carry the lane.
function(lane_test name)
  add_test(NAME ${WIDGET_LANE}.${name} ${ARGN})
  set_tests_properties(${WIDGET_LANE}.${name} PROPERTIES FIXTURES_REQUIRED ${LANE_FIXTURE} TIMEOUT 600)
endfunction()

# Tests on a real display: a display of the lane's own, started and stopped by
# SCRIPT with its state in DIR, and then a prefix PREFIX that uses Wine's X11
# driver on it. The fixtures DISPLAY_<lane> and WINE_<lane> hold them; the
# X11 driver's processes hold the display: started after it, stopped before it.
#   display_fixtures(DISPLAY SCRIPT DIR WINE PREFIX)
function(display_fixtures display script dir wine prefix)
  set(run bash ${LANE_RUNNER} ${WIDGET_LANE} ${prefix} --x11 ${dir}/display)
  add_test(NAME ${WIDGET_LANE}.${display}.start COMMAND bash ${script} start ${dir})
  add_test(NAME ${WIDGET_LANE}.${display}.stop COMMAND bash ${script} stop ${dir})
  add_test(NAME ${WIDGET_LANE}.${wine}.start COMMAND ${run} start)
  add_test(NAME ${WIDGET_LANE}.${wine}.stop COMMAND ${run} stop)
  set_tests_properties(${WIDGET_LANE}.${display}.start PROPERTIES FIXTURES_SETUP ${display}_${WIDGET_LANE})
  set_tests_properties(${WIDGET_LANE}.${display}.stop PROPERTIES FIXTURES_CLEANUP ${display}_${WIDGET_LANE})
  set_tests_properties(${WIDGET_LANE}.${wine}.start PROPERTIES FIXTURES_SETUP ${wine}_${WIDGET_LANE}
                       FIXTURES_REQUIRED ${display}_${WIDGET_LANE} TIMEOUT 600)
  set_tests_properties(${WIDGET_LANE}.${wine}.stop PROPERTIES FIXTURES_CLEANUP ${wine}_${WIDGET_LANE}
                       FIXTURES_REQUIRED ${display}_${WIDGET_LANE})
  cmake_path(GET script FILENAME name)
  test_covers(${WIDGET_LANE}.${display}.start cmake/${name})
  test_covers(${WIDGET_LANE}.${display}.stop cmake/${name})
  test_covers(${WIDGET_LANE}.${wine}.start cmake/wine-lane.sh)
  test_covers(${WIDGET_LANE}.${wine}.stop cmake/wine-lane.sh)
endfunction()

# A headless Xorg (its state and log in xorg/), and the same on a Wayland
# desktop: GNOME's compositor, headless, and its Xwayland (its state and log
# in wayland/). Each with a prefix of its own: a prefix's Wine server keeps to one display.
set(LANE_XORG_DIR ${CMAKE_BINARY_DIR}/xorg)
set(LANE_XORG_FIXTURE xorg_${WIDGET_LANE})
set(LANE_X11_PREFIX ${CMAKE_BINARY_DIR}/wineprefix-x11)
display_fixtures(xorg ${CMAKE_SOURCE_DIR}/cmake/xdisplay.sh ${LANE_XORG_DIR} wine-x11 ${LANE_X11_PREFIX})
set(LANE_WAYLAND_DIR ${CMAKE_BINARY_DIR}/wayland)
set(LANE_WAYLAND_FIXTURE wayland_${WIDGET_LANE})
set(LANE_XWAYLAND_PREFIX ${CMAKE_BINARY_DIR}/wineprefix-xwayland)
display_fixtures(wayland ${CMAKE_SOURCE_DIR}/cmake/wayland-display.sh ${LANE_WAYLAND_DIR} wine-xwayland
                 ${LANE_XWAYLAND_PREFIX})

# A test program run on each display, under that display's prefix: NAME on
# Xorg and NAME.xwayland on mutter's Xwayland. The program learns which from
# REAL_DISPLAY (xorg or xwayland), and XSIDE_OUTPUT names a file of its own
# for what it reads from the X side. On each display one at a time, since
# they share the screen and the pointer; the wrapper puts both back if the
# program leaves them changed, a crash included.
#   real_display_test(NAME PROGRAM [ARGS...] [ENVIRONMENT VAR=VALUE...])
function(real_display_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ENVIRONMENT")
  foreach(display xorg xwayland)
    if(display STREQUAL xorg)
      set(test ${WIDGET_LANE}.${name})
      set(script xdisplay.sh)
      set(dir ${LANE_XORG_DIR})
      set(prefix ${LANE_X11_PREFIX})
      set(fixtures "xorg_${WIDGET_LANE};wine-x11_${WIDGET_LANE}")
      set(lock display_${WIDGET_LANE})
    else()
      set(test ${WIDGET_LANE}.${name}.xwayland)
      set(script wayland-display.sh)
      set(dir ${LANE_WAYLAND_DIR})
      set(prefix ${LANE_XWAYLAND_PREFIX})
      set(fixtures "wayland_${WIDGET_LANE};wine-xwayland_${WIDGET_LANE}")
      set(lock xwayland_${WIDGET_LANE})
    endif()
    add_test(NAME ${test} COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/${script} run ${dir}
             bash ${LANE_RUNNER} ${WIDGET_LANE} ${prefix} --x11 ${dir}/display run ${arg_UNPARSED_ARGUMENTS})
    set_tests_properties(${test} PROPERTIES LABELS "real-display;${display}" TIMEOUT 600
                         FIXTURES_REQUIRED "${fixtures}" RESOURCE_LOCK ${lock}
                         ENVIRONMENT "${arg_ENVIRONMENT};REAL_DISPLAY=${display};XSIDE_OUTPUT=${CMAKE_CURRENT_BINARY_DIR}/${name}-${display}-xside.txt")
    # The wrapper's run puts the screen and the pointer back.
    test_covers(${test} cmake/${script})
  endforeach()
endfunction()
