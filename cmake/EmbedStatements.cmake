# Writes OUTPUT: a C++ source holding the text of every statements file of DIR, so that client and server
# carry the same statement catalogue. Run at build time whenever a statements file changes.
file(GLOB files "${DIR}/*.sql")
list(SORT files)
set(body "// Generated from db/statements; do not edit.\n#include <string_view>\n#include <vector>\n")
string(APPEND body "std::vector<std::string_view> embeddedStatementFiles() {\n    return {\n")
foreach(f ${files})
  file(READ "${f}" text)
  string(APPEND body "        R\"zared4stmt(${text})zared4stmt\",\n")
endforeach()
string(APPEND body "    };\n}\n")
file(WRITE "${OUTPUT}.tmp" "${body}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.tmp" "${OUTPUT}")
