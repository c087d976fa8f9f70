#pragma once
#include <string>

// The user's own folder for local sockets: $XDG_RUNTIME_DIR/zared4, else <temporary folder>/zared4-<uid>.
// Made 0700 when missing; a folder that another user owns, or that others may enter, is refused, so that
// no other local user can reach a socket in it.
class UserRuntimeFolder {
public:
    // The folder's path as the environment names it; nothing is made.
    static std::string Path();
    // The socket of the running program's in-process application server: one per process, so two users, or
    // an old copy still ending beside its successor, never meet.
    static std::string ServerSocket();
    // Makes `folder` (0700) when missing and checks that it is the caller's alone; throws
    // std::runtime_error with a Vietnamese text.
    static void Prepare(const std::string& folder);
};
