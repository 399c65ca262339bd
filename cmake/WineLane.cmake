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
# SCRIPT with its state in DIR, and then a prefix PREFIX, a copy of the lane's,
# that uses Wine's X11 driver on it. The fixtures DISPLAY_<lane> and WINE_<lane>
# hold them; the X11 driver's processes hold the display: started after it,
# stopped before it.
#   display_fixtures(DISPLAY SCRIPT DIR WINE PREFIX)
function(display_fixtures display script dir wine prefix)
  set(run bash ${LANE_RUNNER} ${WIDGET_LANE} ${prefix} --x11 ${dir}/display)
  add_test(NAME ${WIDGET_LANE}.${display}.start COMMAND bash ${script} start ${dir})
  add_test(NAME ${WIDGET_LANE}.${display}.stop COMMAND bash ${script} stop ${dir})
  add_test(NAME ${WIDGET_LANE}.${wine}.start
           COMMAND bash ${LANE_RUNNER} ${WIDGET_LANE} ${prefix} --from ${LANE_PREFIX} --x11 ${dir}/display start)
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
  test_covers(${WIDGET_LANE}.${wine}.start cmake/wine-lane.sh scripts/lib.sh)
  test_covers(${WIDGET_LANE}.${wine}.stop cmake/wine-lane.sh)
endfunction()

# A headless Xorg (its state and log in xorg/), and the same on a Wayland
# desktop: GNOME's compositor, headless, and its Xwayland (its state and log
# in wayland/). Each with a prefix of its own: a prefix's Wine server keeps to
# one display. A third prefix uses Wine's own Wayland driver on that
# compositor; where Wine has none (Wine 8), its start and its tests exit 77
# (the runner says why), which CTest reports as skipped.
set(LANE_XORG_DIR ${CMAKE_BINARY_DIR}/xorg)
set(LANE_XORG_FIXTURE xorg_${WIDGET_LANE})
set(LANE_X11_PREFIX ${CMAKE_BINARY_DIR}/wineprefix-x11)
display_fixtures(xorg ${CMAKE_SOURCE_DIR}/cmake/xdisplay.sh ${LANE_XORG_DIR} wine-x11 ${LANE_X11_PREFIX})
set(LANE_WAYLAND_DIR ${CMAKE_BINARY_DIR}/wayland)
set(LANE_WAYLAND_FIXTURE wayland_${WIDGET_LANE})
set(LANE_XWAYLAND_PREFIX ${CMAKE_BINARY_DIR}/wineprefix-xwayland)
display_fixtures(wayland ${CMAKE_SOURCE_DIR}/cmake/wayland-display.sh ${LANE_WAYLAND_DIR} wine-xwayland
                 ${LANE_XWAYLAND_PREFIX})
set(LANE_WAYLAND_PREFIX ${CMAKE_BINARY_DIR}/wineprefix-wayland)
set(LANE_WAYLAND_RUN bash ${LANE_RUNNER} ${WIDGET_LANE} ${LANE_WAYLAND_PREFIX} --wayland ${LANE_WAYLAND_DIR})
add_test(NAME ${WIDGET_LANE}.wine-wayland.start
         COMMAND bash ${LANE_RUNNER} ${WIDGET_LANE} ${LANE_WAYLAND_PREFIX} --from ${LANE_PREFIX}
                 --wayland ${LANE_WAYLAND_DIR} start)
add_test(NAME ${WIDGET_LANE}.wine-wayland.stop COMMAND ${LANE_WAYLAND_RUN} stop)
set_tests_properties(${WIDGET_LANE}.wine-wayland.start PROPERTIES FIXTURES_SETUP wine-wayland_${WIDGET_LANE}
                     FIXTURES_REQUIRED wayland_${WIDGET_LANE} TIMEOUT 600 SKIP_RETURN_CODE 77)
set_tests_properties(${WIDGET_LANE}.wine-wayland.stop PROPERTIES FIXTURES_CLEANUP wine-wayland_${WIDGET_LANE}
                     FIXTURES_REQUIRED wayland_${WIDGET_LANE})
