#include "pgtransaction.h"

PgTransaction::PgTransaction(PgConnection& conn, const char* begin) : conn_(conn) {
    conn_.exec(begin);
}

PgTransaction::~PgTransaction() {
    if (!open_ || !conn_.isOk() || PQtransactionStatus(conn_.raw()) == PQTRANS_IDLE)
        return;
    try {
        conn_.exec("ROLLBACK");
    } catch (const PgError&) {
    }
}

void PgTransaction::commit() {
    // Whatever COMMIT answers, the transaction is over: a failed one is rolled back by the server.
    open_ = false;
    conn_.exec("COMMIT");
}
