# Runs the include check (CHECKER) over a made-up layer `lay` with three groups,
# low -> mid -> top, once per case: one file added with one include, and whether
# the check must pass. Run: cmake -DCHECKER=<script> -DWORK=<scratch folder> -P include_rules_test.cmake
cmake_minimum_required(VERSION 3.25)

set(rules "# lay\n\n- `low/` (may include no other group): the bottom.\n- `mid/` (may include `low`): the middle.\n- `top/` (may include `low`, `mid`):\n  the top.\n")

# file | include line | pass or fail
set(cases
  "mid/b.cpp|#include \"lay/low/a.h\"|pass"
  "mid/b.cpp|#include \"lay/top/d.h\"|fail"
  "mid/b.cpp|#include \"../top/d.h\"|fail"
  "mid/sub/c.cpp|#include \"../../top/d.h\"|fail"
  "mid/sub/c.cpp|#include \"./../../top/d.h\"|fail"
  "mid/b.cpp|#include \"sub/c.h\"|pass"
  "mid/b.cpp|#include \"b.h\"|pass"
  "low/a.cpp|#include \"../mid/b.h\"|fail"
  "low/a.cpp|#include \"a.h\"|pass"
  "mid/b.cpp|#include <lay/top/d.h>|fail"
  "mid/b.cpp|  #  include \"lay/top/d.h\"|fail"
  "top/d.cpp|#include \"../low/a.h\"|pass"
  "top/d.cpp|#include \"lay/mid/sub/c.h\"|pass"
  "mid/b.cpp|#include \"other/x.h\"|pass"
  "mid/b.cpp|#include \"../../other/x.h\"|pass"
  "mid/b.cpp|#include <vector>|pass"
  "mid/b.cpp|#include \"lay/loose.h\"|fail"
  "loose.cpp|#include <vector>|fail"
  "new/f.cpp|#include <vector>|fail")

function(make_layer root readme)
  file(REMOVE_RECURSE "${root}")
  file(WRITE "${root}/lay/README.md" "${readme}")
  foreach(header low/a.h mid/b.h mid/sub/c.h top/d.h)
    file(WRITE "${root}/lay/${header}" "#pragma once\n")
  endforeach()
  file(WRITE "${root}/other/x.h" "#pragma once\n")
endfunction()

function(run_check root out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DLAYER=lay -P ${CHECKER}
    RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out} "${rc}" PARENT_SCOPE)
endfunction()

set(failures "")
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
  file(WRITE "${root}/lay/${file}" "${line}\n")
  run_check("${root}" rc)
  if(rc EQUAL 0)
    set(got pass)
  else()
    set(got fail)
  endif()
  if(NOT got STREQUAL expected)
    string(APPEND failures "\n  lay/${file} with ${line}: the check gives ${got}, not ${expected}")
  endif()
endforeach()

# README lines the check must refuse: a rule split over two rows, a group
# allowed that has no line.
foreach(readme
    "- `low/` (may include no other group): x\n- `mid/` (may include\n  `low`): x\n"
    "- `low/` (may include `nowhere`): x\n- `mid/` (may include `low`): x\n")
  make_layer("${root}" "${readme}")
  run_check("${root}" rc)
  if(rc EQUAL 0)
    string(APPEND failures "\n  the README lines are accepted: ${readme}")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
if(failures)
  message(FATAL_ERROR "include check cases:${failures}")
endif()
