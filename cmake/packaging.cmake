# What `cmake --install` puts where, and the package that `cpack` (the `package` target)
# makes of it: a Debian package on Linux, a zip in the Windows cross build. Every version a
# user sees (--version, the package's name and control file, the manual page's title line,
# the Debian changelog's first entry) is PROJECT_VERSION. Included from CMakeLists.txt once
# the vortalux target exists.
include(GNUInstallDirs)

# The manual page with this build's version in its title line, rewritten when the page in
# man/ changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/vortalux.1)
file(READ ${PROJECT_SOURCE_DIR}/man/vortalux.1 vortalux_man_page)
string(REGEX REPLACE "^(\\.TH VORTALUX 1 \"[^\"]*\" \")vortalux [^\"]*\"" "\\1vortalux ${PROJECT_VERSION}\""
       vortalux_man_page "${vortalux_man_page}")
if(NOT vortalux_man_page MATCHES "^\\.TH VORTALUX 1 \"[^\"]*\" \"vortalux ${PROJECT_VERSION}\"")
  message(FATAL_ERROR "man/vortalux.1 does not start with .TH VORTALUX 1 \"DATE\" \"vortalux VERSION\"")
endif()
set(vortalux_man ${CMAKE_BINARY_DIR}/man/vortalux.1)
file(WRITE ${vortalux_man}.new "${vortalux_man_page}")
file(COPY_FILE ${vortalux_man}.new ${vortalux_man} ONLY_IF_DIFFERENT)
file(REMOVE ${vortalux_man}.new)

# The schemas of the JSON output, when docs/ holds any.
file(GLOB vortalux_schemas CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.schema.json)

# A Release build's program is installed stripped, by `cmake --install` and by cpack alike,
# of its symbols and of the compiler's notes, as Debian strips its packages' programs.
function(vortalux_install_stripped destination)
  install(TARGETS vortalux RUNTIME DESTINATION ${destination})
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    if(NOT CMAKE_STRIP)
      message(FATAL_ERROR "a Release build is installed stripped, and no strip program was found")
    endif()
    set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:vortalux>")
    install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                                  \"${installed}\" COMMAND_ERROR_IS_FATAL ANY)")
  endif()
endfunction()

set(CPACK_PACKAGE_NAME vortalux)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The vortalux developers")
set(CPACK_PACKAGE_CONTACT "vortalux maintainers <maintainers@users.noreply.c-seed-0bc4113f.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "statistics bulletin for a bulletin board system")
# The package's long description, in lines of up to 79 columns as shown by Debian's tools.
set(CPACK_PACKAGE_DESCRIPTION
    "vortalux reads the files of a DOS bulletin board system (BBS) kept in a
folder that stands for its drive C: (the activity log, the file database, an
exclusion list and cumulative totals) and writes the statistics bulletin that
the board offers to its callers: calls by speed and by hour, day and week-day,
messages, bulletins read, uploads and downloads, the most popular files and a
table of the period's users. It draws the board's 80 x 25 text screen on a
terminal, prints a copy through lp when asked, writes the bulletin as a web
page and its figures as JSON, and runs unattended from cron.")

if(WIN32)
  # The zip: one folder with the program, its manual as a web page, the sample parameter
  # file and a README, the text files with the CR LF line ends Windows editors expect.
  vortalux_install_stripped(.)
  configure_file(${PROJECT_SOURCE_DIR}/man/QZ.PRM.sample ${CMAKE_BINARY_DIR}/zip/QZ.PRM.sample
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt ${CMAKE_BINARY_DIR}/zip/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/zip/QZ.PRM.sample ${CMAKE_BINARY_DIR}/zip/README.txt DESTINATION .)
  find_program(VORTALUX_MANDOC mandoc)
  if(VORTALUX_MANDOC)
    # One HTML file with its style sheet inside, readable in any browser.
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/zip/vortalux.html
      COMMAND ${VORTALUX_MANDOC} -Thtml ${vortalux_man} > ${CMAKE_BINARY_DIR}/zip/vortalux.html
      DEPENDS ${vortalux_man}
      COMMENT "The manual page as HTML")
    add_custom_target(vortalux_manual_html ALL DEPENDS ${CMAKE_BINARY_DIR}/zip/vortalux.html)
    install(FILES ${CMAKE_BINARY_DIR}/zip/vortalux.html DESTINATION .)
  else()
    message(STATUS "mandoc not found: the zip goes without the manual (apt-get install mandoc)")
  endif()
  if(vortalux_schemas)
    install(FILES ${vortalux_schemas} DESTINATION .)
  endif()

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME vortalux-${PROJECT_VERSION}-win64)
else()
  # The Debian layout: the program, the manual page and the Debian changelog compressed
  # as Debian compresses them (gzip -9n: no name, no time stamp, the same bytes each time),
  # the copyright file and the documents in the package's doc folder.
  vortalux_install_stripped(${CMAKE_INSTALL_BINDIR})
  find_program(VORTALUX_GZIP gzip REQUIRED)
  add_custom_command(OUTPUT ${vortalux_man}.gz
    COMMAND ${VORTALUX_GZIP} -9nkf ${vortalux_man}
    DEPENDS ${vortalux_man}
    COMMENT "The manual page, compressed")
  set(vortalux_docs_built ${vortalux_man}.gz)
  install(FILES ${vortalux_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The Debian changelog is made from CHANGELOG.md; its name is changelog.gz, as for any
  # package whose source is its own upstream (a native package).
  if(Python3_Interpreter_FOUND)
    set(vortalux_changelog ${CMAKE_BINARY_DIR}/debian/changelog)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/debian)
    add_custom_command(OUTPUT ${vortalux_changelog}.gz
      COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/debian_changelog.py
              ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_VERSION} ${CPACK_PACKAGE_CONTACT}
              ${vortalux_changelog}
      COMMAND ${VORTALUX_GZIP} -9nf ${vortalux_changelog}
      DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/tools/debian_changelog.py
      COMMENT "The Debian changelog from CHANGELOG.md"
      VERBATIM)
    list(APPEND vortalux_docs_built ${vortalux_changelog}.gz)
    install(FILES ${vortalux_changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  else()
    message(STATUS "python3 not found: the package goes without its changelog")
  endif()
  add_custom_target(vortalux_docs ALL DEPENDS ${vortalux_docs_built})
  # The sample parameter file (explained line by line in the manual page's EXAMPLES), the
  # README, the copyright file and the JSON schemas.
  install(FILES ${PROJECT_SOURCE_DIR}/man/QZ.PRM.sample ${PROJECT_SOURCE_DIR}/README.md
                ${PROJECT_SOURCE_DIR}/packaging/copyright ${vortalux_schemas}
          DESTINATION ${CMAKE_INSTALL_DOCDIR})

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Depends: only the shared libraries the program links, as dpkg-shlibdeps finds them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # lp for the printed copy; a DOS emulator for the suite's programs that follow a run.
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-bsd, dosbox")
  set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
endif()
include(CPack)
