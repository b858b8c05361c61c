# Run by CPack on the staged files of the Debian package, before it is built:
# Debian's copyright file and changelog go beside the README, and the
# manual page and the changelog are compressed as Debian wants them (gzip
# -9, with no name or time stamp inside, so that builds are reproducible).
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${root}/${CPACK_VISOR_DOCDIR})

file(COPY ${CPACK_VISOR_DEBIAN_DIR}/copyright DESTINATION ${doc}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# A native package: the Debian changelog is the package's changelog.
file(COPY_FILE ${CPACK_VISOR_DEBIAN_DIR}/changelog ${doc}/changelog)
file(GLOB pages ${root}/${CPACK_VISOR_MANDIR}/man*/*)
foreach(file ${doc}/changelog ${pages})
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
  file(CHMOD ${file}.gz PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
