# SPDX-License-Identifier: MIT
# The Windows package: one folder that runs from wherever it is unpacked, as bin/ does in the
# build tree. The module, the Qt host and (from tests/windows) the plain C test host; Qt with its plugins
# and Dutch translations, SQLite, libpq with OpenSSL's libssl and libcrypto, and the compiler's
# runtime (cmake/WindowsRuntime.cmake); the help page, the C header, the README and the
# licence. `cpack -G ZIP` in the build folder.
set(durf_package_dir .)
install(TARGETS Durfkapitaal durfkapitaal-host RUNTIME DESTINATION ${durf_package_dir}
  LIBRARY DESTINATION ${durf_package_dir})
install(FILES ${DURF_WINDOWS_RUNTIME_DLLS} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/qt.conf
  DESTINATION ${durf_package_dir})
foreach(plugin ${DURF_WINDOWS_PLUGINS})
  get_filename_component(folder ${plugin} DIRECTORY)
  install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${plugin} DESTINATION ${durf_package_dir}/${folder})
endforeach()
install(FILES ${DURF_WINDOWS_TRANSLATIONS} DESTINATION ${durf_package_dir}/translations)
if(EXISTS ${PROJECT_SOURCE_DIR}/help/Ovix.html)
  install(FILES ${PROJECT_SOURCE_DIR}/help/Ovix.html DESTINATION ${durf_package_dir})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/include/durfkapitaal.h DESTINATION ${durf_package_dir}/include)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  DESTINATION ${durf_package_dir}/doc)

set(CPACK_PACKAGE_NAME Durfkapitaal)
set(CPACK_PACKAGE_VENDOR "The Durfkapitaal maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_SYSTEM_NAME win32)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
include(CPack)
