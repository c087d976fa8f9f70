#pragma once
#include <string>
#include <vector>

class LocalCluster;

// Where a PostgreSQL server is and which role the program uses there, for libpq and for the command-line
// tools (pg_dump, psql). The password never goes on a tool's command line: tools get it in their own
// environment only.
class PgServerAccount {
public:
    std::string host; // a socket folder or an address
    int port = 5433;
    std::string user = "postgres";
    std::string password; // empty when none is needed (trust on the private socket)

    // The bootstrap superuser of our private cluster, over its socket.
    static PgServerAccount superuserOf(const LocalCluster& cluster);

    // For PgConnection; carries the password.
    std::string conninfo(const std::string& database) const;
    // For a tool's --dbname; without the password.
    std::string toolConninfo(const std::string& database) const;
    // Extra environment for a tool: the password, when there is one.
    std::vector<std::string> toolEnvironment() const;
};
