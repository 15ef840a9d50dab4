#pragma once
// libpq, loaded when first called (see LateLibrary.h): only a service on a
// PostgreSQL store needs it. The file that calls it includes this after
// <libpq-fe.h>; a call to a function missing from the list below fails to
// link: add it here.
#include <libpq-fe.h>

#include <string>

#include "cloud/late/LateLibrary.h"

#define PF_PQ_FUNCTIONS(X)     \
    X(PQclear)                 \
    X(PQcmdTuples)             \
    X(PQconnectdbParams)       \
    X(PQconsumeInput)          \
    X(PQerrorMessage)          \
    X(PQexec)                  \
    X(PQexecPrepared)          \
    X(PQfinish)                \
    X(PQfreemem)               \
    X(PQftype)                 \
    X(PQgetisnull)             \
    X(PQgetlength)             \
    X(PQgetvalue)              \
    X(PQnfields)               \
    X(PQnotifies)              \
    X(PQntuples)               \
    X(PQprepare)               \
    X(PQreset)                 \
    X(PQresultErrorField)      \
    X(PQresultErrorMessage)    \
    X(PQresultStatus)          \
    X(PQsetNoticeProcessor)    \
    X(PQsocket)                \
    X(PQstatus)

namespace late::pq {
#define PF_PQ_DECLARE(name) extern Slot<decltype(&::name)> name;
PF_PQ_FUNCTIONS(PF_PQ_DECLARE)
#undef PF_PQ_DECLARE
// Loads libpq now; false, with the reason, when it cannot.
bool Load(std::string* error = nullptr);
}  // namespace late::pq

#ifndef PF_PQ_API_IMPLEMENTATION
#define PQclear ::late::pq::PQclear
#define PQcmdTuples ::late::pq::PQcmdTuples
#define PQconnectdbParams ::late::pq::PQconnectdbParams
#define PQconsumeInput ::late::pq::PQconsumeInput
#define PQerrorMessage ::late::pq::PQerrorMessage
#define PQexec ::late::pq::PQexec
#define PQexecPrepared ::late::pq::PQexecPrepared
#define PQfinish ::late::pq::PQfinish
#define PQfreemem ::late::pq::PQfreemem
#define PQftype ::late::pq::PQftype
#define PQgetisnull ::late::pq::PQgetisnull
#define PQgetlength ::late::pq::PQgetlength
#define PQgetvalue ::late::pq::PQgetvalue
#define PQnfields ::late::pq::PQnfields
#define PQnotifies ::late::pq::PQnotifies
#define PQntuples ::late::pq::PQntuples
#define PQprepare ::late::pq::PQprepare
#define PQreset ::late::pq::PQreset
#define PQresultErrorField ::late::pq::PQresultErrorField
#define PQresultErrorMessage ::late::pq::PQresultErrorMessage
#define PQresultStatus ::late::pq::PQresultStatus
#define PQsetNoticeProcessor ::late::pq::PQsetNoticeProcessor
#define PQsocket ::late::pq::PQsocket
#define PQstatus ::late::pq::PQstatus
#endif