test_covers(${WIDGET_LANE}.wine-wayland.start cmake/wine-lane.sh scripts/lib.sh)
test_covers(${WIDGET_LANE}.wine-wayland.stop cmake/wine-lane.sh)

# A test program run on each display, under that display's prefix: NAME on
# Xorg, NAME.xwayland on mutter's Xwayland and NAME.wayland under Wine's
# Wayland driver on mutter. The program learns which from REAL_DISPLAY (xorg,
# xwayland or wayland) and runs its test suite for it ("x" or "wayland");
# XSIDE_OUTPUT names a file of its own for what it reads from outside. Under
# the Wayland driver, the seat gets a pointer as a remote desktop gives it
# (cmake/mutter-remote.py, which the program also asks for the compositor's
# mode and to move the pointer). The displays on one compositor one at a
# time, since they share the screen and the pointer; the wrapper puts both
# back if the program leaves them changed, a crash included.
#   real_display_test(NAME PROGRAM [ARGS...] [ENVIRONMENT VAR=VALUE...])
function(real_display_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ENVIRONMENT")
  set(remote ${CMAKE_SOURCE_DIR}/cmake/mutter-remote.py)
  foreach(display xorg xwayland wayland)
    set(suite x)
    set(environment "")
    set(skip "")
    if(display STREQUAL xorg)
      set(test ${WIDGET_LANE}.${name})
      set(wrapper bash ${CMAKE_SOURCE_DIR}/cmake/xdisplay.sh run ${LANE_XORG_DIR})
      set(runner bash ${LANE_RUNNER} ${WIDGET_LANE} ${LANE_X11_PREFIX} --x11 ${LANE_XORG_DIR}/display)
      set(fixtures "xorg_${WIDGET_LANE};wine-x11_${WIDGET_LANE}")
      set(lock display_${WIDGET_LANE})
      set(covers cmake/xdisplay.sh)
    elseif(display STREQUAL xwayland)
      set(test ${WIDGET_LANE}.${name}.xwayland)
      set(wrapper bash ${CMAKE_SOURCE_DIR}/cmake/wayland-display.sh run ${LANE_WAYLAND_DIR})
      set(runner bash ${LANE_RUNNER} ${WIDGET_LANE} ${LANE_XWAYLAND_PREFIX} --x11 ${LANE_WAYLAND_DIR}/display)
      set(fixtures "wayland_${WIDGET_LANE};wine-xwayland_${WIDGET_LANE}")
      set(lock xwayland_${WIDGET_LANE})
      set(covers cmake/wayland-display.sh cmake/xdisplay.sh)
    else()
      set(test ${WIDGET_LANE}.${name}.wayland)
      # Debian's own Python, whose GLib bindings it uses.
      set(wrapper /usr/bin/python3 ${remote} ${LANE_WAYLAND_DIR} hold)
      set(runner ${LANE_WAYLAND_RUN})
      set(fixtures "wayland_${WIDGET_LANE};wine-wayland_${WIDGET_LANE}")
      set(lock xwayland_${WIDGET_LANE})
      set(suite wayland)
      set(environment "MUTTER_REMOTE=${remote};WAYLAND_DIR=${LANE_WAYLAND_DIR}")
      set(skip SKIP_RETURN_CODE 77)
      set(covers cmake/mutter-remote.py cmake/wine-lane.sh)
    endif()
    add_test(NAME ${test} COMMAND ${wrapper} ${runner} run ${arg_UNPARSED_ARGUMENTS} --test-suite=${suite})
    set_tests_properties(${test} PROPERTIES LABELS "real-display;${display}" TIMEOUT 600
                         FIXTURES_REQUIRED "${fixtures}" RESOURCE_LOCK ${lock} ${skip}
                         ENVIRONMENT "${arg_ENVIRONMENT};${environment};REAL_DISPLAY=${display};XSIDE_OUTPUT=${CMAKE_CURRENT_BINARY_DIR}/${name}-${display}-xside.txt")
    # The wrapper's run puts the screen and the pointer back, or holds the seat's pointer.
    test_covers(${test} ${covers})
  endforeach()
endfunction()
