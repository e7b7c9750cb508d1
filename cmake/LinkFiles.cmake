# Hard-links files into a folder (copies them where a link can not be made), replacing what is
# there. Run as a script:
#   cmake -DTO=<folder> [-DFILES=<file;...>] [-DPROGRAM_FOLDER=<folder>] -P LinkFiles.cmake
# PROGRAM_FOLDER adds the program (glimmora.exe) and every DLL of that folder, and copies its help
# folder (Help).
set(_files ${FILES})
if(PROGRAM_FOLDER)
  file(GLOB _dlls ${PROGRAM_FOLDER}/*.dll)
  list(APPEND _files ${_dlls} ${PROGRAM_FOLDER}/glimmora.exe)
endif()
file(MAKE_DIRECTORY ${TO})
foreach(_f IN LISTS _files)
  if(NOT EXISTS ${_f})
    continue()
  endif()
  get_filename_component(_name ${_f} NAME)
  # A rebuilt file is a new one: the old link would go on showing the file before it.
  file(REMOVE ${TO}/${_name})
  file(CREATE_LINK ${_f} ${TO}/${_name} COPY_ON_ERROR)
endforeach()
if(PROGRAM_FOLDER AND IS_DIRECTORY ${PROGRAM_FOLDER}/Help)
  file(REMOVE_RECURSE ${TO}/Help)
  file(COPY ${PROGRAM_FOLDER}/Help DESTINATION ${TO})
endif()
