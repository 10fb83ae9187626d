# Size levers for a Windows program that ships as one stripped .exe with the
# C++ runtime linked in statically (the win32 preset builds MinSizeRel).
#
#   quorvel_keep_program_small(<exe target>)
#
# - Link-time optimisation of the program and of every static library it links
#   (MinSizeRel only): unused code of our own units goes, and what is left is
#   inlined across them. The libraries are compiled to fat LTO objects, and
#   every other link (tests, tools) is a plain one (-fno-lto in the toolchain
#   file): the MinGW linker reports weak template copies from an LTO object and
#   from a plain one as multiple definitions when the plain one comes first,
#   which is the order of a test linking a library.
# - Section garbage collection at the program's link: drops the unreferenced
#   sections the runtime libraries are built with. -ffunction-sections gains
#   nothing more here (the linker keeps every .eh_frame, and they refer to each
#   function that has one), and -fdata-sections is left out on purpose: MinGW
#   puts zero-initialised data compiled with it into .data$ sections, which take
#   file space (16 KiB more for the file table's slots).
# - No exception tables in our own code (-fno-exceptions): nothing in it throws
#   or catches, so the one exception possible, running out of memory in the
#   standard library, ends the program either way (without a handler the
#   unwinder runs no cleanup); the tables and landing pads cost 10 KiB. For
#   the same reason our code needs no unwind tables either
#   (-fno-asynchronous-unwind-tables): an exception reaching a frame without
#   one ends the program as one without a handler does; they cost 7.5 KiB.
# - No run-time type information (-fno-rtti: our code asks no type of an object
#   at run time) and no locks around function-local statics
#   (-fno-threadsafe-statics: each program has one thread); 2.5 KiB together.
# Nothing happens outside Windows builds, and never under the sanitizers.

# The static libraries `target` links, directly or through other libraries.
function(_quorvel_linked_static_libraries target out_var)
  set(pending ${target})
  set(seen)
  set(found)
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(direct ${current} LINK_LIBRARIES)
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(item IN LISTS direct interface)
      # A static library's private dependencies appear as $<LINK_ONLY:name>.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
      if(NOT item OR NOT TARGET ${item} OR item IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${item})
      get_target_property(aliased ${item} ALIASED_TARGET)
      get_target_property(type ${item} TYPE)
      if(NOT aliased AND type STREQUAL "STATIC_LIBRARY")
        list(APPEND found ${item})
        list(APPEND pending ${item})
      endif()
    endforeach()
  endwhile()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

function(quorvel_keep_program_small target)
  if(NOT WIN32 OR QUORVEL_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  _quorvel_linked_static_libraries(${target} libraries)
  foreach(compiled IN LISTS target libraries)
    target_compile_options(${compiled} PRIVATE $<$<CONFIG:MinSizeRel>:-flto -ffat-lto-objects -fno-exceptions -fno-asynchronous-unwind-tables -fno-rtti -fno-threadsafe-statics>)
  endforeach()
  # Comes after the toolchain's -fno-lto on the link line, so it wins.
  # One partition: GCC 12 stops with an internal error on symbols that cross
  # partitions of this program.
  target_link_options(${target} PRIVATE $<$<CONFIG:MinSizeRel>:-flto -flto-partition=one> -Wl,--gc-sections)
endfunction()
