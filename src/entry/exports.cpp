#include "entry/exports.h"

#include "entry/library.h"
#include "host/database_routines.h"
#include "platform/version.h"
#include "search/pesquisa_externa.h"
#include "station/form/reimpressao_etiquetas.h"
#include "station/log/separados_diario.h"
#include "station/verificacao_instalacao.h"

#include <QCoreApplication>

namespace {

// Load-time start-up. The host creates its application object before loading
// the library; without one, start-up waits for the first export.
__attribute__((constructor)) void onLibraryLoad()
{
    if (QCoreApplication::instance())
        library::load();
}

} // namespace

extern "C" {

void DBSync(void *, void *hostConnection, void *)
{
    library::dbSync(hostConnection);
}

void Ex_F_ProducaoAutomatizada(void *, bool Modal)
{
    library::openStation(Modal);
}

void LibExit()
{
    library::exit();
}

bool Ex_PesquisaGlobal(const char *sql, int resultField, int style, bool multi,
                       void (*receive)(const char *value, void *context), void *context)
{
    library::load();
    const auto valores = PesquisaExterna(QString::fromUtf8(sql), resultField, style == 0 ? pgSingle : pgWordSearch, multi);
    if (!valores)
        return false;
    for (const QString &valor : *valores)
        receive(valor.toUtf8().constData(), context);
    return true;
}

int TalvoCheck(int line, void (*report)(const char *text, void *context), void *context)
{
    library::load();
    int failures = 0;
    for (const ItemVerificado &item : VerificarInstalacao(line < 0 ? std::nullopt : std::optional<int>(line))) {
        const QString text = item.item + (item.ok ? QStringLiteral(": OK ") : QStringLiteral(": FAILED ")) + item.detalhe;
        report(text.toUtf8().constData(), context);
        failures += item.ok ? 0 : 1;
    }
    return failures;
}

int TalvoWriteSetAside(int line, void (*report)(const char *text, void *context), void *context)
{
    library::load();
    int restantes = 0;
    for (const QString &diario : DiariosDaEstacao(NomeEstacao(), line < 0 ? std::nullopt : std::optional<int>(line))) {
        QString dito;
        try {
            dito = RegravarSeparados(diario, restantes);
        } catch (const std::exception &e) {
            dito = diario + QStringLiteral(".separado: ") + QString::fromUtf8(e.what());
            ++restantes;
        }
        report(dito.toUtf8().constData(), context);
    }
    return restantes;
}

const char *TalvoLibraryVersion()
{
    return platform::stationVersion();
}

int TalvoEtiquetasNaoReimpressas()
{
    return EtiquetasNaoReimpressasDoHost();
}
}
