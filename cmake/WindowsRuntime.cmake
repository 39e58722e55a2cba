# What the Windows programs of the build need beside them in bin/ to start from there: the Qt
# libraries and the plugins for the window system, the style and the icon format, the Dutch
# Qt translations, SQLite, PostgreSQL's client library with the OpenSSL libraries it encrypts
# its connections with, and the compiler's runtime. Copied at
# configure time and again whenever a source changes; packaging/windows.cmake installs the
# same set.
get_target_property(durf_qtcore_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(durf_qt_bin ${durf_qtcore_dll} DIRECTORY)
get_filename_component(durf_qt_prefix ${durf_qt_bin} DIRECTORY)
get_filename_component(durf_sqlite_prefix ${SQLite3_INCLUDE_DIR} DIRECTORY)
get_target_property(durf_libpq_dll PkgConfig::LIBPQ IMPORTED_LOCATION)

set(DURF_WINDOWS_RUNTIME_DLLS
  ${durf_qt_bin}/Qt6Core.dll ${durf_qt_bin}/Qt6Gui.dll ${durf_qt_bin}/Qt6Widgets.dll
  ${durf_sqlite_prefix}/bin/sqlite3.dll ${durf_libpq_dll})
foreach(openssl libssl-3.dll libcrypto-3.dll)
  find_file(DURF_WINDOWS_${openssl} ${openssl} PATHS ${DURF_WINDOWS_PREFIX}/openssl/bin NO_DEFAULT_PATH
    NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  list(APPEND DURF_WINDOWS_RUNTIME_DLLS ${DURF_WINDOWS_${openssl}})
endforeach()
foreach(runtime libgcc_s_dw2-1.dll libstdc++-6.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}")
    # libwinpthread lies with the target's libraries, not with the compiler's.
    find_file(path_${runtime} ${runtime} PATHS /usr/i686-w64-mingw32/lib NO_DEFAULT_PATH
      NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    set(path ${path_${runtime}})
  endif()
  list(APPEND DURF_WINDOWS_RUNTIME_DLLS ${path})
endforeach()
# Plugins by the folder Qt looks them up in.
set(DURF_WINDOWS_PLUGINS
  platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qico.dll)
set(DURF_WINDOWS_TRANSLATIONS /usr/share/qt6/translations/qtbase_nl.qm)

foreach(dll ${DURF_WINDOWS_RUNTIME_DLLS})
  get_filename_component(name ${dll} NAME)
  configure_file(${dll} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name} COPYONLY)
endforeach()
foreach(plugin ${DURF_WINDOWS_PLUGINS})
  configure_file(${durf_qt_prefix}/plugins/${plugin} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${plugin} COPYONLY)
endforeach()
foreach(qm ${DURF_WINDOWS_TRANSLATIONS})
  get_filename_component(name ${qm} NAME)
  configure_file(${qm} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/translations/${name} COPYONLY)
endforeach()
# Qt's own paths relative to the programs' folder, wherever that is.
file(WRITE ${CMAKE_BINARY_DIR}/qt.conf.in "[Paths]\nPrefix=.\nPlugins=.\nTranslations=translations\n")
configure_file(${CMAKE_BINARY_DIR}/qt.conf.in ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/qt.conf COPYONLY)
