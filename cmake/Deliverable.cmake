# The deliverables run on Windows 95 and NT 4.0, which ship no C runtime DLL:
# they are built without the C and C++ runtimes and with entry points of their own.
set(DELIVERABLE_COMPILE_OPTIONS
    -Os -Wall -Wextra -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables
    -fno-tree-loop-distribute-patterns
    -fno-threadsafe-statics -fno-stack-protector -ffunction-sections -fdata-sections -fno-ident)
# The title's machines run from a 386DX (Windows 95) and a 486 (NT 4.0) up; the
# compiler's i686 default would emit cmov and other P6 instructions.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  list(APPEND DELIVERABLE_COMPILE_OPTIONS -march=i386 -mtune=pentium)
endif()
set(DELIVERABLE_DEFINITIONS WIN32_LEAN_AND_MEAN NOMINMAX WINVER=0x0400 _WIN32_WINNT=0x0400)
set(DELIVERABLE_LINK_OPTIONS
    -nostdlib -nostartfiles -static-libgcc -s -Wl,--gc-sections -Wl,--no-insert-timestamp
    -Wl,--subsystem,windows:4.0 -Wl,--major-os-version,4 -Wl,--minor-os-version,0)

# A coverage build (scripts/coverage.sh, x64 lane) counts the lines the tests
# run. gcov's runtime needs the C runtime: its start-up registers the counters
# and its exit writes them, so those builds link it and take its entry points.
option(WIDGET_COVERAGE "Instrument the deliverables' code for a coverage report" OFF)
if(WIDGET_COVERAGE)
  list(APPEND DELIVERABLE_COMPILE_OPTIONS -O0 --coverage)
  list(REMOVE_ITEM DELIVERABLE_LINK_OPTIONS -nostdlib -nostartfiles -s)
  add_link_options(--coverage)
endif()

# Compile settings for code that goes into a deliverable.
function(deliverable_sources target)
  target_compile_options(${target} PRIVATE ${DELIVERABLE_COMPILE_OPTIONS})
  target_compile_definitions(${target} PUBLIC ${DELIVERABLE_DEFINITIONS})
endfunction()

# The name a deliverable's file has ("WIDGET.x32", "pakstow.exe").
function(deliverable_file_name out target)
  get_target_property(name ${target} OUTPUT_NAME)
  get_target_property(suffix ${target} SUFFIX)
  if(NOT name)
    set(name ${target})
  endif()
  if(NOT suffix)
    set(suffix ${CMAKE_EXECUTABLE_SUFFIX})
  endif()
  set(${out} ${name}${suffix} PARENT_SCOPE)
endfunction()

# Link settings: only the named system DLLs, and the given entry point.
# On i686 a stdcall entry point carries its decorated name.
function(deliverable_link target entry_i686 entry_x64)
  if(WIDGET_LANE STREQUAL "i686")
    set(entry ${entry_i686})
  else()
    set(entry ${entry_x64})
  endif()
  if(WIDGET_COVERAGE)
    set(entry "")
  else()
    set(entry -Wl,--entry,${entry})
  endif()
  target_link_options(${target} PRIVATE ${DELIVERABLE_LINK_OPTIONS} ${entry})
  target_link_libraries(${target} PRIVATE ${ARGN} gcc)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${DELIVERABLE_DIR}
    LIBRARY_OUTPUT_DIRECTORY ${DELIVERABLE_DIR})

  # The release package takes the bytes the linker wrote from a copy in the
  # build tree: a file put into the deliverable folder later cannot get in.
  deliverable_file_name(file ${target})
  set(kept ${CMAKE_BINARY_DIR}/release/files/${file})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${kept}
    BYPRODUCTS ${kept} VERBATIM)
  set_property(GLOBAL APPEND PROPERTY RELEASE_FILES ${kept})
endfunction()
