# Writes shipped.sha256 into the installed program folder: one "sum  name" line,
# as sha256sum prints them, for every file the launcher copies into a player's
# folder: the program first, then the cues and the problem files. The launcher
# compares it with the list of its last refresh to see what an upgrade changed.
#   cmake -DPIKORAN_PKGDIR=<installed program folder> -P write_shipped_list.cmake
# (run by the install step with PIKORAN_PKGDIR already set)
if(NOT IS_DIRECTORY "${PIKORAN_PKGDIR}" OR NOT EXISTS "${PIKORAN_PKGDIR}/pikoran")
  message(FATAL_ERROR "no installed program in '${PIKORAN_PKGDIR}'")
endif()

file(GLOB data_files LIST_DIRECTORIES false RELATIVE "${PIKORAN_PKGDIR}"
     "${PIKORAN_PKGDIR}/*.wav" "${PIKORAN_PKGDIR}/*.txt")
list(SORT data_files)

set(list_text "")
foreach(name pikoran ${data_files})
  if(name MATCHES "^\\.|[\n\r]|^ | $")
    message(FATAL_ERROR "'${name}': a shipped file needs a plain name")
  endif()
  file(SHA256 "${PIKORAN_PKGDIR}/${name}" sum)
  string(APPEND list_text "${sum}  ${name}\n")
endforeach()

set(list_file "${PIKORAN_PKGDIR}/shipped.sha256")
file(WRITE "${list_file}" "${list_text}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${list_file}")
message(STATUS "Listing: ${list_file}")
