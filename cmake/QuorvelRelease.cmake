# Release builds (scripts/package.sh turns QUORVEL_RELEASE on): the same bytes
# from the same commit wherever the tree lies, and a Linux tool that runs
# without the build machine's C++ runtime.
#
# - No build paths in the programs: source and build folders are mapped away.
# - MinGW's linker stamps the link time into the PE header unless told not to.
# - The native tool links libstdc++ and libgcc statically, so it needs only the
#   C library (libc, libm); the .deb states that dependency.
# - Symbols are stripped from the shipped programs.

if(NOT QUORVEL_RELEASE)
  return()
endif()

add_compile_options(
  $<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>
  $<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}/=>)
add_link_options(-s)
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
else()
  add_link_options(-static-libstdc++ -static-libgcc)
endif()
