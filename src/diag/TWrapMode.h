#pragma once

// How an output renders an exception.
enum TWrapMode {
    wmFullTrace,    // the whole chain, in the output's own trace format
    wmLowerMessage, // the message of the last exception of the chain (the first failure)
    wmUpperMessage  // the message of the exception itself (the last failure)
};
