# Every release of Tessaro, newest first, each written once here:
#   tessaro_release(VERSION YYYY-MM-DD "what it brought, in sentences")
# Both the AppStream metadata's <releases> (TESSARO_RELEASES_XML, for
# src/gui.cmake) and the Debian package's changelog (TESSARO_CHANGELOG, for
# cmake/Packaging.cmake) are made from these calls. The project's version
# must be the newest release, so that a new version cannot ship without one.
set(TESSARO_RELEASES_XML "")
set(TESSARO_CHANGELOG "")

# The day of the week of a date, as RFC 2822 writes it (Sakamoto's method).
function(_tessaro_weekday year month day out)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR weekday "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  list(GET _tessaro_weekdays ${weekday} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()
set(_tessaro_weekdays Sun Mon Tue Wed Thu Fri Sat)
set(_tessaro_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

# `text` as changelog lines: "  * " before the first, four blanks before the
# others, none longer than 80 columns.
function(_tessaro_changelog_item text out)
  string(REPLACE " " ";" words "${text}")
  set(lines "")
  set(line "  *")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(length GREATER 80 AND NOT line MATCHES "^ +\\*?$")
      string(APPEND lines "${line}\n")
      set(line "   ")
    endif()
    string(APPEND line " ${word}")
  endforeach()
  set(${out} "${lines}${line}\n" PARENT_SCOPE)
endfunction()

function(tessaro_release version date notes)
  string(REGEX REPLACE "[ \t\n]+" " " notes "${notes}")
  string(STRIP "${notes}" notes)
  if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "release ${version}: ${date} is not a date written YYYY-MM-DD")
  endif()
  set(year ${CMAKE_MATCH_1})
  math(EXPR month "1${CMAKE_MATCH_2} - 100")
  math(EXPR day "1${CMAKE_MATCH_3} - 100")
  if(TESSARO_RELEASES_XML STREQUAL "" AND NOT version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "the newest release in cmake/Releases.cmake is ${version}, but the project's version is "
      "${PROJECT_VERSION}: add a release for it")
  endif()

  string(REPLACE "&" "&amp;" xml "${notes}")
  string(REPLACE "<" "&lt;" xml "${xml}")
  string(REPLACE ">" "&gt;" xml "${xml}")
  string(APPEND TESSARO_RELEASES_XML
    "    <release version=\"${version}\" date=\"${date}\">\n"
    "      <description>\n"
    "        <p>${xml}</p>\n"
    "      </description>\n"
    "    </release>\n")

  _tessaro_weekday(${year} ${month} ${day} weekday)
  math(EXPR index "${month} - 1")
  list(GET _tessaro_months ${index} month_name)
  _tessaro_changelog_item("${notes}" item)
  if(NOT TESSARO_CHANGELOG STREQUAL "")
    string(APPEND TESSARO_CHANGELOG "\n")
  endif()
  # A native package: the version has no Debian revision.
  string(APPEND TESSARO_CHANGELOG
    "tessaro (${version}) unstable; urgency=medium\n\n"
    "${item}\n"
    " -- ${TESSARO_MAINTAINER}  ${weekday}, ${day} ${month_name} ${year} 00:00:00 +0000\n")
  set(TESSARO_RELEASES_XML "${TESSARO_RELEASES_XML}" PARENT_SCOPE)
  set(TESSARO_CHANGELOG "${TESSARO_CHANGELOG}" PARENT_SCOPE)
endfunction()

tessaro_release(1.0.0 2026-12-12 "The first release: the desktop program, with its parameter, render,
  report, library and probe windows in Japanese and English, and tessaro-render, which draws the same
  pictures without a display.")
