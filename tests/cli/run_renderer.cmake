# Runs tessaro-render once and checks what it did; see tessaro_cli_smoke.
string(REPLACE "|" ";" args "${ARGS}")
string(REPLACE "|" ";" files "${EXPECT_FILES}")
foreach(file IN LISTS files)
  file(REMOVE "${file}")
endforeach()

execute_process(COMMAND "${PROGRAM}" ${args}
  RESULT_VARIABLE exit_code OUTPUT_VARIABLE out ERROR_VARIABLE err)

set(problems "")
if(NOT exit_code STREQUAL EXPECT_EXIT)
  string(APPEND problems "exit code ${exit_code}, expected ${EXPECT_EXIT}\n")
endif()
if(NOT EXPECT_STDOUT STREQUAL "" AND NOT out MATCHES "${EXPECT_STDOUT}")
  string(APPEND problems "standard output does not match: ${EXPECT_STDOUT}\n")
endif()
if(NOT EXPECT_STDERR STREQUAL "" AND NOT err MATCHES "${EXPECT_STDERR}")
  string(APPEND problems "standard error does not match: ${EXPECT_STDERR}\n")
endif()
foreach(file IN LISTS files)
  if(NOT EXISTS "${file}")
    string(APPEND problems "not written: ${file}\n")
  endif()
endforeach()

if(NOT problems STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} ${args}\n${problems}--- stdout:\n${out}--- stderr:\n${err}")
endif()
