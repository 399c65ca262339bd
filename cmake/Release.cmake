# The release package: the three shipped files as the linker wrote them (kept
# in the build tree, so a file put into dist/ cannot get in), checked like the
# shipped-file tests check them, with their checksums and a short read-me for
# the title's staff, zipped the same way each time: fixed order, fixed times
# (RELEASE_DATE), stored without compression. The same bytes each time, so
# the zip's own SHA-256, printed at each build of the target, can be published
# beside it: SHA256SUMS inside the zip cannot tell a replaced zip.
#   cmake --build --preset i686 --target release
get_property(release_files GLOBAL PROPERTY RELEASE_FILES)
set(release_zip ${CMAKE_BINARY_DIR}/package/${PROJECT_NAME}-${PROJECT_VERSION}.zip)
set(pe_checks ${CMAKE_SOURCE_DIR}/tests/pe)
set(release_sources ${CMAKE_SOURCE_DIR}/cmake/release)
set(release_names "")
set(release_checks "")
set(release_lists "")
foreach(file IN LISTS release_files)
  get_filename_component(name ${file} NAME)
  get_filename_component(files_dir ${file} DIRECTORY)
  list(APPEND release_names ${name})
  list(APPEND release_lists ${pe_checks}/${name}.imports)
  shipped_file_check(check ${file} ${name})
  list(APPEND release_checks COMMAND ${check})
endforeach()

add_custom_command(OUTPUT ${release_zip}
  ${release_checks}
  COMMAND ${CMAKE_COMMAND} -DDIR=${files_dir} "-DFILES=${release_names}" -P ${CMAKE_SOURCE_DIR}/cmake/Sha256Sums.cmake
  COMMAND ${WIDGET_PYTHON} ${release_sources}/package.py --version ${PROJECT_VERSION} --date ${RELEASE_DATE}
          --readme ${release_sources}/README.ja.txt --out ${release_zip} ${release_files} ${files_dir}/SHA256SUMS
  DEPENDS ${DELIVERABLE_TARGETS} ${release_files} ${release_lists} ${pe_checks}/pecheck.py ${pe_checks}/i386check.sh
          ${release_sources}/package.py ${release_sources}/README.ja.txt ${CMAKE_SOURCE_DIR}/cmake/Sha256Sums.cmake
  COMMENT "Release package ${release_zip}" VERBATIM)
add_custom_target(release DEPENDS ${release_zip}
  COMMAND ${CMAKE_COMMAND} -E sha256sum ${release_zip} VERBATIM)
