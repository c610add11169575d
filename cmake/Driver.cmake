# tervolan_add_driver(<name> SOURCES ... STRINGS <strings.inc> [DIALOGS <dialogs.inc>]
#                     [SETTINGS ...])
#
# Builds:
#   <name>_settings (with SETTINGS) a static library with the driver's settings
#                   description and what it needs to load and save a record:
#                   nothing in it uses the library's state or string table, so
#                   that a program may link several drivers' settings;
#   <name>_core     a static library with the driver's code, for unit tests;
#   <name>_strings  the driver's string table as code (tests link it with
#                   <name>_core; the native driver library uses it too);
#   <name>          the driver library itself: <name>.dio on Windows (32-bit
#                   DLL, one export DriverEntry, static runtime), <name>.so
#                   natively.
# The strings file is the one source of the driver's texts: it becomes the
# STRINGTABLE resource on Windows and a table in the code natively. Each line
# of it reads DRIVER_STRING(id, "text"), in UTF-8. The dialogs file, likewise,
# is the one source of the driver's dialog templates: DIALOGEX resources on
# Windows, the table framework::sheet::kDialogControls in <name>_strings
# (read by the native text form and by tests); its lines are described in
# framework/include/framework/sheet/dialog_table.h.
function(tervolan_add_driver name)
  cmake_parse_arguments(D "" "STRINGS;DIALOGS" "SOURCES;SETTINGS" ${ARGN})
  get_filename_component(strings_file ${D_STRINGS} ABSOLUTE)
  set(gen_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}_generated)
  set(sheet_include ${PROJECT_SOURCE_DIR}/framework/include/framework/sheet)
  set(dialog_rows "")
  set(dialog_resources "")
  set(resource_inputs ${strings_file})
  if(D_DIALOGS)
    get_filename_component(dialogs_file ${D_DIALOGS} ABSOLUTE)
    list(APPEND resource_inputs ${dialogs_file} ${sheet_include}/dialog_resources.rc.h)
    set(dialog_rows "#include \"${dialogs_file}\"\n")
    set(dialog_resources
        "#include <windows.h>\n#include \"${sheet_include}/dialog_resources.rc.h\"\n"
        "#include \"${dialogs_file}\"\n")
  endif()

  add_library(${name}_core STATIC ${D_SOURCES})
  target_link_libraries(${name}_core PUBLIC framework platform)
  target_include_directories(${name}_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  if(D_SETTINGS)
    add_library(${name}_settings STATIC ${D_SETTINGS})
    target_link_libraries(${name}_settings PUBLIC framework_settings)
    target_include_directories(${name}_settings PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name}_core PUBLIC ${name}_settings)
  endif()

  set(table_source ${gen_dir}/${name}_strings.cpp)
  file(WRITE ${table_source}.in
    "#include \"platform/resources.h\"\n"
    "#include \"framework/sheet/dialog_rows.h\"\n"
    "#define DRIVER_STRING(id, text) {id, text},\n"
    "namespace platform {\n"
    "const StringResource kStringResources[] = {\n#include \"${strings_file}\"\n};\n"
    "const size_t kStringResourceCount = sizeof(kStringResources) / sizeof(kStringResources[0]);\n"
    "}\n"
    "namespace framework::sheet {\n"
    "const DialogControl kDialogControls[] = {\n${dialog_rows}TV_END()};\n"
    "const size_t kDialogControlCount = sizeof(kDialogControls) / sizeof(kDialogControls[0]);\n"
    "}\n")
  configure_file(${table_source}.in ${table_source} COPYONLY)
  set_source_files_properties(${table_source} PROPERTIES OBJECT_DEPENDS "${resource_inputs}")
  add_library(${name}_strings OBJECT ${table_source})
  target_link_libraries(${name}_strings PRIVATE platform framework_headers)
  if(WIN32)
    # Texts in the code are UTF-8 so that tests compare them as written.
    target_compile_options(${name}_strings PRIVATE -fexec-charset=UTF-8)
  endif()

  if(WIN32)
    set(resource_file ${gen_dir}/${name}.rc)
    file(WRITE ${resource_file}.in
      "#pragma code_page(65001)\n"
      "#define DRIVER_STRING(id, text) id, text\n"
      "STRINGTABLE\nBEGIN\n#include \"${strings_file}\"\nEND\n"
      ${dialog_resources})
    configure_file(${resource_file}.in ${resource_file} COPYONLY)
    set_source_files_properties(${resource_file} PROPERTIES OBJECT_DEPENDS "${resource_inputs}")
    add_library(${name} SHARED ${resource_file})
  else()
    add_library(${name} SHARED $<TARGET_OBJECTS:${name}_strings>)
  endif()
  # framework and ${name}_core are static libraries that need each other
  # (the framework calls framework::ThisDriver(), which the driver's code
  # defines with FRAMEWORK_DEFINE_DRIVER), and nothing in the library calls
  # DriverEntry. Ask the linker for both symbols from the start so that the
  # driver's definition and the entry are taken from the archives. (framework
  # cannot be WHOLE_ARCHIVE here: ${name}_core links it plainly, which CMake
  # refuses to mix, and static libraries repeat on the link line.)
  target_link_libraries(${name} PRIVATE ${name}_core framework platform platform_library_entry)
  if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(c_prefix "_")  # i686 C symbols carry a leading underscore
  else()
    set(c_prefix "")
  endif()
  target_link_options(${name} PRIVATE
    -Wl,--undefined=${c_prefix}DriverEntry
    -Wl,--undefined=${c_prefix}_ZN9framework10ThisDriverEv)  # framework::ThisDriver()
  if(NOT WIN32)
    # Natively too, DriverEntry is the one export: the framework's and the
    # platform's symbols stay private to each driver, so two drivers loaded
    # into one host never bind to each other's copies.
    file(WRITE ${gen_dir}/exports.map "{ global: DriverEntry; local: *; };\n")
    target_link_options(${name} PRIVATE -Wl,--version-script=${gen_dir}/exports.map)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${gen_dir}/exports.map)
  endif()
  set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden
                                           VISIBILITY_INLINES_HIDDEN ON)
  if(WIN32)
    set_target_properties(${name} PROPERTIES SUFFIX ".dio")
    target_link_options(${name} PRIVATE -static-libgcc -static-libstdc++ -static
                        -Wl,--exclude-all-symbols)
    # Exactly one export, undecorated; imports from the system's libraries
    # only: the runtime, and the user interface of the configuration sheets.
    add_test(NAME ${name}_exports
             COMMAND ${CMAKE_COMMAND} -DDLL=$<TARGET_FILE:${name}> -DOBJDUMP=${CMAKE_OBJDUMP}
                     -DEXPECTED=DriverEntry
                     "-DIMPORTS=KERNEL32.dll;msvcrt.dll;USER32.dll;GDI32.dll;COMCTL32.dll"
                     -P ${PROJECT_SOURCE_DIR}/cmake/CheckExportList.cmake)
  endif()
endfunction()
