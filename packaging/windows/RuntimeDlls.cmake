# Installs every DLL that the given executables and modules import, and that
# those import in turn, from the folders where this build found them; what is
# in none of the folders is Windows' own. Names are matched without regard to
# case, as Windows matches them (CMake's own search lowers them, and on Linux
# then misses Qt6Core.dll).
#
#   cmake -DBINARIES=A;B -DFOLDERS=X;Y -DOBJDUMP=TOOL -DDESTINATION=DIR -P RuntimeDlls.cmake
cmake_minimum_required(VERSION 3.25)
set(ours "")
foreach(folder ${FOLDERS})
    file(GLOB dlls LIST_DIRECTORIES false "${folder}/*.dll" "${folder}/*.DLL")
    foreach(dll ${dlls})
        get_filename_component(name "${dll}" NAME)
        string(TOLOWER "${name}" key)
        if(NOT DEFINED found_${key})
            set(found_${key} "${dll}")
        endif()
    endforeach()
endforeach()

set(pending ${BINARIES})
set(seen "")
while(pending)
    list(POP_FRONT pending binary)
    execute_process(COMMAND ${OBJDUMP} -p "${binary}" OUTPUT_VARIABLE imports COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "DLL Name: [^\n]+" names "${imports}")
    foreach(line ${names})
        string(REGEX REPLACE "^DLL Name: " "" name "${line}")
        string(STRIP "${name}" name)
        string(TOLOWER "${name}" key)
        if(key IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${key})
        if(DEFINED found_${key})
            list(APPEND ours "${found_${key}}")
            list(APPEND pending "${found_${key}}")
        endif()
    endforeach()
endwhile()
file(INSTALL ${ours} DESTINATION "${DESTINATION}")
