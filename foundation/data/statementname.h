#pragma once

// The name of a statement of the program's catalogue. The generated header "statements.h" holds one constant
// per statement (Statements::qdDMDV), so code can only name statements that exist: a misspelt name does not
// compile.
struct StatementName {
    const char* name;
};
