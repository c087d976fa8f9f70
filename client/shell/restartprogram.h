#pragma once

// Starts the running program anew (detached, same arguments) and asks the application to quit. The new
// copy is told this process's id in the environment variable ZARED4_RESTARTED_FROM, so that its
// single-instance check waits for this copy to end instead of handing over to it. False, with nothing
// changed, when the new copy could not be started.
bool RestartProgram();

inline constexpr const char* kRestartedFromVariable = "ZARED4_RESTARTED_FROM";
