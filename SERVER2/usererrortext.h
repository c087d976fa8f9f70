#pragma once
#include <string>

class PgError;

// What the user reads when the database refuses a request. PostgreSQL speaks English here; for the refusals
// an accountant meets (a code that exists, a missing value, a value too long or not a number, a row still in
// use) a Vietnamese line comes first and the database's own text follows on the next line. Texts raised by
// the program's own functions are Vietnamese already and stay as they are.
std::string userErrorText(const PgError& error);
