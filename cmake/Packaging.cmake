# The Debian package: `cpack -G DEB` in the build folder. Both programs go to /usr/bin, the files they
# read (db/, data/, REPORTS/, XLS/, HDSD/) to /usr/share/zared4, the server's unit to systemd's folder.
# Nothing under /usr is written at run time: state and logs live in /var/lib/zared4 and /var/log/zared4.
install(TARGETS zared4 zared4-server RUNTIME DESTINATION bin)
foreach(folder db data REPORTS XLS HDSD)
  if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
    install(DIRECTORY ${CMAKE_SOURCE_DIR}/${folder}/ DESTINATION share/zared4/${folder})
  endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/zared4-server.service DESTINATION lib/systemd/system)

set(ZARED4_PACKAGE_MAINTAINER "ZARED4 <zared4@example.org>" CACHE STRING "Maintainer of the Debian package")
set(doc ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${doc})
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${doc}/changelog
  "zared4 (${PROJECT_VERSION}) stable; urgency=medium\n\n  * Release ${PROJECT_VERSION}.\n\n"
  " -- ${ZARED4_PACKAGE_MAINTAINER}  ${changelog_date}\n")
execute_process(COMMAND gzip -9nf ${doc}/changelog)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${doc}/changelog.gz DESTINATION share/doc/zared4)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zared4)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZARED4_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "budget settlement and financial statements of subordinate units")
set(CPACK_PACKAGE_DESCRIPTION
  "ZARED4 collects, checks and consolidates the financial statements and budget\nsettlement reports of the subordinate units of a Vietnamese budget agency:\nthe desktop client and the application server.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "postgresql-15, postgresql-client-15, fonts-dejavu-core, fonts-liberation2, passwd")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-calc-nogui, libreoffice-writer-nogui, xorriso")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
