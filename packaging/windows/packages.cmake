# Makes the installer and the portable zip from the program's installed tree,
# in the build folder: gusharin-VERSION-setup.exe and
# gusharin-VERSION-windows.zip.
#
#   cmake -DBUILD=FOLDER -DVERSION=V -DPUBLISHER=P -DICON=ICO -DSTRIP=TOOL -P packages.cmake
set(name gusharin-${VERSION})
set(work ${BUILD}/package)
set(stage ${work}/${name})
file(REMOVE_RECURSE ${work})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${stage} COMMAND_ERROR_IS_FATAL ANY
    OUTPUT_QUIET)
# Without what only a debugger reads: the runtime's DLLs come with it, and
# would make the packages several times as large.
file(GLOB_RECURSE binaries ${stage}/*.exe ${stage}/*.dll)
execute_process(COMMAND ${STRIP} --strip-unneeded ${binaries} COMMAND_ERROR_IS_FATAL ANY)

# The installer installs every file of the tree and removes exactly those,
# then each folder that they leave empty, the deepest first.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/*)
list(SORT files)
set(installs "")
set(removals "")
set(folders "")
set(size 0)
foreach(file ${files})
    get_filename_component(folder ${file} DIRECTORY)
    string(REPLACE "/" "\\" windows_folder "${folder}")
    string(REPLACE "/" "\\" windows_file "${file}")
    string(APPEND installs "SetOutPath \"$INSTDIR\\${windows_folder}\"\nFile \"${stage}/${file}\"\n")
    string(APPEND removals "Delete \"$INSTDIR\\${windows_file}\"\n")
    if(folder)
        list(APPEND folders ${folder})
    endif()
    file(SIZE ${stage}/${file} bytes)
    math(EXPR size "${size} + ${bytes}")
endforeach()
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder ${folders})
    string(REPLACE "/" "\\" windows_folder "${folder}")
    string(APPEND removals "RMDir \"$INSTDIR\\${windows_folder}\"\n")
endforeach()
file(WRITE ${work}/install.nsh "${installs}SetOutPath \"$INSTDIR\"\n")
file(WRITE ${work}/remove.nsh "${removals}")
math(EXPR size_kb "(${size} + 1023) / 1024")

set(setup ${BUILD}/${name}-setup.exe)
execute_process(COMMAND makensis -V2 -INPUTCHARSET UTF8
        -DVERSION=${VERSION} -DPUBLISHER=${PUBLISHER} -DICON=${ICON} -DSIZE_KB=${size_kb}
        -DFILES=${work}/install.nsh -DREMOVALS=${work}/remove.nsh -DOUTPUT=${setup}
        ${CMAKE_CURRENT_LIST_DIR}/installer.nsi
    COMMAND_ERROR_IS_FATAL ANY)

set(zip ${BUILD}/${name}-windows.zip)
file(REMOVE ${zip})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip ${name}
    WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Made ${setup} and ${zip}")
