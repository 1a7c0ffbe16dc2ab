# Helpers shared by every CMakeLists.txt of the project.

# Adds every immediate sub-folder of the current folder that holds a CMakeLists.txt,
# so a new folder joins the build without editing its parent.
function(prismadel_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# prismadel_add_to_programs(<folder> <source>...): adds the sources to every
# program (executable) defined in <folder> and the folders below it.
function(prismadel_add_to_programs folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${ARGN})
    endif()
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(sub ${folders})
    prismadel_add_to_programs(${sub} ${ARGN})
  endforeach()
endfunction()

# prismadel_xvfb_run(<var>): sets <var> to the command line a test runs under to
# have an X server of its own (tests/support/xvfb_run.sh; "-s ARGS" may follow).
function(prismadel_xvfb_run var)
  set(${var} bash ${PROJECT_SOURCE_DIR}/tests/support/xvfb_run.sh PARENT_SCOPE)
endfunction()

# prismadel_add_gtest(NAME SOURCES a.cpp ... LIBS lib ... [LABELS threads ...] [ENV VAR=value ...] [XVFB]
#                    [XVFB_SERVER "SERVER ARGUMENTS"])
# One test executable, registered with CTest as one test. Tests labelled "threads"
# also join the ThreadSanitizer tree. XVFB runs the test on an X server of its own,
# XVFB_SERVER on one started with those arguments (a larger screen).
# A run with a skipped test (GTEST_SKIP) and no failure ends with 77 (its main is
# tests/support/gtest_main.cpp), a skip to CTest: a test that registers the
# program again sets SKIP_RETURN_CODE 77 too.
# prismadel_failure_folder(VAR TEST): VAR becomes the environment entry naming
# the folder where TEST's failing runs leave their words and a picture of the
# screen (tests/support/gtest_main.cpp, tests/support/failure_record.sh):
# Testing/Failures/TEST in the build tree, beside CTest's own logs. A list of
# entries copied from another test (ENV_LIST, optional) loses that test's.
function(prismadel_failure_folder var test)
  set(${var} "PRISMADEL_TEST_FAILURES=${PROJECT_BINARY_DIR}/Testing/Failures/${test}" PARENT_SCOPE)
  if(ARGC GREATER 2)
    set(copied ${${ARGV2}})
    list(FILTER copied EXCLUDE REGEX "^PRISMADEL_TEST_FAILURES=")
    set(${ARGV2} ${copied} PARENT_SCOPE)
  endif()
endfunction()

function(prismadel_add_gtest name)
  cmake_parse_arguments(T "XVFB" "XVFB_SERVER" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  set(in_tree FALSE)
  if(PRISMADEL_TREE STREQUAL "full")
    set(in_tree TRUE)
  elseif(PRISMADEL_TREE STREQUAL "threads" AND "threads" IN_LIST T_LABELS)
    set(in_tree TRUE)
  endif()
  if(NOT in_tree)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock prismadel_gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  if(TARGET prismadel_gtest_pch)
    target_precompile_headers(${name} REUSE_FROM prismadel_gtest_pch)
  endif()
  if(TARGET prismadel_test_code)
    target_link_libraries(${name} PRIVATE prismadel_test_code)
  endif()
  if(T_XVFB OR T_XVFB_SERVER)
    prismadel_xvfb_run(xvfb)
    if(T_XVFB_SERVER)
      list(APPEND xvfb -s "${T_XVFB_SERVER}")
    endif()
    add_test(NAME ${name} COMMAND ${xvfb} $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  prismadel_failure_folder(failures ${name})
  set(env "PRISMADEL_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
          "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
          "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
          "${failures}"
          ${T_ENV})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" SKIP_RETURN_CODE 77)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if("threads" IN_LIST T_LABELS)
    add_dependencies(threads_tests ${name})
  endif()
endfunction()

# prismadel_add_fuzzer(NAME SOURCES f.cpp ... LIBS lib ... CORPUS dir)
# The source defines LLVMFuzzerTestOneInput. In the fuzz tree it becomes a libFuzzer
# program; in the full tree it is linked with a replay driver and every file of the
# corpus folder (seeds and every input that ever crashed) runs as an ordinary test.
function(prismadel_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(PRISMADEL_TREE STREQUAL "fuzz")
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    add_dependencies(fuzz_targets ${name})
    set_property(GLOBAL APPEND PROPERTY PRISMADEL_FUZZERS "${name}=${F_CORPUS}")
    file(APPEND ${PROJECT_BINARY_DIR}/fuzzers.txt "${name} ${F_CORPUS}\n")
  elseif(PRISMADEL_TREE STREQUAL "full")
    add_executable(${name}_replay ${F_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
    target_include_directories(${name}_replay PRIVATE ${PROJECT_SOURCE_DIR})
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${F_CORPUS})
    set_tests_properties(${name}_replay PROPERTIES LABELS "fuzz-replay"
      ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  endif()
endfunction()

# prismadel_add_benchmark(NAME SOURCES b.cpp ... LIBS lib ...): built in the full tree; CI runs only
# those scripts/test names, briefly.
function(prismadel_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT PRISMADEL_TREE STREQUAL "full")
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# True when the current tree builds ordinary libraries and programs (not only fuzzers
# or thread tests). Partial trees still configure every library; only the targets
# their umbrella target depends on are built.
macro(prismadel_full_tree_only)
  if(NOT PRISMADEL_TREE STREQUAL "full")
    return()
  endif()
endmacro()

# prismadel_embed_resources(<target> <folder>): compiles the string table and blobs of
# <folder> (relative to the source root, e.g. resources/player) into <target>.
function(prismadel_embed_resources target folder)
  set(in_dir ${PROJECT_SOURCE_DIR}/${folder})
  string(MAKE_C_IDENTIFIER ${folder} ident)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${ident}_resources.cpp)
  file(GLOB deps CONFIGURE_DEPENDS ${in_dir}/*)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN_DIR=${in_dir} -DOUT=${out} -P ${PROJECT_SOURCE_DIR}/cmake/embed_resources.cmake
    DEPENDS ${deps} ${PROJECT_SOURCE_DIR}/cmake/embed_resources.cmake
    COMMENT "Embedding ${folder} into ${target}")
  target_sources(${target} PRIVATE ${out})
  # Tables only: loading a test's precompiled GoogleTest header would cost several
  # times what compiling the file does, so they stay out of the batches too.
  set_source_files_properties(${out} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON
                              SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# prismadel_install_program(<target>): the program goes to <prefix>/lib/prismadel/
# (the install folder, beside Gallery/ and Templates/) and gets a link in
# <prefix>/bin, so people start it by name while it finds its files beside itself.
function(prismadel_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION lib/prismadel COMPONENT programs)
  install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(CREATE_LINK \"../lib/prismadel/$<TARGET_FILE_NAME:${target}>\" \"\${bin}/$<TARGET_FILE_NAME:${target}>\" SYMBOLIC)
  " COMPONENT programs)
endfunction()

# prismadel_record_digest(<target> [DESTINATION <dir> [COMPONENT <component>]]): a
# shared library the programs load at run time gets its SHA-256 digest beside
# it (<file>.sha256), written by each build, so that the loader names a damaged
# file instead of crashing in it (platform/core/shared_module.h). With a
# DESTINATION the library is installed there, after its build's digest is
# checked, and the digest is recorded again for the installed file (the install
# may rewrite its run path or strip it).
function(prismadel_record_digest target)
  cmake_parse_arguments(D "" "DESTINATION;COMPONENT" "" ${ARGN})
  set(script ${PROJECT_SOURCE_DIR}/cmake/record_digest.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${target}> -P ${script}
    VERBATIM)
  if(NOT D_DESTINATION)
    return()
  endif()
  set(component)
  if(D_COMPONENT)
    set(component COMPONENT ${D_COMPONENT})
  endif()
  install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" -DLIBRARY=$<TARGET_FILE:${target}> -DCHECK=ON
    -P \"${script}\" COMMAND_ERROR_IS_FATAL ANY)" ${component})
  install(TARGETS ${target} LIBRARY DESTINATION ${D_DESTINATION} ${component})
  install(CODE "
    set(installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${D_DESTINATION}/$<TARGET_FILE_NAME:${target}>\")
    execute_process(COMMAND \"${CMAKE_COMMAND}\" \"-DLIBRARY=\${installed}\" -P \"${script}\" COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${installed}.sha256\")
    message(STATUS \"Recorded: \${installed}.sha256\")
  " ${component})
endfunction()
