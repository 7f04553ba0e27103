#pragma once

#include "base/TException.h"

// A failure of the ODBC layer: a driver's or the driver manager's diagnostic
// records, or a value that the fetched rows cannot give as asked.
VENDRA_DECLARE_EXCEPTION(TOdbcException)
