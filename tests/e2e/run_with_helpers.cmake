# Runs a host script whose header names helper commands, in a working
# directory of its own:
#   cmake -DNEXHOST=... -DSCRIPT=... -DWORK=... [-DFRESH=0] [-DHELPERS=DIR] -P run_with_helpers.cmake
# 1. nexhost runs SCRIPT in WORK (emptied first unless FRESH is 0), after
#    every script of SCRIPT's folder that a header line "#   first OTHER.nxs"
#    names (one that writes the case the helpers start from);
# 2. every header line "#   python3 HELPER.py ARGS" runs in WORK, the helper
#    taken from HELPERS (SCRIPT's folder by default); a helper that compares two stored cases
#    (compare_levels.py A B) passes only when A and B are the same bytes;
# 3. a script SCRIPT's stem + "-load.nxs" beside it, if there is one, runs
#    in WORK next (it reads what the helpers wrote).
# Any step that fails ends the run with an error.
cmake_minimum_required(VERSION 3.16)
foreach(var NEXHOST SCRIPT WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_with_helpers: ${var} is not given")
  endif()
endforeach()
get_filename_component(folder "${SCRIPT}" DIRECTORY)
get_filename_component(stem "${SCRIPT}" NAME_WE)
if(NOT DEFINED HELPERS)
  set(HELPERS "${folder}")
endif()

if(NOT DEFINED FRESH OR FRESH)
  file(REMOVE_RECURSE "${WORK}")
endif()
file(MAKE_DIRECTORY "${WORK}")

function(run_script script)
  execute_process(COMMAND "${NEXHOST}" --work "${WORK}" "${script}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${script} ended with ${rc}")
  endif()
endfunction()

file(STRINGS "${SCRIPT}" firsts REGEX "^#[ \t]+first[ \t]+[^ \t]+\\.nxs")
foreach(line ${firsts})
  string(REGEX REPLACE "^#[ \t]+first[ \t]+" "" other "${line}")
  string(STRIP "${other}" other)
  run_script("${folder}/${other}")
endforeach()
run_script("${SCRIPT}")

find_program(PYTHON3 python3 REQUIRED)
file(STRINGS "${SCRIPT}" helpers REGEX "^#[ \t]+python3[ \t]")
foreach(line ${helpers})
  string(REGEX REPLACE "^#[ \t]+python3[ \t]+" "" command "${line}")
  separate_arguments(args UNIX_COMMAND "${command}")
  list(POP_FRONT args helper)
  list(JOIN args " " shown)
  message(STATUS "python3 ${helper} ${shown}")
  # The line's arguments go through a shell as written, so that a quoted
  # empty one ("") is passed.
  string(REGEX REPLACE "^[^ \t]+" "" rest "${command}")
  execute_process(COMMAND sh -c "exec \"$0\" \"$1\" ${rest}" "${PYTHON3}" "${HELPERS}/${helper}"
                  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message(STATUS "${out}${err}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${helper} ended with ${rc}")
  endif()
  if(helper STREQUAL "compare_levels.py")
    list(GET args 0 first)
    list(GET args 1 second)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${first}" "${second}" WORKING_DIRECTORY "${WORK}"
                    RESULT_VARIABLE same)
    if(NOT same EQUAL 0)
      message(FATAL_ERROR "${first} and ${second} differ")
    endif()
  endif()
endforeach()

if(EXISTS "${folder}/${stem}-load.nxs")
  run_script("${folder}/${stem}-load.nxs")
endif()
