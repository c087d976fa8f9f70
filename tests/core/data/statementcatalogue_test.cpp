/*
 * Checks that a catalogue built from annotated SQL recognises its statements whatever their line
 * breaks, and looks up the tables that its "@table" lines declare.
 */
#include "statementcatalogue.h"

#include <gtest/gtest.h>

TEST(StatementCatalogue, KnowsItsTextsWhateverTheLineBreaksAndTables) {
    StatementCatalogue catalogue({R"(-- @ users of a unit
SELECT *
  FROM kveth.users
 WHERE ma_dv2 = :pma_dv2
-- @table kveth.sysvar
-- @table kveth.users admin
-- @ a second one
select 1
)"});
    EXPECT_EQ(catalogue.size(), 2u);
    EXPECT_TRUE(catalogue.contains("SELECT * FROM kveth.users WHERE ma_dv2 = :pma_dv2"));
    EXPECT_TRUE(catalogue.contains("SELECT *\r\nFROM kveth.users\r\nWHERE ma_dv2 = :pma_dv2\r\n"));
    EXPECT_TRUE(catalogue.contains("select 1"));
    // The whole text has to match: a known statement with anything appended is unknown.
    EXPECT_FALSE(catalogue.contains("SELECT * FROM kveth.users WHERE ma_dv2 = :pma_dv2 OR true"));
    EXPECT_FALSE(catalogue.contains("select 1; drop table kveth.users"));
    // Table names are found regardless of case, and "admin" behind the name sets adminOnly.
    ASSERT_NE(catalogue.resolvableTable("KVETH.SYSVAR"), nullptr);
    EXPECT_FALSE(catalogue.resolvableTable("kveth.sysvar")->adminOnly);
    EXPECT_TRUE(catalogue.resolvableTable("kveth.users")->adminOnly);
    EXPECT_EQ(catalogue.resolvableTable("kveth.menud"), nullptr);
}
