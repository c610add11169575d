# Fails when a library imports from a library it must not: a Windows DLL that
# imports from a DLL outside ALLOWED, or any library (a DLL's "DLL Name", an
# ELF object's NEEDED entry) whose name matches FORBIDDEN (a regular
# expression, compared in lower case).
#   cmake -DLIBRARY=x.dio -DOBJDUMP=objdump ["-DALLOWED=KERNEL32.dll;msvcrt.dll"]
#         [-DFORBIDDEN=applicom] -P CheckImports.cmake
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "(DLL Name:|NEEDED) +[^\n]+" entries "${dump}")
string(TOLOWER "${ALLOWED}" allowed)
set(imported)
foreach(entry ${entries})
  string(REGEX REPLACE "^(DLL Name:|NEEDED) +" "" name "${entry}")
  string(STRIP "${name}" name)
  string(TOLOWER "${name}" lower)
  list(APPEND imported ${name})
  if(DEFINED FORBIDDEN AND lower MATCHES "${FORBIDDEN}")
    message(FATAL_ERROR "${LIBRARY} imports ${name}")
  endif()
  if(DEFINED ALLOWED AND entry MATCHES "^DLL Name:")
    list(FIND allowed "${lower}" position)
    if(position EQUAL -1)
      message(FATAL_ERROR "${LIBRARY} imports ${name}, outside [${ALLOWED}]")
    endif()
  endif()
endforeach()
message(STATUS "imports: ${imported}")
