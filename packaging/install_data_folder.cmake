# Installs the program folder's data: every file with an extension in the
# folder of the programs and below it (fonts, help file, logo, recordings,
# species file, example documents ...). The programs, tests and tools there
# have no extension; temporary files (.xxx, .kxtmp) are never installed, and
# the window module (.so) has an install rule of its own.
file(GLOB_RECURSE kx_files LIST_DIRECTORIES false RELATIVE "${KX_RUNTIME_DIR}" "${KX_RUNTIME_DIR}/*.*")
list(SORT kx_files)
foreach(kx_file IN LISTS kx_files)
  if(kx_file MATCHES "\\.(xxx|kxtmp|so)$")
    continue()
  endif()
  get_filename_component(kx_folder "${kx_file}" DIRECTORY)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${KX_PROGRAM_DIR}/${kx_folder}"
    TYPE FILE PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    FILES "${KX_RUNTIME_DIR}/${kx_file}")
endforeach()
