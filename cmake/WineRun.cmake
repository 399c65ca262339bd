# The generated wrapper that runs a lane's programs under Wine in one prefix:
#   write_wine_run(OUTPUT LANE PREFIX GRAPHICS DISPLAY_FILE SOURCE_DIR)
# GRAPHICS is null or x11 (on the X server whose display DISPLAY_FILE names).
# Each path is quoted for sh as it stands, so a checkout's path may hold
# spaces, quotes, $ or backticks. Also runs as a script:
#   cmake -DOUTPUT=... -DLANE=... -DPREFIX=... -DSOURCE_DIR=... -P WineRun.cmake
set(_wine_run_template ${CMAKE_CURRENT_LIST_DIR}/wine-run.in)

function(write_wine_run output lane prefix graphics display_file source_dir)
  set(WIDGET_LANE ${lane})
  set(LANE_GRAPHICS ${graphics})
  foreach(name prefix display_file source_dir)
    string(REPLACE "'" "'\\''" quoted "${${name}}")
    set(Q_${name} "'${quoted}'")
  endforeach()
  configure_file(${_wine_run_template} ${output} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED GRAPHICS)
    set(GRAPHICS null)
  endif()
  write_wine_run("${OUTPUT}" "${LANE}" "${PREFIX}" "${GRAPHICS}" "${DISPLAY_FILE}" "${SOURCE_DIR}")
endif()
