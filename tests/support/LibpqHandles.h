// SPDX-License-Identifier: MIT
#pragma once

// libpq's connection and result as owners, for the tests that speak to the server through the
// client library itself.
#include <libpq-fe.h>

#include <memory>

namespace libpq {

struct ConnClose {
    void operator()(PGconn *conn) const { PQfinish(conn); }
};
using Conn = std::unique_ptr<PGconn, ConnClose>;

struct ResultClear {
    void operator()(PGresult *result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultClear>;

} // namespace libpq
