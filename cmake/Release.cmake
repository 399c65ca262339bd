# The release package: the three shipped files, their checksums and a short
# read-me for the title's staff, zipped under the project's name and version.
#   cmake --build --preset i686 --target package
set(release_readme ${CMAKE_BINARY_DIR}/README.TXT)
# Japanese Windows 95 reads plain text as code page 932 with CR LF line ends.
add_custom_command(OUTPUT ${release_readme}
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/cmake/release/README.ja.txt -DOUT=${release_readme}
          -DVERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/cmake/release/Readme.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/release/README.ja.txt ${CMAKE_SOURCE_DIR}/cmake/release/Readme.cmake
  VERBATIM)
add_custom_target(release_readme ALL DEPENDS ${release_readme})

install(TARGETS widget pakstow pakclear RUNTIME DESTINATION . LIBRARY DESTINATION .)
install(FILES ${DELIVERABLE_DIR}/SHA256SUMS ${release_readme} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
