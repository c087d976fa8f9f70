#pragma once
#include <string>
#include <string_view>

// The server's lines in the daily log. Whatever a client sent (a user name, a file name, an error text that
// quotes them) is written with control characters and broken UTF-8 bytes escaped ("\n", "\r", "\t",
// "\xHH", "\u0085"), so each line of the log is one event and no client can forge another.
std::string logSafe(std::string_view text);

// WriteLog(logSafe(text)).
void WriteServerLog(std::string_view text);
