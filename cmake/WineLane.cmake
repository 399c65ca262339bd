# Every test of a lane runs under Wine in the lane's own prefix, with one
# wineserver kept alive for the whole run.
set(LANE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
configure_file(${CMAKE_SOURCE_DIR}/cmake/wine-run.in ${CMAKE_BINARY_DIR}/wine-lane @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-lane run)

set(LANE_FIXTURE wine_${WIDGET_LANE})
add_test(NAME ${WIDGET_LANE}.wine.start COMMAND ${CMAKE_BINARY_DIR}/wine-lane start)
add_test(NAME ${WIDGET_LANE}.wine.stop COMMAND ${CMAKE_BINARY_DIR}/wine-lane stop)
# A second fixture for setup steps that need the server but must finish
# before the lane's tests start.
set_tests_properties(${WIDGET_LANE}.wine.start PROPERTIES FIXTURES_SETUP "${LANE_FIXTURE};${LANE_FIXTURE}_server")
set_tests_properties(${WIDGET_LANE}.wine.stop PROPERTIES FIXTURES_CLEANUP ${LANE_FIXTURE})

# A test program run under the lane's Wine; test names carry the lane.
function(lane_test name)
  add_test(NAME ${WIDGET_LANE}.${name} ${ARGN})
  set_tests_properties(${WIDGET_LANE}.${name} PROPERTIES FIXTURES_REQUIRED ${LANE_FIXTURE} TIMEOUT 600)
endfunction()
