# Creates an empty database file from schema.sql with isql-fb.
# Usage: cmake -DISQL=... -DSCHEMA=... -DOUTPUT=... -P create_database.cmake
file(REMOVE ${OUTPUT} ${OUTPUT}.part)
file(WRITE ${OUTPUT}.sql "CREATE DATABASE '${OUTPUT}.part' DEFAULT CHARACTER SET UTF8;\nINPUT '${SCHEMA}';\nCOMMIT;\n")
execute_process(COMMAND ${ISQL} -q -b -i ${OUTPUT}.sql RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE ${OUTPUT}.sql)
if(NOT rc EQUAL 0 OR NOT "${err}" STREQUAL "")
  file(REMOVE ${OUTPUT}.part)
  message(FATAL_ERROR "isql-fb failed (${rc}): ${out}${err}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
