#pragma once
#include <string>

// A salted Argon2id string of `password` at libsodium's lowest cost, which a log-on then checks at that cost:
// for fixtures whose cases log on often, or many at once, where what they prove is not the password's.
std::string quickPasswordHash(const std::string& password);
