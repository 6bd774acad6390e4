# Where the DLLs that the Windows build loads are found: Qt's own folder of
# them, and the folders where the compiler keeps its runtime. The packages
# take from these what the executables import, and the suites, run under
# Wine, find them there.
get_target_property(qt_core Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(qt_dlls "${qt_core}" DIRECTORY)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-search-dirs OUTPUT_VARIABLE search COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "libraries: =([^\n]*)" _ "${search}")
string(REPLACE ":" ";" compiler_folders "${CMAKE_MATCH_1}")
set(GUSHARIN_RUNTIME_FOLDERS ${qt_dlls})
foreach(folder ${compiler_folders})
    get_filename_component(folder "${folder}" REALPATH)
    if(IS_DIRECTORY "${folder}")
        list(APPEND GUSHARIN_RUNTIME_FOLDERS "${folder}")
    endif()
endforeach()
list(REMOVE_DUPLICATES GUSHARIN_RUNTIME_FOLDERS)

# Under Wine, programs built here find those DLLs through WINEPATH: the
# suites run by CTest, and the benchmarks run by tools/check-windows.sh,
# which reads it from the build folder.
if(CMAKE_CROSSCOMPILING)
    list(TRANSFORM GUSHARIN_RUNTIME_FOLDERS PREPEND "Z:" OUTPUT_VARIABLE wine_folders)
    string(JOIN ";" GUSHARIN_WINE_PATH ${wine_folders})
    file(WRITE ${CMAKE_BINARY_DIR}/wine-path "${GUSHARIN_WINE_PATH}\n")
endif()
