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

# A test run under the lane's Wine; test names carry the lane.
function(lane_test name)
  add_test(NAME ${WIDGET_LANE}.${name} ${ARGN})
  set_tests_properties(${WIDGET_LANE}.${name} PROPERTIES FIXTURES_REQUIRED ${LANE_FIXTURE} TIMEOUT 600)
endfunction()

# Tests on a real display: a headless X server of the lane's own (its state and
# log in xorg/), and a second prefix that uses Wine's X11 driver on it.
set(LANE_XORG_DIR ${CMAKE_BINARY_DIR}/xorg)
set(LANE_XDISPLAY bash ${CMAKE_SOURCE_DIR}/cmake/xdisplay.sh)
set(LANE_X11_RUN bash ${LANE_RUNNER} ${WIDGET_LANE} ${CMAKE_BINARY_DIR}/wineprefix-x11 --x11 ${LANE_XORG_DIR}/display)

set(LANE_XORG_FIXTURE xorg_${WIDGET_LANE})
set(LANE_X11_FIXTURE wine_x11_${WIDGET_LANE})
add_test(NAME ${WIDGET_LANE}.xorg.start COMMAND ${LANE_XDISPLAY} start ${LANE_XORG_DIR})
add_test(NAME ${WIDGET_LANE}.xorg.stop COMMAND ${LANE_XDISPLAY} stop ${LANE_XORG_DIR})
add_test(NAME ${WIDGET_LANE}.wine-x11.start COMMAND ${LANE_X11_RUN} start)
add_test(NAME ${WIDGET_LANE}.wine-x11.stop COMMAND ${LANE_X11_RUN} stop)
set_tests_properties(${WIDGET_LANE}.xorg.start PROPERTIES FIXTURES_SETUP ${LANE_XORG_FIXTURE})
set_tests_properties(${WIDGET_LANE}.xorg.stop PROPERTIES FIXTURES_CLEANUP ${LANE_XORG_FIXTURE})
# The X11 driver's processes hold the display: started after the server, stopped before it.
set_tests_properties(${WIDGET_LANE}.wine-x11.start PROPERTIES FIXTURES_SETUP ${LANE_X11_FIXTURE}
                     FIXTURES_REQUIRED ${LANE_XORG_FIXTURE} TIMEOUT 600)
set_tests_properties(${WIDGET_LANE}.wine-x11.stop PROPERTIES FIXTURES_CLEANUP ${LANE_X11_FIXTURE}
                     FIXTURES_REQUIRED ${LANE_XORG_FIXTURE})

# A test program run under the lane's X11 prefix on the lane's X server, one at
# a time since they share the screen and the pointer; the wrapper puts both back
# if the program leaves them changed, a crash included.
function(real_display_test name)
  add_test(NAME ${WIDGET_LANE}.${name} COMMAND ${LANE_XDISPLAY} run ${LANE_XORG_DIR} ${LANE_X11_RUN} run ${ARGN})
  set_tests_properties(${WIDGET_LANE}.${name} PROPERTIES LABELS real-display TIMEOUT 600
                       FIXTURES_REQUIRED "${LANE_XORG_FIXTURE};${LANE_X11_FIXTURE}"
                       RESOURCE_LOCK display_${WIDGET_LANE})
endfunction()
