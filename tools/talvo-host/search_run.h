#pragma once

struct SearchOptions;
class Plugin;

// Opens the library's search dialog on the connection handed over by DBSync
// and prints each chosen value on its own line of standard output. Returns
// the process's exit status.
int runSearch(const Plugin &plugin, const SearchOptions &search);
