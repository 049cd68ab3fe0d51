# How the shipped binaries are linked (MAKE_TVR_LINK).
#
# static (the default): the C++ runtime (libstdc++, libgcc) inside each
#   binary, and giflib and libwebp from their static archives, so that
#   starting make_tvr loads only libspng (Debian ships no static archive of
#   it), zlib under it, and the C library. A whole conversion costs a few
#   times what starting a process does; the dynamic loader's work for seven
#   libraries and the C++ runtime's relocations were a third of it.
# dynamic: every library shared, as a distribution that requires it builds;
#   the sanitizer configuration always builds this way.
#
# Included twice by the top CMakeLists.txt: before src/ (the archives, which
# its pkg_check_modules then find) and after it (the binaries' link options).
# The web build links its own static libraries and is left alone.
if(EMSCRIPTEN)
  return()
endif()
if(NOT DEFINED make_tvr_link_stage)
  set(MAKE_TVR_LINK static CACHE STRING "How the shipped binaries are linked: static or dynamic")
  set_property(CACHE MAKE_TVR_LINK PROPERTY STRINGS static dynamic)
  if(NOT MAKE_TVR_LINK MATCHES "^(static|dynamic)$")
    message(FATAL_ERROR "MAKE_TVR_LINK is static or dynamic, not '${MAKE_TVR_LINK}'")
  endif()
  set(make_tvr_link_kind ${MAKE_TVR_LINK})
  if(MAKE_TVR_SANITIZE)
    set(make_tvr_link_kind dynamic)
  endif()

  # pkg_check_modules (src/formats) names each library it finds in the cache
  # variable pkgcfg_lib_<PREFIX>_<library>; set to the static archive first,
  # that is what it links. Switching back to dynamic lets it look again.
  set(make_tvr_static_archives GIFLIB:gif WEBPMUX:webpmux WEBPMUX:webp)
  foreach(entry ${make_tvr_static_archives})
    string(REPLACE ":" ";" entry ${entry})
    list(GET entry 0 prefix)
    list(GET entry 1 library)
    set(variable pkgcfg_lib_${prefix}_${library})
    if(make_tvr_link_kind STREQUAL "static")
      find_library(make_tvr_archive_${library} NAMES lib${library}.a)
      mark_as_advanced(make_tvr_archive_${library})
      if(make_tvr_archive_${library})
        set(${variable} ${make_tvr_archive_${library}} CACHE FILEPATH "" FORCE)
      endif()
    elseif(DEFINED CACHE{${variable}} AND "${${variable}}" MATCHES "\\.a$")
      unset(${variable} CACHE)
    endif()
  endforeach()
  set(make_tvr_link_stage binaries)
else()
  if(make_tvr_link_kind STREQUAL "static")
    include(CheckLinkerFlag)
    # Relative relocations packed: fewer pages of relocations to read.
    check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" make_tvr_has_relr)
    foreach(target make_tvr make_tvr-terminal make_tvr-window)
      if(TARGET ${target})
        target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
        if(make_tvr_has_relr)
          target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
        endif()
      endif()
    endforeach()
  endif()
  unset(make_tvr_link_stage)
endif()
