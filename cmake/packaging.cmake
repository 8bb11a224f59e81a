# The Debian package, made by CPack's DEB generator from the install rules:
#   cmake --build build --target package     -> build/varnio_1.4.4_amd64.deb
# (or `cpack -G DEB` in a build folder whose programs are built). Its
# dependencies come from the binaries through dpkg-shlibdeps.
#
# Installed (prefix /usr): lib/varnio/ holds the program and its page side by
# side (bin/varnio points there; see shell/CMakeLists.txt), bin/varnio-call,
# the desktop entry, icons (the SVG and PNGs drawn from it by rsvg-convert),
# the AppStream metadata with its screenshot, the manual pages, and
# share/doc/varnio/ with the copyright and the changelog.
if(NOT VARNIO_BUILD_SHELL)
  message(STATUS "Packaging: off (the package needs the desktop program: VARNIO_BUILD_SHELL)")
  return()
endif()
include(GNUInstallDirs)

set(VARNIO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(VARNIO_PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)
set(VARNIO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/varnio)

install(TARGETS varnio-call RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages, with the version and (varnio-call) the operation table filled
# in, compressed as Debian ships them (gzip -9n: no name, no time stamp).
set(_varnio_man_outputs)
foreach(page varnio.1 varnio-call.1)
  set(_page ${VARNIO_PACKAGING_OUT}/man/${page})
  add_custom_command(OUTPUT ${_page}.gz
    COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${VARNIO_PACKAGING_DIR}/man/${page}.in -DOUTPUT=${_page}
            -DVERSION=${PROJECT_VERSION} -DCALL=$<TARGET_FILE:varnio-call> -P ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
    COMMAND gzip -9nf ${_page}
    DEPENDS ${VARNIO_PACKAGING_DIR}/man/${page}.in ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake varnio-call
    COMMENT "Writing the manual page ${page}")
  list(APPEND _varnio_man_outputs ${_page}.gz)
  install(FILES ${_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The changelog, compressed the same way.
add_custom_command(OUTPUT ${VARNIO_PACKAGING_OUT}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${VARNIO_PACKAGING_DIR}/changelog ${VARNIO_PACKAGING_OUT}/changelog
  COMMAND gzip -9nf ${VARNIO_PACKAGING_OUT}/changelog
  DEPENDS ${VARNIO_PACKAGING_DIR}/changelog)
install(FILES ${VARNIO_PACKAGING_OUT}/changelog.gz ${VARNIO_PACKAGING_DIR}/copyright DESTINATION ${VARNIO_DOC_DIR})

# PNG icons in the usual sizes, drawn from the SVG.
set(VARNIO_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(VARNIO_ICON_SVG ${PROJECT_SOURCE_DIR}/shell/data/varnio.svg)
find_program(VARNIO_RSVG_CONVERT rsvg-convert)
set(_varnio_icon_outputs)
if(VARNIO_RSVG_CONVERT)
  foreach(size ${VARNIO_ICON_SIZES})
    set(_icon ${VARNIO_PACKAGING_OUT}/icons/${size}x${size}/varnio.png)
    add_custom_command(OUTPUT ${_icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${VARNIO_PACKAGING_OUT}/icons/${size}x${size}
      COMMAND ${VARNIO_RSVG_CONVERT} -w ${size} -h ${size} -o ${_icon} ${VARNIO_ICON_SVG}
      DEPENDS ${VARNIO_ICON_SVG})
    list(APPEND _varnio_icon_outputs ${_icon})
    install(FILES ${_icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  # The build goes on without them; installing or packaging stops and says why.
  message(WARNING "rsvg-convert (Debian package librsvg2-bin) not found: no PNG icons, and no package")
  install(CODE "message(FATAL_ERROR \"The PNG icons need rsvg-convert (librsvg2-bin); install it and configure again.\")")
endif()

# AppStream metadata. A catalogue takes screenshots by web address only: the
# image shipped under share/varnio/screenshots is named by its path below
# VARNIO_METAINFO_MEDIA_URL, where the published copies are to live.
set(VARNIO_METAINFO_MEDIA_URL "https://varnio.app/screenshots"
    CACHE STRING "Web address of the folder holding the published screenshots (AppStream)")
set(VARNIO_METAINFO_ID app.varnio.varnio)
set(VARNIO_SCREENSHOT ${VARNIO_PACKAGING_DIR}/screenshots/main-window.png)
set(VARNIO_SCREENSHOT_WIDTH 1600)
set(VARNIO_SCREENSHOT_HEIGHT 900)
configure_file(${VARNIO_PACKAGING_DIR}/${VARNIO_METAINFO_ID}.metainfo.xml.in
               ${VARNIO_PACKAGING_OUT}/${VARNIO_METAINFO_ID}.metainfo.xml @ONLY)
install(FILES ${VARNIO_PACKAGING_OUT}/${VARNIO_METAINFO_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VARNIO_SCREENSHOT} DESTINATION ${CMAKE_INSTALL_DATADIR}/varnio/screenshots)

# Tags that lintian reports and that this package keeps on purpose (each
# with its reason in the file).
install(FILES ${VARNIO_PACKAGING_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME varnio)

add_custom_target(varnio_package_files ALL DEPENDS ${_varnio_man_outputs} ${_varnio_icon_outputs}
                                                   ${VARNIO_PACKAGING_OUT}/changelog.gz)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnio)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Varnio developers")
set(CPACK_PACKAGE_CONTACT "Varnio developers <developers@varnio.app>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # varnio_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "log of poker sessions and their results")
# The summary above becomes the synopsis line; CPack indents the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Varnio keeps a log of your poker sessions, cash games and tournaments, in a
local SQLite file, and shows what they add up to: profit, hourly rate, big
blinds per 100 hands, tournament ROI, a running-profit chart, per-location
figures, the bankroll and insights such as the range of the win rate and the
risk of ruin. A live timer records a session at the table; sessions can be
imported from CSV files and exported as CSV. An optional account keeps several
devices in step.

varnio-call runs one of the program's operations from a terminal.")
include(CPack)
