# Installs the programs component below STAGE with DESTDIR and checks what the
# desktop needs: the studio and its link, the launchers with their document
# types, the type definitions and the icons. Where update-mime-database is
# present, the staged types must also map each extension to its type.
file(REMOVE_RECURSE ${STAGE})
set(ENV{DESTDIR} ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --component programs --prefix /usr/local
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(root ${STAGE}/usr/local)
set(checked 0)
foreach(file lib/prismadel/halvestra bin/halvestra share/applications/halvestra.desktop
        share/applications/orvanta.desktop share/mime/packages/prismadel.xml
        share/icons/hicolor/scalable/apps/halvestra.svg
        share/icons/hicolor/scalable/mimetypes/application-x-prismadel-playlist.svg)
  if(NOT EXISTS ${root}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
  math(EXPR checked "${checked} + 1")
endforeach()
# A staged install leaves the live desktop's defaults alone.
if(EXISTS ${root}/share/applications/mimeapps.list)
  message(FATAL_ERROR "a staged install wrote the desktop's defaults")
endif()
file(READ ${root}/share/applications/halvestra.desktop studio)
foreach(needle "Exec=halvestra %f" "application/x-prismadel-document;" "application/x-prismadel-template;"
        "application/x-prismadel-package;")
  string(FIND "${studio}" "${needle}" at)
  if(at LESS 0)
    message(FATAL_ERROR "halvestra.desktop lacks ${needle}")
  endif()
  math(EXPR checked "${checked} + 1")
endforeach()
file(READ ${root}/share/applications/orvanta.desktop player)
string(FIND "${player}" "application/x-prismadel-playlist;" at)
if(at LESS 0)
  message(FATAL_ERROR "orvanta.desktop does not play playlists")
endif()
find_program(UPDATE_MIME update-mime-database)
if(UPDATE_MIME)
  execute_process(COMMAND ${UPDATE_MIME} ${root}/share/mime RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "update-mime-database refused the types")
  endif()
  file(READ ${root}/share/mime/globs2 globs)
  foreach(pair "x-prismadel-document:*.pmdli" "x-prismadel-package:*.pmdlip" "x-prismadel-template:*.pmdlit"
          "x-prismadel-playlist:*.pmdliq")
    string(FIND "${globs}" "application/${pair}" at)
    if(at LESS 0)
      message(FATAL_ERROR "no glob for ${pair}")
    endif()
    math(EXPR checked "${checked} + 1")
  endforeach()
endif()
file(REMOVE_RECURSE ${STAGE})
message("desktop install: ${checked} passed, 0 failed")
