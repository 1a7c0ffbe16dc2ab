# Runs the include and layout check (CHECKER) over a made-up tree, once per
# case. Include cases: a layer `lay` with four groups, low -> mid -> top and
# back (private to the layer, reached from top's sources only); one file added
# with one include, and whether the check must pass. Test-folder cases: one file
# added below tests/, and whether the check must pass. Layer-order cases below.
# Run: cmake -DCHECKER=<script> -DWORK=<scratch folder> -P include_rules_test.cmake
cmake_minimum_required(VERSION 3.25)

set(rules "# lay\n\n- `low/` (may include no other group): the bottom.\n- `mid/` (may include `low`): the middle.\n- `top/` (may include `low`, `mid`; its sources also `back`):\n  the top.\n- `back/` (may include `low`; private to the layer): behind.\n")

# file below the root | include line | pass or fail
set(cases
  "lay/mid/b.cpp|#include \"lay/low/a.h\"|pass"
  "lay/mid/b.cpp|#include \"lay/top/d.h\"|fail"
  "lay/mid/b.cpp|#include \"../top/d.h\"|fail"
  "lay/mid/sub/c.cpp|#include \"../../top/d.h\"|fail"
  "lay/mid/sub/c.cpp|#include \"./../../top/d.h\"|fail"
  "lay/mid/b.cpp|#include \"sub/c.h\"|pass"
  "lay/mid/b.cpp|#include \"b.h\"|pass"
  "lay/low/a.cpp|#include \"../mid/b.h\"|fail"
  "lay/low/a.cpp|#include \"a.h\"|pass"
  "lay/mid/b.cpp|#include <lay/top/d.h>|fail"
  "lay/mid/b.cpp|  #  include \"lay/top/d.h\"|fail"
  "lay/top/d.cpp|#include \"../low/a.h\"|pass"
  "lay/top/d.cpp|#include \"lay/mid/sub/c.h\"|pass"
  "lay/mid/b.cpp|#include \"other/x.h\"|pass"
  "lay/mid/b.cpp|#include \"../../other/x.h\"|pass"
  "lay/mid/b.cpp|#include <vector>|pass"
  "lay/mid/b.cpp|#include \"lay/loose.h\"|fail"
  "lay/loose.cpp|#include <vector>|fail"
  "lay/new/f.cpp|#include <vector>|fail"
  # a group its sources may include but its headers may not
  "lay/top/d.cpp|#include \"lay/back/e.h\"|pass"
  "lay/top/d.cpp|#include \"../back/e.h\"|pass"
  "lay/top/d.h|#include \"lay/back/e.h\"|fail"
  "lay/top/d.h|#include \"../back/e.h\"|fail"
  "lay/mid/b.cpp|#include \"lay/back/e.h\"|fail"
  "lay/back/e.cpp|#include \"e.h\"|pass"
  # a private group from outside the layer: not from a program, but from tests and benchmarks
  "tools/t.cpp|#include \"lay/back/e.h\"|fail"
  "tools/t.cpp|#include \"../lay/back/e.h\"|fail"
  "tools/deep/t.h|#include <lay/back/e.h>|fail"
  "tools/t.cpp|#include \"lay/top/d.h\"|pass"
  "tests/t.cpp|#include \"lay/back/e.h\"|pass"
  "bench/t.cpp|#include \"../lay/back/e.h\"|pass")

# folder below the root that gets a file | pass or fail
set(folder_cases
  "tests/lay/low|pass"
  "tests/lay|pass"
  "tests/other|pass"
  "tests/lay/nowhere|fail"
  "tests/supportive|fail"
  "tests/stray|fail"
  "tests/support|pass"
  "tests/support/deeper|pass"
  "tests/lay/low/data|pass"
  "tests/lay/low/data/more|pass")
set(tests_readme "# tests\n\n- `support/` (mirrors no source folder): helpers.\n- `lay/low/data/` (mirrors no source folder):\n  fixtures.\n")

function(make_layer root readme)
  file(REMOVE_RECURSE "${root}")
  file(WRITE "${root}/lay/README.md" "${readme}")
  foreach(header low/a.h mid/b.h mid/sub/c.h top/d.h back/e.h)
    file(WRITE "${root}/lay/${header}" "#pragma once\n")
  endforeach()
  file(WRITE "${root}/other/x.h" "#pragma once\n")
endfunction()

function(run_check root out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DLAYER=lay -P ${CHECKER}
    RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out} "${rc}" PARENT_SCOPE)
endfunction()

function(run_folder_check root out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DTESTS=tests -P ${CHECKER}
    RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out} "${rc}" PARENT_SCOPE)
endfunction()

set(failures "")
# Notes in failures when the check's exit code <rc> is not the <expected> pass or fail.
macro(expect_result rc expected what)
  if(${rc} EQUAL 0)
    set(got pass)
  else()
    set(got fail)
  endif()
  if(NOT got STREQUAL ${expected})
    string(APPEND failures "\n  ${what}: the check gives ${got}, not ${expected}")
  endif()
