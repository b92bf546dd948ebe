# cmake -DPROGRAM=path -DNAME=kavren-dwc -DHELP2MAN=... -DGZIP=... -DSOURCE="kavren 1.2.3"
#       -DEPOCH=seconds "-DINCLUDES=a.h2m;b.h2m" -DKEPT=dist/man/NAME.1 -DOUTPUT=dir
#       -P man_page.cmake
#
# Makes a program's man page OUTPUT/NAME.1 and OUTPUT/NAME.1.gz: with help2man
# from the program's --help and --version and the include files, dated
# EPOCH (the release's date, so that the same sources give the same page),
# or, without help2man (HELP2MAN empty), from the copy kept in the sources.
# The NAME line is the program's own summary: the first line of its --help
# after the usage lines.

get_filename_component(directory "${OUTPUT}/${NAME}.1" DIRECTORY)
file(MAKE_DIRECTORY "${OUTPUT}")
set(page "${OUTPUT}/${NAME}.1")

if(HELP2MAN)
  execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help failed")
  endif()
  string(REPLACE "\n" ";" lines "${help}")
  set(summary)
  foreach(line IN LISTS lines)
    if(NOT line STREQUAL "" AND NOT line MATCHES "^Usage:" AND NOT line MATCHES "^  or:  ")
      set(summary "${line}")
      break()
    endif()
  endforeach()
  string(REGEX REPLACE "\\.$" "" summary "${summary}")
  # "Convert every ..." reads "convert every ..." after the name; "DWC" stays.
  if(summary MATCHES "^([A-Z])([a-z].*)$")
    string(TOLOWER "${CMAKE_MATCH_1}" first)
    set(summary "${first}${CMAKE_MATCH_2}")
  endif()
  # help2man copies the name as it is into roff, where a backslash starts an escape.
  string(REPLACE "\\" "\\e" summary "${summary}")
  set(include_options)
  foreach(include IN LISTS INCLUDES)
    list(APPEND include_options "--include=${include}")
  endforeach()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${EPOCH} LC_ALL=C
            ${HELP2MAN} --no-info --section=1 "--name=${summary}" "--source=${SOURCE}" ${include_options}
            --output=${page} ${PROGRAM}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "help2man failed for ${PROGRAM}")
  endif()
else()
  configure_file("${KEPT}" "${page}" COPYONLY)
endif()

# -n: no name or time in the gzip header, so the same page compresses the same.
execute_process(COMMAND ${GZIP} -9 -n -c ${page} OUTPUT_FILE ${page}.gz RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed for ${page}")
endif()
