#include "labels/saida_impressora.h"

#include "labels/erro_etiqueta.h"
#include "labels/impressora_cups.h"
#include "labels/ultima_etiqueta.h"

#include <cups/cups.h>

void EnviarTextoPorta(const QString &texto, const QString &porta, bool)
{
    if (texto.trimmed().isEmpty())
        return;
    bool enviado = false;
    // A port that could not be opened took nothing; after that, a failure
    // leaves the label's fate unknown.
    bool aberto = false;
    if (porta.toUpper() == QLatin1String("GENERIC")) {
        enviado = EnviarTextoImpressora(QStringLiteral("Generic"), texto);
        // A queue that failed may still have taken part of the job.
        aberto = true;
    } else {
        const std::unique_ptr<TCanalImpressora> canal =
            porta == QLatin1String("TSPRN") ? CriarCanalTextoImpressora() : CriarCanalPorta(porta);
        aberto = canal->abrir();
        enviado = aberto && canal->escrever(texto.toUtf8() + "\r\n") && canal->fechar();
    }
    if (!enviado)
        throw TErroEtiqueta(QStringLiteral("Problemas ao abrir conexão com a porta ") + porta +
                                QStringLiteral(" da impressora !"),
                            aberto);
    TUltimaEtiqueta::instancia().registrar(texto.toUtf8());
}

bool EnviarTextoImpressora(const QString &parteNome, const QString &texto)
{
    SelecionarImpressora(parteNome);
    TTrabalhoCups trabalho(ImpressoraAtual());
    return trabalho.localizar() && trabalho.criar(QStringLiteral("Spooler Document Name")) &&
           trabalho.iniciarDocumento(QStringLiteral("Spooler Document Name"), CUPS_FORMAT_RAW) &&
           trabalho.escrever(texto.toUtf8()) && trabalho.concluir();
}
