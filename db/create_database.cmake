# Creates an empty database file from schema.sql with isql-fb.
# Usage: cmake -DISQL=... -DSCHEMA=... -DOUTPUT=... -P create_database.cmake
# The engine in isql-fb keeps its lock files in a folder of the builder's own
# unless the environment names one: the engine's shared default may belong to
# another user (root) who used it first.
if("$ENV{FIREBIRD_LOCK}" STREQUAL "")
  execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(temp "$ENV{TMPDIR}")
  if(temp STREQUAL "")
    set(temp /tmp)
  endif()
  set(ENV{FIREBIRD_LOCK} "${temp}/firebird-${user}")
endif()
file(REMOVE ${OUTPUT} ${OUTPUT}.part)
file(WRITE ${OUTPUT}.sql "CREATE DATABASE '${OUTPUT}.part' DEFAULT CHARACTER SET UTF8;\nINPUT '${SCHEMA}';\nCOMMIT;\n")
execute_process(COMMAND ${ISQL} -q -b -i ${OUTPUT}.sql RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE ${OUTPUT}.sql)
if(NOT rc EQUAL 0 OR NOT "${err}" STREQUAL "")
  file(REMOVE ${OUTPUT}.part)
  message(FATAL_ERROR "isql-fb failed (${rc}): ${out}${err}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
