# What `cmake --install` puts where, and the Debian package CPack makes of
# the same files (cpack -G DEB in the build folder, or scripts/package.sh):
# the three binaries, the man page, the shell completions generated from
# the command-line definition, and the documents Debian asks for.
include(GNUInstallDirs)

# Debian's name for the package (an underscore is not allowed in one); its
# documents go where Debian looks for them, /usr/share/doc/make-tvr.
set(MAKE_TVR_PACKAGE_NAME make-tvr)
set(MAKE_TVR_MAINTAINER "make_tvr maintainers <maintainers@users.noreply.c-seed-4f196ae6.example>"
    CACHE STRING "The package's maintainer, as Name <address>")
set(make_tvr_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${MAKE_TVR_PACKAGE_NAME})
set(make_tvr_generated ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${make_tvr_generated})

# --- the shell completions, from the definition --------------------------

add_executable(make_completions ${PROJECT_SOURCE_DIR}/tools/make_completions.cpp)
target_link_libraries(make_completions PRIVATE cli)
set(make_tvr_completions_dir ${PROJECT_BINARY_DIR}/completions)
set(make_tvr_completions)
foreach(shell bash zsh fish)
  set(script ${make_tvr_completions_dir}/make_tvr.${shell})
  add_custom_command(OUTPUT ${script}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${make_tvr_completions_dir}
    COMMAND make_completions ${shell} ${script}
    DEPENDS make_completions
    COMMENT "Generating the ${shell} completion of make_tvr"
    VERBATIM)
  list(APPEND make_tvr_completions ${script})
endforeach()
add_custom_target(completions ALL DEPENDS ${make_tvr_completions})

# --- the documents --------------------------------------------------------

# Compressed as Debian wants them: the most, and without a name or a time
# stamp inside, so that a rebuild gives the same bytes.
function(make_tvr_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()
# The package's version is the project's: the changelog's latest entry
# must say what it brings.
file(STRINGS ${PROJECT_SOURCE_DIR}/docs/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^${MAKE_TVR_PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "docs/changelog starts with \"${changelog_top}\": add an entry for ${PROJECT_VERSION} on top")
endif()
make_tvr_gzip(${PROJECT_SOURCE_DIR}/docs/make_tvr.1 ${make_tvr_generated}/make_tvr.1.gz)
make_tvr_gzip(${PROJECT_SOURCE_DIR}/docs/changelog ${make_tvr_generated}/changelog.gz)
add_custom_target(packaged_documents ALL
  DEPENDS ${make_tvr_generated}/make_tvr.1.gz ${make_tvr_generated}/changelog.gz)

# The copyright file in Debian's machine-readable form, around the text of
# LICENSE: its copyright line, and the permission that follows it.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
set(license_holder "")
set(license_body "")
set(in_body FALSE)
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(license_holder "${CMAKE_MATCH_1}")
    set(in_body TRUE)
  elseif(in_body)
    if(line STREQUAL "")
      string(APPEND license_body " .\n")
    else()
      string(APPEND license_body " ${line}\n")
    endif()
  endif()
endforeach()
string(REGEX REPLACE "^ \\.\n" "" license_body "${license_body}")
file(WRITE ${make_tvr_generated}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: make_tvr\n"
  "\n"
  "Files: *\n"
  "Copyright: ${license_holder}\n"
  "License: Expat\n"
  "${license_body}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

# --- install ---------------------------------------------------------------

# Installed binaries are stripped (64 MB of symbols otherwise, 2 MB
# without), except in a Debug build or with -DMAKE_TVR_INSTALL_STRIP=OFF;
# `cmake --install --strip` strips in every case.
option(MAKE_TVR_INSTALL_STRIP "Strip the binaries cmake --install installs (not in a Debug build)" ON)
if(MAKE_TVR_INSTALL_STRIP)
  install(CODE "if(NOT CMAKE_INSTALL_CONFIG_NAME STREQUAL \"Debug\")\n  set(CMAKE_INSTALL_DO_STRIP TRUE)\nendif()")
endif()

set(make_tvr_installed make_tvr make_tvr-terminal)
if(TARGET make_tvr-window)
  list(APPEND make_tvr_installed make_tvr-window)
endif()
install(TARGETS ${make_tvr_installed} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# One page for the three binaries: the siblings' pages are links to it.
install(FILES ${make_tvr_generated}/make_tvr.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
foreach(sibling make_tvr-terminal make_tvr-window)
  file(CREATE_LINK make_tvr.1.gz ${make_tvr_generated}/${sibling}.1.gz SYMBOLIC)
  install(FILES ${make_tvr_generated}/${sibling}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

install(FILES ${make_tvr_completions_dir}/make_tvr.bash
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME make_tvr)
install(FILES ${make_tvr_completions_dir}/make_tvr.zsh
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/zsh/vendor-completions RENAME _make_tvr)
install(FILES ${make_tvr_completions_dir}/make_tvr.fish
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/fish/vendor_completions.d)

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${make_tvr_generated}/copyright ${make_tvr_generated}/changelog.gz
  DESTINATION ${make_tvr_docdir})

# --- the Debian package ---------------------------------------------------

execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE make_tvr_architecture
  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT make_tvr_architecture)
  set(make_tvr_architecture ${CMAKE_SYSTEM_PROCESSOR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${MAKE_TVR_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${MAKE_TVR_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn a 16-colour sprite sheet into a .TVR animation file")
# The summary above is the field's first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "make_tvr cuts a PCX or PNG sprite sheet, a grid of equally sized frames on a
picture of at most 640x480 pixels in 16 colours, into the frames of one
animation file for the adventure-making engine. It runs interactively in a
terminal or a window of its own, as the DOS program did, or from build
scripts (make_tvr convert), and reads animation files back (info, view,
unpack).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME make_tvr_${PROJECT_VERSION}_${make_tvr_architecture}.deb)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${make_tvr_architecture})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The runtime libraries, worked out from the binaries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The terminfo entries of more terminals, and the window's console font.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ncurses-term, console-data")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
