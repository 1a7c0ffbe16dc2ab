# Include and layout rules of the source tree, one script for all of them.
#
# Include rules of a layered folder (platform/gfx, player/runtime, studio). The
# folder's README.md is the one place that says which of its sub-folders
# (groups) may include which: one line per group, in this form,
#
#   - `feeds/` (may include `base`, `media`): what the group holds...
#   - `base/` (may include no other group): ...
#   - `device/` (may include `math`; its sources also `backend`): ...
#   - `backend/` (may include `math`, `device`; private to the layer): ...
#
# where the names in backticks after "may include" are the groups allowed
# besides the group itself, those after "its sources also" are allowed in the
# group's sources but not in its headers, and a group "private to the layer" is
# included by no program, library or tool outside the layer (tests and
# benchmarks may). The build (player/runtime links its groups' libraries from
# these lines) and the include check both read them from here.
#
# The check: cmake -DROOT=<source folder> -DLAYER=<folder below ROOT> -P include_rules.cmake
# fails naming every include of a file in a group that lands in a group its line
# does not allow, and every include from outside the layer that lands in a
# private group. A quoted include is followed as the compiler does: beside the
# including file first (always so for "./" and "../"), then from the source
# folder; an include in angle brackets from the source folder.
#
# The order of the layers: cmake -DROOT=<source folder> -DLAYERS=ON -P
# include_rules.cmake checks every layer's includes against the top README.md's
# lines (prismadel_check_layer_order below).
#
# The layout of the tests: cmake -DROOT=<source folder> -DTESTS=<tests folder
# below ROOT> -P include_rules.cmake fails naming every folder below the tests
# folder that holds files but mirrors no folder of the source tree, unless the
# tests' README.md lists it in this form:
#
#   - `support/` (mirrors no source folder): what it holds...

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# The folders of the programs, libraries and tools: what a private group of a
# layer is kept from (tests, benchmarks and fuzz targets may reach it).
set(_prismadel_program_folders platform foundation scene_model player options_library studio tools)

# Reads <readme>'s rule lines: <prefix>_GROUPS (in the README's order),
# <prefix>_ALLOWED_<group> and <prefix>_SOURCES_ALSO_<group> for each group, and
# <prefix>_PRIVATE (the groups private to the layer).
function(prismadel_read_include_rules readme prefix)
  if(NOT EXISTS "${readme}")
    message(FATAL_ERROR "include rules: ${readme} does not exist")
  endif()
  file(STRINGS "${readme}" lines REGEX "^- `[A-Za-z0-9_]+/` \\(may include")
  set(groups "")
  set(private "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^- `[A-Za-z0-9_]+/` \\(may include [^)]*\\)")
      message(FATAL_ERROR "include rules: ${readme}: keep the rule on one row: ${line}")
    endif()
    string(REGEX MATCH "^- `([A-Za-z0-9_]+)/` \\(may include ([^)]*)\\)" found "${line}")
    set(group "${CMAKE_MATCH_1}")
    set(clauses "${CMAKE_MATCH_2}")  # a CMake list: one item per clause
    if(group IN_LIST groups)
      message(FATAL_ERROR "include rules: ${readme} has two lines for `${group}/`")
    endif()
    list(APPEND groups "${group}")
    set(allowed_${group} "")
    set(sources_also_${group} "")
    set(first TRUE)
    foreach(clause IN LISTS clauses)
      string(STRIP "${clause}" clause)
      string(REGEX MATCHALL "`[A-Za-z0-9_]+`" quoted "${clause}")
      list(TRANSFORM quoted REPLACE "`" "")
      if(first)
        set(allowed_${group} "${quoted}")
        set(first FALSE)
      elseif(clause MATCHES "^its sources also ")
        set(sources_also_${group} "${quoted}")
      elseif(clause STREQUAL "private to the layer")
        list(APPEND private "${group}")
      else()
        message(FATAL_ERROR "include rules: ${readme}: `${group}/` has a clause the check does not know: ${clause}")
      endif()
    endforeach()
  endforeach()
  if(NOT groups)
    message(FATAL_ERROR "include rules: ${readme} has no line of the form - `group/` (may include ...)")
  endif()
  foreach(group IN LISTS groups)
    foreach(name IN LISTS allowed_${group} sources_also_${group})
      if(NOT name IN_LIST groups)
        message(FATAL_ERROR "include rules: ${readme}: `${group}/` may include `${name}`, which has no line")
      endif()
    endforeach()
    set(${prefix}_ALLOWED_${group} "${allowed_${group}}" PARENT_SCOPE)
    set(${prefix}_SOURCES_ALSO_${group} "${sources_also_${group}}" PARENT_SCOPE)
  endforeach()
  set(${prefix}_GROUPS "${groups}" PARENT_SCOPE)
  set(${prefix}_PRIVATE "${private}" PARENT_SCOPE)
