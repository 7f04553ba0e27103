# Fills build/bin/database.fdb with demonstration data: the notices of 2024
# to 2026 (up to the present week while 2026 lasts) and the demonstration
# collection.
#
# data/demo-collection.xml names editions and notices of exactly this
# generated package (the generator's identifiers and random draws depend on
# its years and sizes), so the options below are fixed to those the file was
# exported from. To change them, load the new package, put the collection on
# board with vendra-demo-collection (DATABASE UKHO 300) and export it again
# with "vendra-cli collection export DEMO-VESSEL data/demo-collection.xml".
set(package ${BIN}/demo.jep)
execute_process(COMMAND ${GENERATE} --first-year 2024 --years 3 --charts 1200 --folios 40
                        --notices 60 --until-today ${package}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "generating the demonstration package failed")
endif()
execute_process(COMMAND ${CLI} --db ${BIN}/database.fdb package import ${package} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "importing the demonstration package failed")
endif()
execute_process(COMMAND ${CLI} --db ${BIN}/database.fdb collection import ${COLLECTION_FILE} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "importing the demonstration collection failed")
endif()
file(TOUCH ${STAMP})
