#pragma once
#include <string>

class PgError;

// What the user reads when the database refuses a request. PostgreSQL speaks English here; the refusals an
// accountant meets (a code that exists, a missing value, a value too long or not a number, a row still in
// use) read in Vietnamese only, and the caller logs the database's own text. Texts raised by the program's
// own functions are Vietnamese already and stay as they are; other English texts pass unchanged.
std::string userErrorText(const PgError& error);
