# Installation and the Debian package (cpack -G DEB in a build directory;
# scripts/package.sh makes a Release build and the package).

include(GNUInstallDirs)

install(TARGETS kbz kbz-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/kbz.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/kbz.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The user manual that F1 opens, at PREFIX/share/kbz beside PREFIX/bin/kbz,
# where the program looks for it (QtHelp in src/platform/QtPlatform.h).
install(FILES ${PROJECT_SOURCE_DIR}/docs/manual.html DESTINATION ${CMAKE_INSTALL_DATADIR}/kbz)

# Manual pages, compressed the way Debian ships them (-n: no name or time
# stamp inside, so a rebuild gives the same bytes). Their version comes from
# project(KBZ VERSION ...), as the programs' does (src/Version.h.in): man/*.in
# are configured into man/configured/ of the build tree, and a copy of that
# is compressed, since gzip replaces the file it compresses.
set(KBZ_MAN_PAGES)
foreach(page kbz.1 kbz-cli.1)
    set(configured ${CMAKE_BINARY_DIR}/man/configured/${page})
    configure_file(${PROJECT_SOURCE_DIR}/man/${page}.in ${configured} @ONLY)
    set(out ${CMAKE_BINARY_DIR}/man/${page})
    add_custom_command(OUTPUT ${out}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${configured} ${out}
        COMMAND gzip -9nf ${out}
        DEPENDS ${configured}
        VERBATIM)
    list(APPEND KBZ_MAN_PAGES ${out}.gz)
endforeach()
add_custom_target(kbz_man_pages ALL DEPENDS ${KBZ_MAN_PAGES})
install(FILES ${KBZ_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Fixed-size icons for menus that do not scale the SVG, when ImageMagick (which
# scripts/install-deps.sh installs) is there to render them. The pictures are
# optional, so a convert that cannot read SVG (built without a renderer, or
# refused by its security policy) leaves them out instead of failing the
# build: it is tried once here, at configure time.
find_program(KBZ_CONVERT NAMES convert)
if(KBZ_CONVERT)
    execute_process(
        COMMAND ${KBZ_CONVERT} -background none ${CMAKE_CURRENT_LIST_DIR}/kbz.svg -resize 8x8 PNG32:-
        RESULT_VARIABLE KBZ_CONVERT_RESULT OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
    if(NOT KBZ_CONVERT_RESULT EQUAL 0)
        message(STATUS "ImageMagick's convert cannot read SVG here: the package gets the SVG icon only")
    endif()
else()
    message(STATUS "ImageMagick's convert not found: the package gets the SVG icon only")
endif()
if(KBZ_CONVERT AND KBZ_CONVERT_RESULT EQUAL 0)
    set(KBZ_ICONS)
    foreach(size 32 48 64 128 256)
        set(png ${CMAKE_BINARY_DIR}/icons/${size}/kbz.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}
            COMMAND ${KBZ_CONVERT} -background none -density 384 ${CMAKE_CURRENT_LIST_DIR}/kbz.svg
                    -resize ${size}x${size} -strip PNG32:${png}
            DEPENDS ${CMAKE_CURRENT_LIST_DIR}/kbz.svg
            VERBATIM)
        list(APPEND KBZ_ICONS ${png})
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(kbz_icons ALL DEPENDS ${KBZ_ICONS})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kbz)
set(CPACK_PACKAGE_VENDOR "KBZ")
set(CPACK_PACKAGE_CONTACT "KBZ maintainers <kbz@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "planned maintenance and survey schedule of a ship's equipment")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "KBZ keeps the planned maintenance and survey schedule of one ship's\n"
    "equipment: an equipment tree with status icons, recording of maintenance,\n"
    "surveys and postponements, due and overdue queries, printed listings, and\n"
    "backup of the database file. kbz-cli makes, checks, queries and exports\n"
    "the database files from the command line.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt, C and C++ libraries the executables link, with their versions, as
# dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Named as well: the maintenance history journal cannot be read without it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsqlite3-0")
# Metric-compatible fonts for the printouts' layout.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

option(KBZ_PACKAGE_TEST "Test the Debian package's contents (needs dpkg-deb, desktop-file-validate, groff)" OFF)
if(KBZ_PACKAGE_TEST AND KBZ_TESTS)
    add_subdirectory(${PROJECT_SOURCE_DIR}/tests/package ${CMAKE_BINARY_DIR}/tests/package)
endif()
