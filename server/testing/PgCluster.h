// A PostgreSQL server of its own in a temporary folder on a free loopback
// port (Debian's binaries), for the storage tests; stopped and removed with
// the object. As root it runs as the "postgres" user, since PostgreSQL
// refuses to run as root.
#pragma once

#include <string>
#include <sys/types.h>

namespace service_test {

class PgCluster
{
public:
    PgCluster() = default;
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // False (with `error`) when the binaries are missing or it did not start.
    bool start(std::string& error);
    // A new empty database; its connection address.
    std::string freshDatabase();

private:
    std::string m_folder;
    pid_t m_server = -1;
    int m_port = 0;
    int m_databases = 0;
};

} // namespace service_test
