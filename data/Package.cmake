# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` in a build directory, or `cpack --preset package`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvandel)
set(CPACK_PACKAGE_VENDOR "The Orvandel developers")
set(CPACK_PACKAGE_CONTACT "${ORVANDEL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration tool for DOS games under DOSBox on the GP2X")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvandel prepares one DOS game at a time for the DOSBox emulator on the GP2X
handheld. In one window the user types where the emulator and the game live
on the handheld's SD card, the DOS command that starts the game and the name
of its launch script, picks CPU cycles and memory, ticks sound devices and
memory kinds, and binds ten pad buttons to PC keys on an on-screen keyboard.
Saving writes dosbox.conf, a shell launch script and mapper.txt, ready to be
copied to the card.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/NeedShlibdeps.cmake
                            ${CMAKE_CURRENT_LIST_DIR}/StripComments.cmake)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The windows' font is loaded by path from Wine's fonts (ui/look/WindowFont.cpp).
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-wine)
# Trying a game on this computer runs DOSBox; saving for the card does not need it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS dosbox)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
