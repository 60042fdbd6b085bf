# Writes INPUT as a Windows text file OUTPUT (run with cmake -P): every
# line end CR LF, "@VERSION@" replaced by VERSION. With GROFF set, INPUT
# is a manual page, formatted as plain text first (no bold, underline or
# colour sequences), so that Notepad shows it as a terminal shows man.
# Written under a temporary name first, so a failed run leaves no half file.
cmake_minimum_required(VERSION 3.25)
if(GROFF)
  execute_process(COMMAND "${GROFF}" -man -Tascii -P-bcou "${INPUT}"
    OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff ${INPUT} failed: ${status}")
  endif()
else()
  file(READ "${INPUT}" text)
endif()
string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}.tmp" "${text}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
