# cmake -DHELP2MAN=... -DGZIP=... -DPROGRAM=path -DSOURCE="kavren 1.2.3" -DINCLUDE=file.h2m
#       -DOUTPUT=page.1.gz -P man_page.cmake
#
# Makes a program's man page with help2man. The NAME line is the program's own
# summary: the first line of its --help that is neither empty nor the usage.

execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed")
endif()
string(REPLACE "\n" ";" lines "${help}")
set(summary)
foreach(line IN LISTS lines)
  if(NOT line STREQUAL "" AND NOT line MATCHES "^Usage:")
    set(summary "${line}")
    break()
  endif()
endforeach()
string(REGEX REPLACE "\\.$" "" summary "${summary}")
# "Convert every ..." reads "convert every ..." after the name; "DWC archiver" stays.
if(summary MATCHES "^([A-Z])([a-z].*)$")
  string(TOLOWER "${CMAKE_MATCH_1}" first)
  set(summary "${first}${CMAKE_MATCH_2}")
endif()
# help2man copies the name as it is into roff, where a backslash starts an escape.
string(REPLACE "\\" "\\e" summary "${summary}")

get_filename_component(page "${OUTPUT}" NAME_WLE)
get_filename_component(directory "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${directory}")
execute_process(
  COMMAND ${HELP2MAN} --no-info --section=1 "--name=${summary}" "--source=${SOURCE}" --include=${INCLUDE}
          --output=${directory}/${page} ${PROGRAM}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed for ${PROGRAM}")
endif()
# -n: no name or time in the gzip header, so the same page compresses the same.
execute_process(COMMAND ${GZIP} -9 -n -f ${directory}/${page} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed for ${page}")
endif()
