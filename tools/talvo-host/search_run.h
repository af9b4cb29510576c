#pragma once

struct SearchOptions;
class Plugin;

// Opens the library's search dialog on the connection handed over by DBSync
// and prints each chosen value on its own line of standard output, nothing
// else. Returns the process's exit status: 0 for a pick, 1 when cancelled.
int runSearch(const Plugin &plugin, const SearchOptions &search);
