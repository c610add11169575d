# Fails unless the DLL exports exactly the names of EXPECTED (a list, any
# order), undecorated, and, when IMPORTS is given, imports from no DLL
# outside that list (names compared without case).
#   cmake -DDLL=x.dll -DOBJDUMP=i686-w64-mingw32-objdump "-DEXPECTED=a;b"
#         ["-DIMPORTS=KERNEL32.dll;msvcrt.dll"] -P CheckExportList.cmake
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${DLL}")
endif()
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)*" table "${dump}")  # up to the blank line
string(REGEX MATCHALL "\\[ *[0-9]+\\] [A-Za-z_@?$0-9]+" entries "${table}")
set(names)
foreach(entry ${entries})
  string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${entry}")
  list(APPEND names ${name})
endforeach()
set(missing ${EXPECTED})
list(REMOVE_ITEM missing ${names})
set(extra ${names})
list(REMOVE_ITEM extra ${EXPECTED})
if(missing OR extra)
  message(FATAL_ERROR "exports differ: missing [${missing}], unexpected [${extra}]")
endif()
list(LENGTH names count)
message(STATUS "${count} exports, as expected")

if(DEFINED IMPORTS)
  string(REGEX MATCHALL "DLL Name: [^\n]+" imported "${dump}")
  string(TOLOWER "${IMPORTS}" allowed)
  foreach(entry ${imported})
    string(REGEX REPLACE "^DLL Name: " "" dll "${entry}")
    string(TOLOWER "${dll}" dll_lower)
    list(FIND allowed "${dll_lower}" position)
    if(position EQUAL -1)
      message(FATAL_ERROR "imports ${dll}, outside [${IMPORTS}]")
    endif()
  endforeach()
  message(STATUS "imports: ${imported}")
endif()
