# Writes a manual page from a template whose @USAGE@ line becomes what the program prints for
# -h, as preformatted text: the page shows the same text as the program.
# cmake -DPROGRAM=... -DTEMPLATE=... -DOUTPUT=... -DPROJECT_VERSION=... -P ManFromUsage.cmake
execute_process(COMMAND ${PROGRAM} -h OUTPUT_VARIABLE USAGE RESULT_VARIABLE _status)
if(USAGE STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} -h printed nothing (status ${_status})")
endif()
# What roff would read as its own: backslashes, a line's leading dot or quote, and hyphens,
# which are minus signs in options.
string(REPLACE "\\" "\\e" USAGE "${USAGE}")
string(REPLACE "-" "\\-" USAGE "${USAGE}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" USAGE "${USAGE}")
string(REGEX REPLACE "^\n+" "" USAGE "${USAGE}")
string(REGEX REPLACE "\n+$" "" USAGE "${USAGE}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
