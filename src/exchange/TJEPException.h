#pragma once

#include "base/TException.h"

// Raised while reading, writing or importing a .jep package.
VENDRA_DECLARE_EXCEPTION(TJEPException)
