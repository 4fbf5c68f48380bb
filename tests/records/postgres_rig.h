#pragma once
// A database of its own for each test, on the throw-away PostgreSQL server
// ctest starts (postgres_server.sh; its address in the file named by
// NV_TEST_POSTGRES_STATE). Without that server the test is skipped, saying so.

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

namespace nv::test {

// The server's address from a state file the script wrote; empty when none.
inline std::string postgresAddress(const std::string& stateFile) {
    std::ifstream in(stateFile);
    std::string url;
    std::getline(in, url);
    return url;
}

inline std::string sharedPostgres() {
    const char* state = std::getenv("NV_TEST_POSTGRES_STATE");
    return state ? postgresAddress(state) : std::string();
}

inline bool runSql(const std::string& url, const std::string& sql, std::string* firstValue = nullptr) {
    PGconn* conn = PQconnectdb(url.c_str());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        PGresult* r = PQexec(conn, sql.c_str());
        ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        if (ok && firstValue && PQntuples(r) > 0) *firstValue = PQgetvalue(r, 0, 0);
        if (!ok) ADD_FAILURE() << sql << ": " << PQerrorMessage(conn);
        PQclear(r);
    } else {
        ADD_FAILURE() << url << ": " << PQerrorMessage(conn);
    }
    PQfinish(conn);
    return ok;
}

class PostgresDatabase {
public:
    PostgresDatabase() {
        m_admin = sharedPostgres();
        if (m_admin.empty()) return;
        std::random_device random;
        m_name = "nv820_test_" + std::to_string(random()) + std::to_string(random());
        if (runSql(m_admin, "CREATE DATABASE " + m_name))
            m_url = m_admin.substr(0, m_admin.rfind('/') + 1) + m_name;
    }
    ~PostgresDatabase() {
        if (!m_url.empty()) runSql(m_admin, "DROP DATABASE " + m_name + " WITH (FORCE)");
    }
    PostgresDatabase(const PostgresDatabase&) = delete;
    PostgresDatabase& operator=(const PostgresDatabase&) = delete;

    // Empty without a server.
    const std::string& url() const { return m_url; }

private:
    std::string m_admin;
    std::string m_name;
    std::string m_url;
};

#define NV_NEED_POSTGRES(db)                                                                                        \
    if ((db).url().empty())                                                                                         \
    GTEST_SKIP() << "no PostgreSQL server: run through ctest, which starts one (tests/records/postgres_server.sh)"

} // namespace nv::test
