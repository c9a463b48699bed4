# Fails when a file includes what its layer must not: toolkit headers outside
# their backend, or a lower layer reaching up. Run as a test:
#   cmake -DROOT=<tree> -P CheckLayering.cmake
# Rules, as (folder, forbidden include, where it is allowed after all):
#   anywhere     Qt headers, platform/qt/        platform/qt/, bench/, Qt backend tests
#   anywhere     windows.h et al., platform/win32/  platform/win32/, Win32 backend tests
#   numeric/     probes/ platform/ ui/
#   probes/      platform/ ui/
if(NOT ROOT)
  message(FATAL_ERROR "give -DROOT=<source tree>")
endif()
file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/*.h" "${ROOT}/*.cpp")
set(violations 0)
foreach(source IN LISTS sources)
  if(source MATCHES "^build/")
    continue()
  endif()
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
    elseif(source MATCHES "^numeric/" AND header MATCHES "^(probes|platform|ui)/")
      set(why "numeric/ reaching up into ${header}")
    elseif(source MATCHES "^probes/" AND header MATCHES "^(platform|ui)/")
      set(why "probes/ reaching up into ${header}")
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
