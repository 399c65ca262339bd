# Every test of a lane runs under Wine in the lane's own prefix, with one
# wineserver kept alive for the whole run.
include(${CMAKE_CURRENT_LIST_DIR}/WineRun.cmake)
set(LANE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
write_wine_run(${CMAKE_BINARY_DIR}/wine-lane ${WIDGET_LANE} ${LANE_PREFIX} null "" ${CMAKE_SOURCE_DIR})
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-lane run)

if(WIDGET_LANE STREQUAL "i686")
  # The program the lane runs to learn how this machine runs i386 code.
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/i386-probe
    COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/i386-probe.sh ${CMAKE_BINARY_DIR}/i386-probe
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/i386-probe.sh)
  add_custom_target(i386_probe ALL DEPENDS ${CMAKE_BINARY_DIR}/i386-probe)
  # The lane's own scripts, with stand-ins for what they meet.
  add_test(NAME i686.lane.i386-path
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/lane/i386_path_cases.sh ${CMAKE_SOURCE_DIR}/cmake/i386-path.sh)
  add_test(NAME i686.lane.own-probe COMMAND sh ${CMAKE_SOURCE_DIR}/tests/lane/own_probe_case.sh ${CMAKE_SOURCE_DIR}/cmake/wine-lane.sh)
  add_test(NAME i686.lane.wine-run
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/lane/wine_run_cases.sh ${CMAKE_COMMAND} ${CMAKE_SOURCE_DIR}/cmake/WineRun.cmake)
else()
  add_test(NAME x64.lane.locale COMMAND sh ${CMAKE_SOURCE_DIR}/tests/lane/locale_cases.sh ${CMAKE_SOURCE_DIR}/cmake/wine-lane.sh)
  add_test(NAME x64.lane.fuzz-args COMMAND sh ${CMAKE_SOURCE_DIR}/tests/lane/fuzz_args_cases.sh ${CMAKE_SOURCE_DIR}/scripts/fuzz.sh)
  # What scripts/install-deps.sh would install and change, with stand-ins for apt.
  add_test(NAME x64.lane.install-deps COMMAND sh ${CMAKE_SOURCE_DIR}/tests/lane/install_deps_cases.sh ${CMAKE_SOURCE_DIR}/scripts/install-deps.sh)
  # A fault test killed at its timeout leaves nothing running.
  add_test(NAME x64.lane.faults-killed COMMAND sh ${CMAKE_SOURCE_DIR}/tests/lane/faults_killed_case.sh ${CMAKE_SOURCE_DIR}/tests/fault_volumes.sh)
  # A checkout path the build tools would take as shell syntax is refused.
  add_test(NAME x64.lane.checkout-path COMMAND sh ${CMAKE_SOURCE_DIR}/tests/lane/checkout_path_cases.sh ${CMAKE_COMMAND} ${CMAKE_SOURCE_DIR})
  # The X server wrapper, on a server of its own.
  add_test(NAME x64.lane.xdisplay COMMAND sh ${CMAKE_SOURCE_DIR}/tests/lane/xdisplay_cases.sh ${CMAKE_SOURCE_DIR}/cmake/xdisplay.sh)
endif()

set(LANE_FIXTURE wine_${WIDGET_LANE})
add_test(NAME ${WIDGET_LANE}.wine.start COMMAND ${CMAKE_BINARY_DIR}/wine-lane start)
add_test(NAME ${WIDGET_LANE}.wine.stop COMMAND ${CMAKE_BINARY_DIR}/wine-lane stop)
# A second fixture for setup steps that need the server but must finish
# before the lane's tests start.
set_tests_properties(${WIDGET_LANE}.wine.start PROPERTIES FIXTURES_SETUP "${LANE_FIXTURE};${LANE_FIXTURE}_server")
set_tests_properties(${WIDGET_LANE}.wine.stop PROPERTIES FIXTURES_CLEANUP "${LANE_FIXTURE};${LANE_FIXTURE}_server")

# A test program run under the lane's Wine; test names carry the lane.
function(lane_test name)
  add_test(NAME ${WIDGET_LANE}.${name} ${ARGN})
  set_tests_properties(${WIDGET_LANE}.${name} PROPERTIES FIXTURES_REQUIRED ${LANE_FIXTURE} TIMEOUT 600)