endmacro()

set(root "${WORK}/root")
make_layer("${root}" "${rules}")
run_check("${root}" rc)
if(NOT rc EQUAL 0)
  string(APPEND failures "\n  the layer without a case fails")
endif()
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(GET parts 2 expected)
  make_layer("${root}" "${rules}")
  file(WRITE "${root}/${file}" "${line}\n")
  run_check("${root}" rc)
  expect_result("${rc}" ${expected} "${file} with ${line}")
endforeach()

# README lines the check must refuse, each in place of mid's line: a rule split
# over two rows, a group allowed that has no line, a clause the check does not know.
foreach(bad_line
    "- `mid/` (may include\n  `low`): the middle."
    "- `mid/` (may include `nowhere`): the middle."
    "- `mid/` (may include `low`; its sources also `nowhere`): the middle."
    "- `mid/` (may include `low`; seldom `top`): the middle.")
  string(REPLACE "- `mid/` (may include `low`): the middle." "${bad_line}" readme "${rules}")
  if(readme STREQUAL rules)
    message(FATAL_ERROR "include check cases: mid's line is not in the rules")
  endif()
  make_layer("${root}" "${readme}")
  run_check("${root}" rc)
  if(rc EQUAL 0)
    string(APPEND failures "\n  the README line is accepted: ${bad_line}")
  endif()
endforeach()

# The test folders of the same tree.
function(make_tests root readme)
  make_layer("${root}" "${rules}")
  file(WRITE "${root}/tests/README.md" "${readme}")
  file(WRITE "${root}/tests/support/helper.h" "#pragma once\n")
  file(WRITE "${root}/tests/lay/low/data/feed.xml" "<feed/>\n")
endfunction()

make_tests("${root}" "${tests_readme}")
run_folder_check("${root}" rc)
if(NOT rc EQUAL 0)
  string(APPEND failures "\n  the test folders without a case fail")
endif()
foreach(entry IN LISTS folder_cases)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 folder)
  list(GET parts 1 expected)
  make_tests("${root}" "${tests_readme}")
  file(WRITE "${root}/${folder}/case_test.cpp" "\n")
  run_folder_check("${root}" rc)
  expect_result("${rc}" ${expected} "a test file in ${folder}")
endforeach()

# Lists the check must refuse: a folder listed that is not there, a mark split
# from its folder.
foreach(readme
    "- `support/` (mirrors no source folder): x\n- `gone/` (mirrors no source folder): x\n"
    "- `support/` (mirrors no source folder): x\n- `lay/low/data/`\n  (mirrors no source folder): x\n")
  make_tests("${root}" "${readme}")
  run_folder_check("${root}" rc)
  if(rc EQUAL 0)
    string(APPEND failures "\n  the tests' README lines are accepted: ${readme}")
  endif()
endforeach()

# The order of the layers: a root README with three layers, base <- lay <- app;
# one file added with one include, and whether the check must pass.
set(layer_readme "# root\n\n- `base/` (may include no other layer): x\n- `lay/` (may include `base`): x\n- `app/` (may include `base`, `lay`): x\n")
set(layer_cases
  "app/m.cpp|#include \"lay/low/a.h\"|pass"
  "app/m.cpp|#include \"base/b.h\"|pass"
  "lay/mid/b.cpp|#include \"base/b.h\"|pass"
  "lay/mid/b.cpp|#include \"app/m.h\"|fail"
  "lay/mid/b.cpp|#include \"../../app/m.h\"|fail"
  "base/c.cpp|#include <lay/low/a.h>|fail"
  "base/c.cpp|#include \"other/x.h\"|pass"
  "tests/t.cpp|#include \"app/m.h\"|pass")
function(run_layer_check root out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DLAYERS=ON -P ${CHECKER}
    RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out} "${rc}" PARENT_SCOPE)
endfunction()
function(make_layers root)
  make_layer("${root}" "${rules}")
  file(WRITE "${root}/README.md" "${layer_readme}")
  file(WRITE "${root}/base/b.h" "#pragma once\n")
  file(WRITE "${root}/app/m.h" "#pragma once\n")
endfunction()
make_layers("${root}")
run_layer_check("${root}" rc)
if(NOT rc EQUAL 0)
  string(APPEND failures "\n  the layers without a case fail")
endif()
foreach(entry IN LISTS layer_cases)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(GET parts 2 expected)
  make_layers("${root}")
  file(WRITE "${root}/${file}" "${line}\n")
  run_layer_check("${root}" rc)
  expect_result("${rc}" ${expected} "layers: ${file} with ${line}")
endforeach()

file(REMOVE_RECURSE "${WORK}")
if(failures)
  message(FATAL_ERROR "include check cases:${failures}")
endif()
