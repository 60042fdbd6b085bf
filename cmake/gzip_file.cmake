# Compresses INPUT into OUTPUT with gzip -9n (run with cmake -P): no file
# name and no time stamp in the header, so the same text always gives the
# same bytes, as Debian wants for manual pages and changelogs. Written
# under a temporary name first, so a failed run leaves no half file.
execute_process(COMMAND "${GZIP}" -9n -c "${INPUT}"
  OUTPUT_FILE "${OUTPUT}.tmp" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}.tmp")
  message(FATAL_ERROR "gzip ${INPUT} failed: ${status}")
endif()
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
