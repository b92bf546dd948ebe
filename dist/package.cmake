# The Debian package: `cpack -G DEB` (or plain `cpack`) in the build directory
# makes kavren_VERSION_ARCH.deb of what `cmake --install` installs, under /usr.

set(KAVREN_MAINTAINER "the kavren developers <kavren@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavren)
set(CPACK_PACKAGE_VENDOR "the kavren developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "kavren converts every ARC archive in one directory (or on one diskette)\n"
  "into a DWC archive of the same base name, leaving the ARC archives in\n"
  "place. It drives its own DOS command interpreter (kavren-command), ARC\n"
  "unpacker (kavren-pkunpak) and DWC archiver (kavren-dwc) over drive letters\n"
  "that map host directories; each of them also works on its own.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KAVREN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Depends line from the shared libraries the programs link, when
# dpkg-shlibdeps (dpkg-dev) is there to work it out: none when they are
# linked statically (KAVREN_STATIC=OFF, or a machine with only a shared
# libedit or libtinfo, needs some).
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  message(STATUS "dpkg-shlibdeps not found: the Debian package will have no Depends line (Debian package dpkg-dev)")
endif()

include(CPack)
