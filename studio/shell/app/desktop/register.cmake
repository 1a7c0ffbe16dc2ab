# After an install into the live system (no DESTDIR): refresh the desktop's
# caches of document types, launchers and icons, and make the studio the
# default for documents unless the folder already has its own defaults.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
set(share "${CMAKE_INSTALL_PREFIX}/share")
set(defaults "${share}/applications/mimeapps.list")
if(NOT EXISTS "${defaults}")
  file(WRITE "${defaults}" "[Default Applications]
application/x-prismadel-document=halvestra.desktop
application/x-prismadel-template=halvestra.desktop
application/x-prismadel-package=halvestra.desktop
application/x-prismadel-playlist=orvanta.desktop
")
endif()
find_program(UPDATE_MIME update-mime-database)
if(UPDATE_MIME)
  execute_process(COMMAND ${UPDATE_MIME} "${share}/mime" RESULT_VARIABLE ignored)
endif()
find_program(UPDATE_DESKTOP update-desktop-database)
if(UPDATE_DESKTOP)
  execute_process(COMMAND ${UPDATE_DESKTOP} "${share}/applications" RESULT_VARIABLE ignored)
endif()
find_program(UPDATE_ICONS gtk-update-icon-cache)
if(UPDATE_ICONS AND EXISTS "${share}/icons/hicolor/index.theme")
  execute_process(COMMAND ${UPDATE_ICONS} -q -t "${share}/icons/hicolor" RESULT_VARIABLE ignored)
endif()
