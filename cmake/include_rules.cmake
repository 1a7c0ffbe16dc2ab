# Include rules of a layered folder (player/runtime, studio). The folder's
# README.md is the one place that says which of its sub-folders (groups) may
# include which: one line per group, in this form,
#
#   - `feeds/` (may include `base`, `media`): what the group holds...
#   - `base/` (may include no other group): ...
#
# where the names in backticks inside the brackets are the groups allowed
# besides the group itself. The build (player/runtime links its groups' libraries
# from these lines) and the include check both read them from here.
#
# The check: cmake -DROOT=<source folder> -DLAYER=<folder below ROOT> -P include_rules.cmake
# fails naming every include of a file in a group that lands in a group its line
# does not allow. A quoted include is followed as the compiler does: beside the
# including file first (always so for "./" and "../"), then from the source
# folder; an include in angle brackets from the source folder.

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# Reads <readme>'s rule lines: <prefix>_GROUPS (in the README's order) and
# <prefix>_ALLOWED_<group> for each group.
function(prismadel_read_include_rules readme prefix)
  if(NOT EXISTS "${readme}")
    message(FATAL_ERROR "include rules: ${readme} does not exist")
  endif()
  file(STRINGS "${readme}" lines REGEX "^- `[A-Za-z0-9_]+/` \\(may include")
  set(groups "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^- `[A-Za-z0-9_]+/` \\(may include [^)]*\\)")
      message(FATAL_ERROR "include rules: ${readme}: keep the rule on one row: ${line}")
    endif()
    string(REGEX MATCH "^- `([A-Za-z0-9_]+)/` \\(may include ([^)]*)\\)" found "${line}")
    set(group "${CMAKE_MATCH_1}")
    set(names "${CMAKE_MATCH_2}")
    if(group IN_LIST groups)
      message(FATAL_ERROR "include rules: ${readme} has two lines for `${group}/`")
    endif()
    list(APPEND groups "${group}")
    string(REGEX MATCHALL "`[A-Za-z0-9_]+`" quoted "${names}")
    set(allowed "")
    foreach(name IN LISTS quoted)
      string(REPLACE "`" "" name "${name}")
      list(APPEND allowed "${name}")
    endforeach()
    set(allowed_${group} "${allowed}")
  endforeach()
  if(NOT groups)
    message(FATAL_ERROR "include rules: ${readme} has no line of the form - `group/` (may include ...)")
  endif()
  foreach(group IN LISTS groups)
    foreach(name IN LISTS allowed_${group})
      if(NOT name IN_LIST groups)
        message(FATAL_ERROR "include rules: ${readme}: `${group}/` may include `${name}`, which has no line")
      endif()
    endforeach()
    set(${prefix}_ALLOWED_${group} "${allowed_${group}}" PARENT_SCOPE)
  endforeach()
  set(${prefix}_GROUPS "${groups}" PARENT_SCOPE)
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

# Fails with every include of <root>/<layer> that goes against the README's lines.
function(prismadel_check_include_rules root layer)
  cmake_path(SET layer_dir NORMALIZE "${root}/${layer}/")
  prismadel_read_include_rules("${layer_dir}README.md" rules)
  file(GLOB_RECURSE files "${layer_dir}*.h" "${layer_dir}*.hpp" "${layer_dir}*.cpp" "${layer_dir}*.cc"
    "${layer_dir}*.cpp.in" "${layer_dir}*.h.in")
  set(broken "")
  foreach(file IN LISTS files)
    cmake_path(RELATIVE_PATH file BASE_DIRECTORY "${root}" OUTPUT_VARIABLE shown)
    _prismadel_group_of("${file}" "${layer_dir}" from)
    if(NOT from OR NOT from IN_LIST rules_GROUPS)
      string(APPEND broken "\n  ${shown}: in no group of ${layer}/README.md")
      continue()
    endif()
    cmake_path(GET file PARENT_PATH dir)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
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
      cmake_path(IS_PREFIX layer_dir "${target}" NORMALIZE inside)
      if(NOT inside)
        continue()
      endif()
      _prismadel_group_of("${target}" "${layer_dir}" to)
      if(NOT to STREQUAL from AND (NOT to OR NOT to IN_LIST rules_ALLOWED_${from}))
        string(APPEND broken "\n  ${shown}: ${line}")
      endif()
    endforeach()
  endforeach()
  if(broken)
    message(FATAL_ERROR "includes across ${layer}'s groups that its README.md does not allow:${broken}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT ROOT OR NOT LAYER)
    message(FATAL_ERROR "usage: cmake -DROOT=<source folder> -DLAYER=<folder below it> -P include_rules.cmake")
  endif()
  prismadel_check_include_rules("${ROOT}" "${LAYER}")
endif()