endfunction()

# The group (first folder below <layer_dir>) of an absolute, normalised path;
# empty when the path is not in a group of the layer.
function(_prismadel_group_of path layer_dir out)
  set(group "")
  cmake_path(IS_PREFIX layer_dir "${path}" NORMALIZE inside)
  if(inside)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${layer_dir}" OUTPUT_VARIABLE rel)
    if(rel MATCHES "^([^/]+)/")
      set(group "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${out} "${group}" PARENT_SCOPE)
endfunction()

# <out>: the includes of <file> as "<line>|<absolute, normalised path it lands on>".
function(_prismadel_includes_of file root out)
  cmake_path(GET file PARENT_PATH dir)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  set(found "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
      continue()
    endif()
    set(quote "${CMAKE_MATCH_1}")
    set(included "${CMAKE_MATCH_2}")
    if(quote STREQUAL "\"" AND (included MATCHES "^\\.\\.?/" OR EXISTS "${dir}/${included}"))
      cmake_path(ABSOLUTE_PATH included BASE_DIRECTORY "${dir}" NORMALIZE OUTPUT_VARIABLE target)
    else()
      cmake_path(ABSOLUTE_PATH included BASE_DIRECTORY "${root}" NORMALIZE OUTPUT_VARIABLE target)
    endif()
    string(REPLACE ";" "," line "${line}")
    list(APPEND found "${line}|${target}")
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(_prismadel_source_globs *.h *.hpp *.cpp *.cc *.cpp.in *.h.in)

# Fails with every include of <root>/<layer> that goes against the README's lines,
# and every include from the program folders outside the layer into a private group.
function(prismadel_check_include_rules root layer)
  cmake_path(SET layer_dir NORMALIZE "${root}/${layer}/")
  prismadel_read_include_rules("${layer_dir}README.md" rules)
  list(TRANSFORM _prismadel_source_globs PREPEND "${layer_dir}" OUTPUT_VARIABLE globs)
  file(GLOB_RECURSE files ${globs})
  set(broken "")
  foreach(file IN LISTS files)
    cmake_path(RELATIVE_PATH file BASE_DIRECTORY "${root}" OUTPUT_VARIABLE shown)
    _prismadel_group_of("${file}" "${layer_dir}" from)
    if(NOT from OR NOT from IN_LIST rules_GROUPS)
      string(APPEND broken "\n  ${shown}: in no group of ${layer}/README.md")
      continue()
    endif()
    set(allowed ${rules_ALLOWED_${from}})
    if(NOT file MATCHES "\\.(h|hpp|h\\.in)$")
      list(APPEND allowed ${rules_SOURCES_ALSO_${from}})
    endif()
    _prismadel_includes_of("${file}" "${root}" includes)
    foreach(include IN LISTS includes)
      string(REGEX MATCH "^(.*)\\|([^|]*)$" found "${include}")
      set(line "${CMAKE_MATCH_1}")
      set(target "${CMAKE_MATCH_2}")
      cmake_path(IS_PREFIX layer_dir "${target}" NORMALIZE inside)
      if(NOT inside)
        continue()
      endif()
      _prismadel_group_of("${target}" "${layer_dir}" to)
      if(NOT to STREQUAL from AND (NOT to OR NOT to IN_LIST allowed))
        string(APPEND broken "\n  ${shown}: ${line}")
      endif()
    endforeach()
  endforeach()

  if(rules_PRIVATE)
    set(globs "")
    foreach(folder IN LISTS _prismadel_program_folders)
      list(TRANSFORM _prismadel_source_globs PREPEND "${root}/${folder}/" OUTPUT_VARIABLE more)
      list(APPEND globs ${more})
    endforeach()
    file(GLOB_RECURSE files ${globs})
    foreach(file IN LISTS files)
      cmake_path(IS_PREFIX layer_dir "${file}" NORMALIZE in_layer)
      if(in_layer)
        continue()
      endif()
      cmake_path(RELATIVE_PATH file BASE_DIRECTORY "${root}" OUTPUT_VARIABLE shown)
      _prismadel_includes_of("${file}" "${root}" includes)
      foreach(include IN LISTS includes)
        string(REGEX MATCH "^(.*)\\|([^|]*)$" found "${include}")
        set(line "${CMAKE_MATCH_1}")
        _prismadel_group_of("${CMAKE_MATCH_2}" "${layer_dir}" to)
        if(to AND to IN_LIST rules_PRIVATE)
          string(APPEND broken "\n  ${shown}: ${line} (`${to}/` is private to ${layer})")
        endif()
      endforeach()
    endforeach()
  endif()

  if(broken)
    message(FATAL_ERROR "includes into or across ${layer}'s groups that its README.md does not allow:${broken}")
  endif()
endfunction()

# The order of the layers themselves: the top README.md's lines, in the same
# form, name the product's folders (layers) and which layers each may include.
# Fails naming every include from a layer's file that lands in another layer its
# line does not allow. Includes of anything else (the C++ library, tests) pass.
function(prismadel_check_layer_order root)
  cmake_path(SET root_dir NORMALIZE "${root}/")
  prismadel_read_include_rules("${root_dir}README.md" layers)
  set(broken "")
  foreach(from IN LISTS layers_GROUPS)
    list(TRANSFORM _prismadel_source_globs PREPEND "${root_dir}${from}/" OUTPUT_VARIABLE globs)
    file(GLOB_RECURSE files ${globs})
    foreach(file IN LISTS files)
      cmake_path(RELATIVE_PATH file BASE_DIRECTORY "${root}" OUTPUT_VARIABLE shown)
      _prismadel_includes_of("${file}" "${root}" includes)
      foreach(include IN LISTS includes)
        string(REGEX MATCH "^(.*)\\|([^|]*)$" found "${include}")
        set(line "${CMAKE_MATCH_1}")
        _prismadel_group_of("${CMAKE_MATCH_2}" "${root_dir}" to)
        if(to AND to IN_LIST layers_GROUPS AND NOT to STREQUAL from AND NOT to IN_LIST layers_ALLOWED_${from})
          string(APPEND broken "\n  ${shown}: ${line} (`${from}/` may not include `${to}/`)")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(broken)
    message(FATAL_ERROR "includes against the order of the layers in README.md:${broken}")
  endif()
endfunction()

# Fails naming every folder below <root>/<tests> that holds files and mirrors no
# folder of <root>, unless the tests' README.md lists it (or a folder above it).
function(prismadel_check_test_folders root tests)
  set(readme "${root}/${tests}/README.md")
  if(NOT EXISTS "${readme}")
    message(FATAL_ERROR "test folders: ${readme} does not exist")
  endif()
  file(STRINGS "${readme}" lines REGEX "\\(mirrors no source folder\\)")
  set(unmirrored "")
  set(broken "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^- `([A-Za-z0-9_./-]+)/` \\(mirrors no source folder\\)")
      message(FATAL_ERROR "test folders: ${readme}: keep the folder and its mark on one row: ${line}")
    endif()
    set(folder "${CMAKE_MATCH_1}")
    if(NOT IS_DIRECTORY "${root}/${tests}/${folder}")
      string(APPEND broken "\n  ${tests}/${folder}: listed in ${tests}/README.md but not there")
    endif()
    list(APPEND unmirrored "${folder}")
  endforeach()
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${root}/${tests}" "${root}/${tests}/*")
  set(folders "")
  foreach(file IN LISTS files)
    cmake_path(GET file PARENT_PATH folder)
    if(folder)
      list(APPEND folders "${folder}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  list(SORT folders)
  foreach(folder IN LISTS folders)
    set(listed FALSE)
    foreach(allowed IN LISTS unmirrored)
      if(folder STREQUAL allowed OR folder MATCHES "^${allowed}/")
        set(listed TRUE)
      endif()
    endforeach()
    if(NOT listed AND NOT IS_DIRECTORY "${root}/${folder}")
      string(APPEND broken "\n  ${tests}/${folder}: no source folder ${folder}")
    endif()
  endforeach()
  if(broken)
    message(FATAL_ERROR "test folders that mirror no source folder (move them, or list a data folder in ${tests}/README.md):${broken}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(ROOT AND LAYERS)
    prismadel_check_layer_order("${ROOT}")
  elseif(ROOT AND LAYER)
    prismadel_check_include_rules("${ROOT}" "${LAYER}")
  elseif(ROOT AND TESTS)
    prismadel_check_test_folders("${ROOT}" "${TESTS}")
  else()
    message(FATAL_ERROR "usage: cmake -DROOT=<source folder> (-DLAYERS=ON | -DLAYER=<folder below it> | -DTESTS=<tests folder below it>) -P include_rules.cmake")
  endif()
endif()
