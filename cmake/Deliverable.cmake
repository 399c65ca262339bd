# The deliverables run on Windows 95 and NT 4.0, which ship no C runtime DLL:
# they are built without the C and C++ runtimes and with entry points of their own.
set(DELIVERABLE_COMPILE_OPTIONS
    -Os -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables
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
# On i686 a stdcall entry point carries its decorated name. The shipped file
# must fit in BUDGET bytes: a build that goes over it stops there.
#   deliverable_link(TARGET ENTRY_I686 ENTRY_X64 BUDGET BYTES LIBRARY...)
function(deliverable_link target entry_i686 entry_x64 budget_keyword budget)
  if(NOT budget_keyword STREQUAL "BUDGET")
    message(FATAL_ERROR "deliverable_link(${target} ...): the size budget is missing")
  endif()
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

  # The budgets are for the shipped 32-bit files, as the linker wrote them;
  # checked before the release package can keep a copy.
  if(WIDGET_LANE STREQUAL "i686" AND NOT WIDGET_COVERAGE)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${target}> -DBUDGET=${budget}
              -P ${CMAKE_SOURCE_DIR}/cmake/SizeBudget.cmake
      VERBATIM)
  endif()

  # The release package takes the bytes the linker wrote from a copy in the
  # build tree: a file put into the deliverable folder later cannot get in.
  deliverable_file_name(file ${target})
  set(kept ${CMAKE_BINARY_DIR}/release/files/${file})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${kept}
    BYPRODUCTS ${kept} VERBATIM)
  # The one list of the deliverables: every other list is read from these.
  set_property(GLOBAL APPEND PROPERTY RELEASE_FILES ${kept})
  set_property(GLOBAL APPEND PROPERTY DELIVERABLE_TARGETS ${target})
endfunction()

# The deliverables' file names, in the order their targets were defined.
function(deliverable_file_names out)
  get_property(targets GLOBAL PROPERTY DELIVERABLE_TARGETS)
  set(names "")
  foreach(target IN LISTS targets)
    deliverable_file_name(name ${target})
    list(APPEND names ${name})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()
