# cmake -DNV_CHECK=<check_layering.cmake> -DNV_WORK=<scratch folder> -P include_forms_test.cmake
#
# Each case is a tree of two files, one including the other on its second
# line, and what the layering check must say of it ("" for nothing).
cmake_minimum_required(VERSION 3.25)

# including file | include line | included file | what the check says
set(cases
  "link/a.cpp|#include \"gui/b.h\"|link/gui/b.h|src/link/a.cpp:2: link/ may not use link/gui/"
  "link/a.cpp|#include <shell/b.h>|shell/b.h|src/link/a.cpp:2: link/ may not use shell/"
  "link/a.h|#include \"../synth/b.h\"|synth/b.h|src/link/a.h:2: link/ may not use synth/"
  "link/a.h|  #  include \"synth/b.h\"|synth/b.h|src/link/a.h:2: link/ may not use synth/"
  "sim/a.h|#include \"cli/b.h\"|cli/b.h|src/sim/a.h:2: sim/ may not use cli/"
  "cli/a.cpp|#include \"shell/b.h\"|shell/b.h|src/cli/a.cpp:2: cli/ may not use shell/"
  "widgets/a.h|#include \"config/b.h\"|config/b.h|src/widgets/a.h:2: widgets/ may not use config/"
  "synth/gui/a.h|#include \"../../link/b.h\"|link/b.h|src/synth/gui/a.h:2: synth/gui/ may not use link/"
  "extra/a.h|#include <vector>|common/b.h|src/extra/a.h: its folder has no row"
  "link/gui/a.h|#include \"link/b.h\"|link/b.h|"
  "link/gui/a.h|#include \"b.h\"|link/gui/b.h|"
  "shell/a.cpp|#include <synth/gui/b.h>|synth/gui/b.h|"
  "common/a.cpp|#include <vector>|common/b.h|")

set(failed "")
set(number 0)
foreach(case IN LISTS cases)
  math(EXPR number "${number} + 1")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 including)
  list(GET fields 1 line)
  list(GET fields 2 included)
  list(LENGTH fields count)
  set(expected "")
  if(count GREATER 3)
    list(GET fields 3 expected)
  endif()
  set(root ${NV_WORK}/case${number})
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/src/${included} "// included\n")
  file(WRITE ${root}/src/${including} "// a case of the layering check\n${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DNV_SOURCE_DIR=${root} -P ${NV_CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      list(APPEND failed "${including} with ${line}: refused, should pass:\n${output}")
    endif()
  else()
    string(FIND "${output}" "${expected}" at)
    if(result EQUAL 0 OR at EQUAL -1)
      list(APPEND failed "${including} with ${line}: should say \"${expected}\", said:\n${output}")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE ${NV_WORK})

if(failed)
  list(JOIN failed "\n" report)
  message(FATAL_ERROR "${report}")
endif()
