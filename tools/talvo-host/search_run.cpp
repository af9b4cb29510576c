#include "search_run.h"

#include "plugin.h"
#include "search_options.h"

#include <cstdio>

namespace {

using SearchFn = bool (*)(const char *sql, int resultField, int style, bool multi,
                          void (*receive)(const char *value, void *context), void *context);

void printValue(const char *value, void *)
{
    std::printf("%s\n", value);
}

} // namespace

int runSearch(const Plugin &plugin, const SearchOptions &search)
{
    const auto pesquisa = reinterpret_cast<SearchFn>(plugin.symbol("Ex_PesquisaGlobal"));
    if (!pesquisa) {
        std::fprintf(stderr, "talvo-host: the station library does not export Ex_PesquisaGlobal\n");
        return 4;
    }
    const QByteArray statement = search.statement.toUtf8();
    const bool chosen = pesquisa(statement.constData(), search.resultField, search.style, search.multi, printValue,
                                 nullptr);
    std::fflush(stdout);
    if (!chosen) {
        std::fprintf(stderr, "talvo-host: search cancelled\n");
        return 1;
    }
    return 0;
}
