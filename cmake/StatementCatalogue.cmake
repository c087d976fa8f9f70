# zared4_embed_statements(<target>): compiles the statement catalogue into <target> (the texts of db/statements
# and the header statements.h of their names; see EmbedStatements.cmake), regenerated whenever a statements or
# functions file changes.
set(ZARED4_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedStatements.cmake)
get_filename_component(ZARED4_DB_DIR ${CMAKE_CURRENT_LIST_DIR}/../db ABSOLUTE)

function(zared4_embed_statements target)
  file(GLOB statement_files CONFIGURE_DEPENDS ${ZARED4_DB_DIR}/statements/*.sql)
  file(GLOB function_files CONFIGURE_DEPENDS ${ZARED4_DB_DIR}/functions/*.sql)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated)
  add_custom_command(OUTPUT ${generated}/embeddedstatements.cpp ${generated}/statements.h
    COMMAND ${CMAKE_COMMAND} -DDIR=${ZARED4_DB_DIR}/statements -DFUNCTIONS=${ZARED4_DB_DIR}/functions
            -DOUTPUT=${generated}/embeddedstatements.cpp -DHEADER=${generated}/statements.h
            -P ${ZARED4_EMBED_SCRIPT}
    DEPENDS ${statement_files} ${function_files} ${ZARED4_EMBED_SCRIPT})
  target_sources(${target} PRIVATE ${generated}/embeddedstatements.cpp ${generated}/statements.h)
  target_include_directories(${target} PUBLIC ${generated})
endfunction()
