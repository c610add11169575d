# Fails unless the DLL exports exactly one name: DriverEntry.
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${DLL}")
endif()
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)*" table "${dump}")  # up to the blank line
string(REGEX MATCHALL "\\[ *[0-9]+\\] [A-Za-z_@?$0-9]+" names "${table}")
list(LENGTH names count)
if(NOT count EQUAL 1 OR NOT names MATCHES "DriverEntry$")
  message(FATAL_ERROR "expected exactly DriverEntry to be exported, found: ${names}")
endif()
message(STATUS "exports: ${names}")
