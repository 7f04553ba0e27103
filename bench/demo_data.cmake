# Fills build/bin/database.fdb with demonstration data.
string(TIMESTAMP year "%Y")
math(EXPR first "${year} - 2")
set(package ${BIN}/demo.jep)
execute_process(COMMAND ${GENERATE} --first-year ${first} --years 3 --charts 1200 --folios 40
                        --notices 60 --until-today ${package}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "generating the demonstration package failed")
endif()
execute_process(COMMAND ${CLI} --db ${BIN}/database.fdb package import ${package} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "importing the demonstration package failed")
endif()
execute_process(COMMAND ${COLLECTION} ${BIN}/database.fdb UKHO 300 RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "creating the demonstration collection failed")
endif()
file(TOUCH ${STAMP})
