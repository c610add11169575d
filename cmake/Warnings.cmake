# Warnings on, for every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
                    -Wcast-align -Wnon-virtual-dtor -Wold-style-cast -Wnull-dereference
                    -Wformat=2)
if(TERVOLAN_WERROR)
  add_compile_options(-Werror)
endif()
if(WIN32)
  # ANSI string literals are Windows-1252 on the Windows target.
  add_compile_options(-fexec-charset=CP1252)
endif()
