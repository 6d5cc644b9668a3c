# Binary packages of orvo: a Debian package and a plain archive of the
# installed tree, both made by `cpack` in the build directory.

set(CPACK_PACKAGE_NAME "orvo")
set(CPACK_PACKAGE_VENDOR "orvo developers")
set(CPACK_PACKAGE_CONTACT "orvo developers <orvo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "List virtual machines from a terminal")
set(CPACK_PACKAGE_DESCRIPTION
  "orvo prints a coloured summary and a table of virtual machines fitted to the terminal, with help screens and shell completion for bash, zsh and fish.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "orvo")
set(CPACK_STRIP_FILES ON)

# The archive unpacks into one directory named after the package, holding the
# usual bin/ and share/ tree.
if(APPLE)
  set(CPACK_GENERATOR "TGZ")
else()
  set(CPACK_GENERATOR "DEB;TGZ")
endif()
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" orvo_platform)
set(CPACK_PACKAGE_FILE_NAME "orvo-${PROJECT_VERSION}-${orvo_platform}")

# One Debian package per install component: "orvo" (the program, its
# completion scripts and manual page, no libraries beyond the C library) and,
# where they were built, "orvo-libvirt" (the libvirt helper, which needs
# libvirt) and "orvo-vsphere" (the vSphere helper, which needs libcurl and
# libxml2). The archive holds all of them in one tree.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ORVO_PACKAGE_NAME "orvo")
set(CPACK_DEBIAN_LIBVIRT_PACKAGE_NAME "orvo-libvirt")
set(CPACK_COMPONENT_LIBVIRT_DESCRIPTION
  "orvo-libvirt lists the virtual machines of one libvirt connection as JSON lines; orvo runs it for the connections named in ORVO_CONNECT.")
set(CPACK_DEBIAN_LIBVIRT_PACKAGE_DEPENDS "orvo (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_VSPHERE_PACKAGE_NAME "orvo-vsphere")
set(CPACK_COMPONENT_VSPHERE_DESCRIPTION
  "orvo-vsphere lists the virtual machines of a vCenter or an ESXi host through the vSphere API as JSON lines; orvo runs it for the vsphere:// URIs named in ORVO_CONNECT.")
# dpkg-shlibdeps adds the exact libraries where it runs; these stand where it
# does not.
set(CPACK_DEBIAN_VSPHERE_PACKAGE_DEPENDS "orvo (= ${PROJECT_VERSION}), libcurl4, libxml2")
set(CPACK_DEBIAN_ORVO_PACKAGE_SUGGESTS "bash-completion, orvo-libvirt, orvo-vsphere")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "admin")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The C++ runtime is linked in, so only the C library is needed; dpkg-shlibdeps
# works that out from the binary when it is available.
find_program(ORVO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ORVO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
# The completion scripts live where the shells look; none of the shells is
# needed to run the program.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")  # for a build without components

include(CPack)
