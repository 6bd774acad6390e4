# Run by CPack on the Debian package's staging tree, after the install rules
# and before the tree is packed: what only the Debian package has.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr")
set(packaging "${CPACK_GUSHARIN_PACKAGING_FOLDER}")
if(NOT EXISTS "${usr}/bin/gusharin")
    message(FATAL_ERROR "debian-package: ${usr}/bin/gusharin is missing")
endif()

# Debian keeps the programs of its games section in /usr/games, which is on
# every user's PATH there. From there, as from /usr/bin, the program finds
# its sounds in ../share/gusharin/sounds.
file(MAKE_DIRECTORY "${usr}/games")
file(RENAME "${usr}/bin/gusharin" "${usr}/games/gusharin")
file(GLOB left "${usr}/bin/*")
if(NOT left)
    file(REMOVE_RECURSE "${usr}/bin")
endif()

# The package's changelog, compressed as Debian wants it: at the highest
# level and without a time stamp.
set(doc "${usr}/share/doc/gusharin")
file(MAKE_DIRECTORY "${doc}")
file(COPY_FILE "${packaging}/changelog.Debian" "${doc}/changelog.Debian")
execute_process(COMMAND gzip -9nf "${doc}/changelog.Debian" COMMAND_ERROR_IS_FATAL ANY)

file(MAKE_DIRECTORY "${usr}/share/lintian/overrides")
file(COPY_FILE "${packaging}/lintian-overrides" "${usr}/share/lintian/overrides/gusharin")

# The same modes whatever the umask of whoever packs.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${usr}/*")
foreach(entry "${usr}" ${entries})
    if(IS_DIRECTORY "${entry}" OR entry STREQUAL "${usr}/games/gusharin")
        file(CHMOD "${entry}" PERMISSIONS
            OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    else()
        file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
endforeach()
