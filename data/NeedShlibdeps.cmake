# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack before it packs: without a dpkg-shlibdeps that runs, CPack would build a package
# that depends on none of the libraries the program links, and say nothing.
find_program(shlibdeps dpkg-shlibdeps)
if(shlibdeps)
  execute_process(COMMAND ${shlibdeps} --version RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
endif()
if(NOT shlibdeps OR NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-shlibdeps cannot run, so the package would depend on none of the "
                      "libraries it needs: install the Debian package dpkg-dev")
endif()
