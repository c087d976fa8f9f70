#pragma once
#include <string>
#include <system_error>

// The operating system's reason for a failed file or socket call, in Vietnamese for the reasons an
// accountant meets (no right, no room, missing, read-only…), else the system's own text.
std::string SystemErrorText(int error);
std::string SystemErrorText(const std::error_code& error);
