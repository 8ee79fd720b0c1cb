# Installs the data folder: every file with an extension in the folder of the
# built programs (fonts, help file, logo, recordings, species file, example
# documents ...) goes to PREFIX/share/kalvex. The programs, tests and tools
# there have no extension; temporary files (.xxx, .kxtmp) are never
# installed, and the window module (.so) goes with the programs.
file(GLOB kx_files LIST_DIRECTORIES false RELATIVE "${KX_RUNTIME_DIR}" "${KX_RUNTIME_DIR}/*.*")
list(SORT kx_files)
foreach(kx_file IN LISTS kx_files)
  if(kx_file MATCHES "\\.(xxx|kxtmp|so)$")
    continue()
  endif()
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${KX_DATA_DIR}"
    TYPE FILE PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    FILES "${KX_RUNTIME_DIR}/${kx_file}")
endforeach()
