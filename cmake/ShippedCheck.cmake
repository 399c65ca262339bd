# The shipped-file check (tests/pe/pecheck.py: processor, Windows 4.0, imports
# against the file's allow-list, 80386 code, exports or version), one
# definition for the tests and the release package.

# The names the module must export and nothing else.
set(WIDGET_EXPORTS DllGetClassForm DllGetClassInfo DllGetInterface DllGetClassObject DllCanUnloadNow)

# Sets OUT to the command that checks FILE, a shipped file named NAME.
function(shipped_file_check out file name)
  set(pe ${CMAKE_SOURCE_DIR}/tests/pe)
  if(name STREQUAL "WIDGET.x32")
    set(expected ${WIDGET_EXPORTS})
  else()
    set(expected --version ${PROJECT_VERSION})
  endif()
  set(${out} ${WIDGET_PYTHON} ${pe}/pecheck.py ${CMAKE_OBJDUMP} ${file} ${pe}/${name}.imports ${expected}
      PARENT_SCOPE)
endfunction()
