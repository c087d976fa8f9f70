# The Debian package: `cpack -G DEB` in the build folder. The client goes to /usr/bin, the daemon to
# /usr/sbin, the files they read (db/, data/, REPORTS/, XLS/, HDSD/) to /usr/share/zared4, the server's unit
# to systemd's folder, the manual pages to /usr/share/man, the service's defaults to /etc/zared4 (the one
# conffile). Nothing under /usr is written at run time: state and logs live in /var/lib/zared4 and
# /var/log/zared4. The maintainer scripts (packaging/) create the account and folders, enable, start,
# restart and stop the unit, and purge what the package made, keeping the database.
install(TARGETS zared4 RUNTIME DESTINATION bin)
install(TARGETS zared4-server RUNTIME DESTINATION sbin)
foreach(folder db data REPORTS XLS HDSD)
  if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
    install(DIRECTORY ${CMAKE_SOURCE_DIR}/${folder}/ DESTINATION share/zared4/${folder})
  endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/zared4-server.service DESTINATION lib/systemd/system)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/server.conf DESTINATION /etc/zared4)

set(ZARED4_PACKAGE_MAINTAINER "ZARED4 <zared4@example.org>" CACHE STRING "Maintainer of the Debian package")
# A package built again from the same sources takes a higher version here (9.0.0+1).
set(ZARED4_PACKAGE_VERSION ${PROJECT_VERSION} CACHE STRING "Version of the Debian package")
set(doc ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${doc})
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${doc}/changelog
  "zared4 (${ZARED4_PACKAGE_VERSION}) stable; urgency=medium\n\n  * Release ${ZARED4_PACKAGE_VERSION}.\n\n"
  " -- ${ZARED4_PACKAGE_MAINTAINER}  ${changelog_date}\n")
execute_process(COMMAND gzip -9nf ${doc}/changelog)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${doc}/changelog.gz DESTINATION share/doc/zared4)

# One source each, compressed as Debian installs manual pages.
foreach(page zared4.1 zared4-server.8)
  string(REGEX MATCH "[0-9]$" section ${page})
  add_custom_command(OUTPUT ${doc}/${page}.gz
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/${page} > ${doc}/${page}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${page} VERBATIM)
  list(APPEND manual_pages ${doc}/${page}.gz)
  install(FILES ${doc}/${page}.gz DESTINATION share/man/man${section})
endforeach()
add_custom_target(zared4_manual_pages ALL DEPENDS ${manual_pages})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zared4)
set(CPACK_PACKAGE_VERSION ${ZARED4_PACKAGE_VERSION})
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
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/packaging/postinst ${CMAKE_SOURCE_DIR}/packaging/prerm
  ${CMAKE_SOURCE_DIR}/packaging/postrm ${CMAKE_SOURCE_DIR}/packaging/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
