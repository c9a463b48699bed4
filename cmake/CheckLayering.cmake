# Fails when a file includes what its layer must not: toolkit headers outside
# their backend, or a lower layer reaching up. Run as a test:
#   cmake -DROOT=<tree> -P CheckLayering.cmake
# Rules, as (folder, forbidden include, where it is allowed after all):
#   anywhere       Qt headers, platform/qt/        platform/qt/, bench/, Qt backend tests
#   anywhere       windows.h et al., platform/win32/  platform/win32/, Win32 backend tests
#   x87/           any of the project's folders but x87/ itself
#   numeric/       anything of the project's but x87/
#   cli/           any of the project's folders but cli/ itself
#   conformance/   anything of the project's but x87/ and cli/
#   probes/        anything of the project's but x87/, numeric/ and probes/
#   explain/       platform/ ui/ tools/ conformance/ (it shows x87/, numeric/ and
#                  probes/ at work, and writes JSON with cli/), but the
#                  operations' names it shows steps by, conformance/Operations.h
#   platform/      anything of the project's but platform/ (the toolkit layer
#                  knows nothing of the program; ui/ joins the two)
if(NOT ROOT)
  message(FATAL_ERROR "give -DROOT=<source tree>")
endif()
file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/*.h" "${ROOT}/*.cpp")
# The project's own folders, as an include names them.
set(project "x87|numeric|cli|conformance|probes|explain|platform|ui|tools|bench|tests")
set(violations 0)
foreach(source IN LISTS sources)
  if(source MATCHES "^build/")
    continue()
  endif()
  string(REGEX REPLACE "/.*" "" folder "${source}")
  file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" header "${line}")
    set(why "")
    if(header MATCHES "^Q[A-Za-z]*$|^Qt[A-Za-z]*/|^platform/qt/"
       AND NOT source MATCHES "^platform/qt/|^bench/|^platform/tests/Qt")
      set(why "a Qt header outside the Qt backend")
    elseif(header MATCHES "^(windows|winuser|wingdi|winbase|commctrl|windef)\\.h$|^platform/win32/"
           AND NOT source MATCHES "^platform/win32/|^platform/tests/Win32")
      set(why "a Windows header outside the Win32 backend")
    elseif(folder STREQUAL "x87" AND header MATCHES "^(${project})/" AND NOT header MATCHES "^x87/")
      set(why "x87/ reaching out of itself into ${header}")
    elseif(folder STREQUAL "cli" AND header MATCHES "^(${project})/" AND NOT header MATCHES "^cli/")
      set(why "cli/ reaching out of itself into ${header}")
    elseif(folder STREQUAL "numeric" AND header MATCHES "^(${project})/"
           AND NOT header MATCHES "^(x87|numeric)/")
      set(why "numeric/ reaching beyond x87/ into ${header}")
    elseif(folder STREQUAL "conformance" AND header MATCHES "^(${project})/"
           AND NOT header MATCHES "^(x87|cli|conformance)/")
      set(why "conformance/ reaching beyond x87/ and cli/ into ${header}")
    elseif(source MATCHES "^probes/" AND header MATCHES "^(${project})/"
           AND NOT header MATCHES "^(x87|numeric|probes)/")
      set(why "probes/ reaching up into ${header}")
    elseif(source MATCHES "^explain/" AND header MATCHES "^(platform|ui|tools|conformance)/"
           AND NOT header STREQUAL "conformance/Operations.h")
      set(why "explain/ reaching up into ${header}")
    elseif(source MATCHES "^platform/" AND header MATCHES "^(${project})/"
           AND NOT header MATCHES "^platform/")
      set(why "platform/ reaching up into ${header}")
    endif()
    if(why)
      message("${source}: includes ${header}: ${why}")
      math(EXPR violations "${violations} + 1")
    endif()
  endforeach()
endforeach()
list(LENGTH sources count)
if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) break the layering")
endif()
message("layering kept in ${count} files")
