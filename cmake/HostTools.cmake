# The tools that make the sounds and the icons at build time run on the
# machine that builds. Built for another system, the program takes them from
# a project of their own, built for this machine with its own compiler and Qt.
if(NOT CMAKE_CROSSCOMPILING)
    return()
endif()
include(ExternalProject)
set(host_tools_folder ${CMAKE_BINARY_DIR}/host-tools)
ExternalProject_Add(host_tools
    SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/host-tools
    BINARY_DIR ${host_tools_folder}
    CMAKE_ARGS -DGUSHARIN_SOURCE=${PROJECT_SOURCE_DIR} -DCMAKE_BUILD_TYPE=Release
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${host_tools_folder}/make_sounds ${host_tools_folder}/make_icons)
foreach(tool make_sounds make_icons)
    add_executable(${tool} IMPORTED)
    set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${host_tools_folder}/${tool})
    add_dependencies(${tool} host_tools)
endforeach()
