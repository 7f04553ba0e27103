#pragma once

#include <cstdint>

// The engine's handles, status words and blob identifiers as the client
// library declares them, so that the SQL layer's headers need not include the
// library's own header; its sources check that the types agree.
using TEngineHandle = unsigned int;  // FB_API_HANDLE
using TEngineStatus = std::intptr_t; // ISC_STATUS
struct GDS_QUAD_t;                   // ISC_QUAD, a blob's identifier
