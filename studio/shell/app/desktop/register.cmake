# After an install into the live system (no DESTDIR) in a folder the desktop
# reads ($XDG_DATA_HOME or one of $XDG_DATA_DIRS): refresh the desktop's caches
# of document types, launchers and icons, and make the studio the default for
# documents unless the folder already has its own defaults. A private prefix
# (the build tree's own install) is left alone: no desktop reads its caches,
# and the cache tools only warn that it is outside their search path.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
set(share "${CMAKE_INSTALL_PREFIX}/share")
set(read_dirs "$ENV{XDG_DATA_DIRS}")
if(read_dirs STREQUAL "")
  set(read_dirs "/usr/local/share:/usr/share")
endif()
string(REPLACE ":" ";" read_dirs "${read_dirs}")
if(NOT "$ENV{XDG_DATA_HOME}" STREQUAL "")
  list(APPEND read_dirs "$ENV{XDG_DATA_HOME}")
elseif(NOT "$ENV{HOME}" STREQUAL "")
  list(APPEND read_dirs "$ENV{HOME}/.local/share")
endif()
file(REAL_PATH "${share}" share_real)
set(read_by_desktop FALSE)
foreach(dir IN LISTS read_dirs)
  if(NOT dir STREQUAL "")
    file(REAL_PATH "${dir}" dir_real)
    if(dir_real STREQUAL share_real)
      set(read_by_desktop TRUE)
    endif()
  endif()
endforeach()
if(NOT read_by_desktop)
  return()
endif()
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
