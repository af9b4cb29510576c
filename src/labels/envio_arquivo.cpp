#include "labels/saida_impressora.h"

#include "labels/codigo_pagina.h"
#include "labels/impressora_cups.h"
#include "labels/mensagem_operador.h"
#include "labels/ultima_etiqueta.h"

#include <QFile>
#include <cups/cups.h>

namespace {

void avisar(TMensagemOperador &gerador, const QString &texto, int tamanho)
{
    gerador.Preparar(texto, tamanho, true);
    gerador.MostrarMensagem();
}

} // namespace

bool EnviarArquivoPorta(TMensagemOperador &gerador, const QString &arquivo, const QString &porta)
{
    gerador.disparaSomErro = false;
    if (!QFile::exists(arquivo)) {
        gerador.disparaSomErro = true;
        return true;
    }

    // The file is in the workstation's 8-bit code page; its bytes go out as
    // they are, its line breaks dropped.
    QByteArray texto;
    QFile entrada(arquivo);
    if (entrada.open(QIODevice::ReadOnly)) {
        while (!entrada.atEnd()) {
            QByteArray linha = entrada.readLine();
            while (linha.endsWith('\n') || linha.endsWith('\r'))
                linha.chop(1);
            texto += linha;
        }
    } else {
        avisar(gerador, QStringLiteral("Problemas ao ler o arquivo de impressão \"") + arquivo + QStringLiteral("\"!"),
               20);
    }
    if (texto.isEmpty())
        return gerador.disparaSomErro;

    if (porta.toUpper() == QLatin1String("GENERIC")) {
        gerador.envioIniciado = true;
        if (!EnviarTextoImpressora(porta, DeCodigoPagina(texto)))
            avisar(gerador, QStringLiteral("Problemas ao abrir a porta ") + porta + QStringLiteral(" da impressora !"),
                   20);
        else
            TUltimaEtiqueta::instancia().registrar(texto);
        return gerador.disparaSomErro;
    }
    try {
        const bool textoImpressora = porta == QLatin1String("TSPRN") || porta == QLatin1String("PRN");
        const std::unique_ptr<TCanalImpressora> canal =
            textoImpressora ? CriarCanalTextoImpressora() : CriarCanalPorta(porta);
        if (!canal->abrir()) {
            avisar(gerador, QStringLiteral("Problemas ao abrir a porta ") + porta + QStringLiteral(" da impressora !"),
                   20);
            return gerador.disparaSomErro;
        }
        gerador.envioIniciado = true;
        // The print queue reads plain text as UTF-8; a port takes the file's
        // own bytes.
        const QByteArray dados = textoImpressora ? DeCodigoPagina(texto).toUtf8() : texto;
        if (!canal->escrever(dados + "\r\n"))
            avisar(gerador, QStringLiteral("Problemas ao enviar dados para a impressora !"), 20);
        if (!canal->fechar())
            avisar(gerador, QStringLiteral("Problemas ao fechar a conexão com a impressora !"), 20);
        if (!gerador.disparaSomErro)
            TUltimaEtiqueta::instancia().registrar(texto);
    } catch (...) {
        avisar(gerador,
               QStringLiteral("Problemas ao abrir conexão com a porta ") + porta + QStringLiteral(" da impressora !"),
               20);
    }
    return gerador.disparaSomErro;
}

int EnviarArquivoSpool(TMensagemOperador &gerador, const QString &arquivo, const QString &impressora)
{
    TTrabalhoCups trabalho(impressora.isEmpty() ? ImpressoraAtual() : impressora);
    if (!trabalho.localizar()) {
        avisar(gerador,
               QStringLiteral("Impressora Padrão não localizada !\rCaso não exista impressora Padrão Instale uma ou "
                              "use impressão diretamente para porta da Impressora selecionando por exemplo a porta "
                              "\"LPT1\"!"),
               9);
        return TTrabalhoCups::ultimoErro() ? TTrabalhoCups::ultimoErro() : int(IPP_STATUS_ERROR_NOT_FOUND);
    }
    const QString codigo = QStringLiteral("\r\rCódigo Técnico do Erro => ");
    if (!trabalho.criar(QStringLiteral("Etiqueta"))) {
        avisar(gerador,
               QStringLiteral("Problemas ao adicionar a impressão na fila de Impressão!") + codigo +
                   QString::number(TTrabalhoCups::ultimoErro()),
               9);
        return TTrabalhoCups::ultimoErro();
    }
    QFile entrada(arquivo);
    gerador.envioIniciado = true;
    if (!entrada.open(QIODevice::ReadOnly) ||
        !trabalho.iniciarDocumento(QStringLiteral("Etiqueta"), CUPS_FORMAT_RAW) ||
        !trabalho.escrever(entrada.readAll())) {
        const int erro = TTrabalhoCups::ultimoErro() ? TTrabalhoCups::ultimoErro() : int(IPP_STATUS_ERROR_INTERNAL);
        avisar(gerador,
               QStringLiteral("Problemas ao transferir dados da impressão para fila de Impressão!") + codigo +
                   QString::number(erro),
               9);
        return erro;
    }
    if (!trabalho.concluir()) {
        avisar(gerador,
               QStringLiteral("Problemas ao escalonar impressão na fila de Impressão!") + codigo +
                   QString::number(TTrabalhoCups::ultimoErro()),
               9);
        return TTrabalhoCups::ultimoErro();
    }
    return 0;
}
