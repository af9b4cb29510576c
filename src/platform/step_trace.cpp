#include "platform/step_trace.h"

#include <QByteArray>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

int abrirRastro()
{
    const QByteArray caminho = qgetenv("TALVO_STEP_TRACE");
    if (caminho.isEmpty())
        return -1;
    // One file for every station of a run: appends of one short line each
    // never interleave.
    return ::open(caminho.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
}

} // namespace

void traceStep(const char *step)
{
    static const int arquivo = abrirRastro();
    if (arquivo < 0)
        return;
    timespec agora{};
    clock_gettime(CLOCK_MONOTONIC, &agora);
    char linha[128];
    const int tamanho = std::snprintf(linha, sizeof linha, "%.3f\t%d\t%s\n",
                                      double(agora.tv_sec) * 1000.0 + double(agora.tv_nsec) / 1e6, int(::getpid()), step);
    if (tamanho > 0 && tamanho < int(sizeof linha))
        (void)!::write(arquivo, linha, size_t(tamanho));
}

} // namespace platform