endfunction()

if(WIDGET_LANE STREQUAL "x64")
  lane_test(lane.randomize COMMAND sh ${CMAKE_SOURCE_DIR}/tests/lane/randomize_case.sh ${CMAKE_BINARY_DIR}/wine-lane)
endif()

# Tests on a real display: a headless X server of the lane's own (its state and
# log in xorg/), and a second prefix that uses Wine's X11 driver on it.
set(LANE_XORG_DIR ${CMAKE_BINARY_DIR}/xorg)
set(LANE_XDISPLAY ${CMAKE_SOURCE_DIR}/cmake/xdisplay.sh)
write_wine_run(${CMAKE_BINARY_DIR}/wine-lane-x11 ${WIDGET_LANE} ${CMAKE_BINARY_DIR}/wineprefix-x11 x11
               ${LANE_XORG_DIR}/display ${CMAKE_SOURCE_DIR})

set(LANE_XORG_FIXTURE xorg_${WIDGET_LANE})
set(LANE_X11_FIXTURE wine_x11_${WIDGET_LANE})
add_test(NAME ${WIDGET_LANE}.xorg.start COMMAND ${LANE_XDISPLAY} start ${LANE_XORG_DIR})
add_test(NAME ${WIDGET_LANE}.xorg.stop COMMAND ${LANE_XDISPLAY} stop ${LANE_XORG_DIR})
add_test(NAME ${WIDGET_LANE}.wine-x11.start COMMAND ${CMAKE_BINARY_DIR}/wine-lane-x11 start)
add_test(NAME ${WIDGET_LANE}.wine-x11.stop COMMAND ${CMAKE_BINARY_DIR}/wine-lane-x11 stop)
set_tests_properties(${WIDGET_LANE}.xorg.start PROPERTIES FIXTURES_SETUP ${LANE_XORG_FIXTURE})
set_tests_properties(${WIDGET_LANE}.xorg.stop PROPERTIES FIXTURES_CLEANUP ${LANE_XORG_FIXTURE})
# The X11 driver's processes hold the display: started after the server, stopped before it.
set_tests_properties(${WIDGET_LANE}.wine-x11.start PROPERTIES FIXTURES_SETUP ${LANE_X11_FIXTURE}
                     FIXTURES_REQUIRED ${LANE_XORG_FIXTURE} TIMEOUT 600)
set_tests_properties(${WIDGET_LANE}.wine-x11.stop PROPERTIES FIXTURES_CLEANUP ${LANE_X11_FIXTURE}
                     FIXTURES_REQUIRED ${LANE_XORG_FIXTURE})
add_test(NAME ${WIDGET_LANE}.xorg.auth COMMAND sh ${CMAKE_SOURCE_DIR}/tests/lane/xauth_check.sh ${LANE_XORG_DIR})
set_tests_properties(${WIDGET_LANE}.xorg.auth PROPERTIES FIXTURES_REQUIRED ${LANE_XORG_FIXTURE})
add_test(NAME ${WIDGET_LANE}.lane.stop
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/lane/stop_cases.sh ${LANE_XDISPLAY} ${CMAKE_COMMAND}
          ${CMAKE_SOURCE_DIR}/cmake/WineRun.cmake ${CMAKE_SOURCE_DIR})

# A test program run under the lane's X11 prefix on the lane's X server, one at
# a time since they share the screen and the pointer; the wrapper puts both back
# if the program leaves them changed, a crash included.
function(real_display_test name)
  add_test(NAME ${WIDGET_LANE}.${name} COMMAND ${LANE_XDISPLAY} run ${LANE_XORG_DIR}
           ${CMAKE_BINARY_DIR}/wine-lane-x11 run ${ARGN})
  set_tests_properties(${WIDGET_LANE}.${name} PROPERTIES LABELS real-display TIMEOUT 600
                       FIXTURES_REQUIRED "${LANE_XORG_FIXTURE};${LANE_X11_FIXTURE}"
                       RESOURCE_LOCK display_${WIDGET_LANE})
endfunction()
