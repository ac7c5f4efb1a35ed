# cmake -P script of the test install.validate: installs the build into
# PREFIX and checks the result. Fails with a message naming what is wrong.

function(fail what)
  message(FATAL_ERROR "${what}")
endfunction()

# Runs a command; fails unless it exits 0 and prints nothing (a validator's
# warnings count as failures too).
function(run_quiet name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
    fail("${name} (exit status ${rc}):\n${out}")
  endif()
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  fail("cmake --install failed:\n${out}")
endif()

set(desktop "${PREFIX}/share/applications/${APP_ID}.desktop")
set(metainfo "${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml")
foreach(file bin/cars-editor share/applications/${APP_ID}.desktop share/icons/hicolor/scalable/apps/${APP_ID}.svg
             share/metainfo/${APP_ID}.metainfo.xml share/man/man1/cars-editor.1.gz)
  if(NOT EXISTS "${PREFIX}/${file}")
    fail("not installed: ${file}")
  endif()
endforeach()

# The desktop entry starts the program on the file it is given and offers
# it for Access and SQLite files.
# (Read whole: a list of lines would split the MIME types at their ';'.)
file(READ "${desktop}" entry)
if(NOT entry MATCHES "\nExec=cars-editor %f\n")
  fail("desktop entry: no line 'Exec=cars-editor %f' in\n${entry}")
endif()
foreach(type application/x-msaccess application/vnd.ms-access application/vnd.sqlite3 application/x-sqlite3)
  if(NOT entry MATCHES "\nMimeType=([^\n]*;)?${type};")
    fail("desktop entry: MIME type ${type} missing from\n${entry}")
  endif()
endforeach()

if(NOT DESKTOP_FILE_VALIDATE OR NOT APPSTREAMCLI)
  fail("desktop-file-validate or appstreamcli is missing (scripts/install-deps.sh installs both)")
endif()
run_quiet("desktop-file-validate" "${DESKTOP_FILE_VALIDATE}" "${desktop}")
execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net --no-color "${metainfo}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "Validation was successful")
  fail("appstreamcli validate (exit status ${rc}):\n${out}")
endif()

# The installed program runs, and needs no display to say its version.
execute_process(COMMAND env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "${PREFIX}/bin/cars-editor" --version
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "cars-editor ${VERSION}\n")
  fail("installed cars-editor --version (exit status ${rc}): '${out}' ${err}")
endif()
message(STATUS "installed into ${PREFIX}: files in place, both validators content")
