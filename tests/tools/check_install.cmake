# Installs the data component below STAGE with DESTDIR and checks the layout.
file(REMOVE_RECURSE ${STAGE})
set(ENV{DESTDIR} ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --component data --prefix /usr/local
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file lib/prismadel/Gallery/Tiles.png lib/prismadel/Templates/Demos/Test.pmdlit
        lib/prismadel/Templates/Demos/Test.jpg)
  if(NOT EXISTS ${STAGE}/usr/local/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(REMOVE_RECURSE ${STAGE})
message("install layout: 3 passed, 0 failed")
