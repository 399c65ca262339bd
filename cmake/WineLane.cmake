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

# The same on a Wayland desktop: GNOME's compositor, headless, and its
# Xwayland (cmake/wayland-display.sh; its state and log in wayland/), with a
# prefix of its own, since a prefix's Wine server keeps to one display.
set(LANE_WAYLAND_DIR ${CMAKE_BINARY_DIR}/wayland)
set(LANE_WDISPLAY bash ${CMAKE_SOURCE_DIR}/cmake/wayland-display.sh)
set(LANE_XWAYLAND_RUN bash ${LANE_RUNNER} ${WIDGET_LANE} ${CMAKE_BINARY_DIR}/wineprefix-xwayland
    --x11 ${LANE_WAYLAND_DIR}/display)

set(LANE_WAYLAND_FIXTURE wayland_${WIDGET_LANE})
set(LANE_XWAYLAND_FIXTURE wine_xwayland_${WIDGET_LANE})
add_test(NAME ${WIDGET_LANE}.wayland.start COMMAND ${LANE_WDISPLAY} start ${LANE_WAYLAND_DIR})
add_test(NAME ${WIDGET_LANE}.wayland.stop COMMAND ${LANE_WDISPLAY} stop ${LANE_WAYLAND_DIR})
add_test(NAME ${WIDGET_LANE}.wine-xwayland.start COMMAND ${LANE_XWAYLAND_RUN} start)
add_test(NAME ${WIDGET_LANE}.wine-xwayland.stop COMMAND ${LANE_XWAYLAND_RUN} stop)
set_tests_properties(${WIDGET_LANE}.wayland.start PROPERTIES FIXTURES_SETUP ${LANE_WAYLAND_FIXTURE})
set_tests_properties(${WIDGET_LANE}.wayland.stop PROPERTIES FIXTURES_CLEANUP ${LANE_WAYLAND_FIXTURE})
set_tests_properties(${WIDGET_LANE}.wine-xwayland.start PROPERTIES FIXTURES_SETUP ${LANE_XWAYLAND_FIXTURE}
                     FIXTURES_REQUIRED ${LANE_WAYLAND_FIXTURE} TIMEOUT 600)
set_tests_properties(${WIDGET_LANE}.wine-xwayland.stop PROPERTIES FIXTURES_CLEANUP ${LANE_XWAYLAND_FIXTURE}
                     FIXTURES_REQUIRED ${LANE_WAYLAND_FIXTURE})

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
      set(command ${LANE_XDISPLAY} run ${LANE_XORG_DIR} ${LANE_X11_RUN})
      set(fixtures "${LANE_XORG_FIXTURE};${LANE_X11_FIXTURE}")
      set(lock display_${WIDGET_LANE})
    else()
      set(test ${WIDGET_LANE}.${name}.xwayland)
      set(command ${LANE_WDISPLAY} run ${LANE_WAYLAND_DIR} ${LANE_XWAYLAND_RUN})
      set(fixtures "${LANE_WAYLAND_FIXTURE};${LANE_XWAYLAND_FIXTURE}")
      set(lock xwayland_${WIDGET_LANE})
    endif()
    add_test(NAME ${test} COMMAND ${command} run ${arg_UNPARSED_ARGUMENTS})
    set_tests_properties(${test} PROPERTIES LABELS "real-display;${display}" TIMEOUT 600
                         FIXTURES_REQUIRED "${fixtures}" RESOURCE_LOCK ${lock}
                         ENVIRONMENT "${arg_ENVIRONMENT};REAL_DISPLAY=${display};XSIDE_OUTPUT=${CMAKE_CURRENT_BINARY_DIR}/${name}-${display}-xside.txt")
  endforeach()
endfunction()
