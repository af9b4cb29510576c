#pragma once

#include <mutex>

// Held for a whole label run by every request that prints to a port, so port
// output of two runs never interleaves. Runs through the print queue skip it.
extern std::mutex SecaoImpressao;
