# Installs the build into a fresh prefix and checks that the desktop finds the
# program there: the binary, the desktop entry with both URL schemes, the
# D-Bus service file naming the installed binary, and the icon.
# cmake -DBUILD_DIR=... -DPREFIX=... -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file bin/corvane share/applications/io.corvane.Corvane.desktop
             share/dbus-1/services/io.corvane.Corvane.service
             share/icons/hicolor/scalable/apps/io.corvane.Corvane.svg)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(READ "${PREFIX}/share/dbus-1/services/io.corvane.Corvane.service" service)
if(NOT service MATCHES "Name=io.corvane.Corvane\n" OR NOT service MATCHES "Exec=${PREFIX}/bin/corvane\n")
  message(FATAL_ERROR "the service file does not name the installed binary:\n${service}")
endif()
file(READ "${PREFIX}/share/applications/io.corvane.Corvane.desktop" entry)
if(NOT entry MATCHES "MimeType=x-scheme-handler/corvane;x-scheme-handler/cv;" OR
   NOT entry MATCHES "Exec=corvane %U")
  message(FATAL_ERROR "the desktop entry lacks the URL schemes or the command")
endif()
