#include "labels/gera_etiqueta_testeira.h"

#include "db/placeholder_scanner.h"
#include "db/query.h"
#include "db/read_only_statement.h"
#include "host/database_routines.h"
#include "labels/arquivo_impressao.h"
#include "labels/codigo_pagina.h"
#include "labels/erro_etiqueta.h"
#include "labels/formato_numero.h"
#include "labels/montar_campo_layout.h"
#include "labels/parametros_etiqueta.h"
#include "labels/saida_impressora.h"
#include "labels/texto_campo.h"
#include "labels/uso_layout.h"
#include "platform/format_settings.h"

#include <memory>

namespace {

// The label query found no row; carries the operator's message.
struct TEtiquetaSemDados {
    QString mensagem;
};

QString TextoParametro(const QVariant &valor)
{
    if (valor.isNull())
        return QString();
    if (valor.metaType().id() == QMetaType::Double)
        return TextoNumero(valor.toDouble());
    if (valor.metaType().id() == QMetaType::QDateTime) {
        const QDateTime data = valor.toDateTime();
        QString texto = data.date().toString(platform::shortDateFormat());
        if (data.time() != QTime(0, 0))
            texto += QLatin1Char(' ') + data.time().toString(QStringLiteral("HH:mm:ss"));
        return texto;
    }
    return valor.toString();
}

// The result columns of one register carry the alias "X" + its order; a
// data layer that makes repeated names unique appends "_" and a number.
QString Grupo(const QString &coluna)
{
    return coluna.section(QLatin1Char('_'), 0, 0);
}

// Oracle reports the data statement's unquoted names in upper case, and the
// stored layouts name them so; PostgreSQL folds them to lower case. The
// outer statement therefore renames the columns to the names the data layer
// reports (unquoted ones upper-cased).
QString NomesColunas(const db::Query &dados)
{
    QStringList nomes;
    for (const QString &nome : dados.fieldNames())
        nomes.append(QLatin1Char('"') + QString(nome).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                     QLatin1Char('"'));
    return QStringLiteral(" DADOS_LAYOUT(") + nomes.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

bool TGeraEtiquetaTesteira::ImprimirLayoutCampoACampo(const TLayoutExp &layout, bool secundaria)
{
    // A secondary layout that fails leaves the box's records as they are:
    // its own label has printed.
    const auto cancelar = [&](const QString &motivo) {
        if (!secundaria)
            CancelarLoteEntrada(motivo);
    };
    // Whatever ends this step, also a cancellation or a record that fails,
    // the print file this run created does not stay behind.
    std::unique_ptr<TArquivoImpressao> arquivo;
    QString textoDecodificado;
    bool falhou = false;
    try {
        textoDecodificado = RenderizarCampoACampo(layout, arquivo);
    } catch (const TEtiquetaSemDados &semDados) {
        mensagem.Preparar(semDados.mensagem, 20, true);
        cancelar(QStringLiteral("02-") + semDados.mensagem);
        MostrarMensagem();
        falhou = true;
    } catch (const std::exception &erro) {
        mensagem.Preparar(QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r") +
                              TextoNumero(layout.id) + QStringLiteral(" - ") + layout.descricao + QStringLiteral("!") +
                              QStringLiteral("\r\r") + QString::fromUtf8(erro.what()),
                          9, true);
        MostrarMensagem();
        cancelar(QStringLiteral("03-") + mensagem.mensagemSincronizada);
        falhou = true;
    }
    const bool decodificado = Impressaodll;
    Impressaodll = false;
    if (etiqueta.setaImpressaoClassificacaoFinalRastreabilidade && !etiqueta.cracha.trimmed().isEmpty())
        gravacao.AtualizarRegistroAbate();
    bool impressa = false;
    if (!falhou) {
        mensagem.envioIniciado = false;
        if (decodificado)
            impressa = EnviarTextoDecodificado(textoDecodificado);
        else
            impressa = etiqueta.usaSpoolImpressora
                           ? EnviarArquivoSpool(mensagem, arquivo->nome(), QString()) == 0
                           : !EnviarArquivoPorta(mensagem, arquivo->nome(), etiqueta.portaImpressora);
        if (!impressa && !secundaria && mensagem.envioIniciado)
            envioIncerto = true;
        if (!impressa)
            cancelar(QStringLiteral("04-Falha na impressão"));
    }
    // The layout was used, printed or not; recorded once the bytes are gone.
    if (layout.id != 0)
        RegistrarUsoLayout(dataBaseNameThread, layout.id);
    etiquetaImpressa = impressa;
    return impressa;
}

// A decoded-text label that does not reach its port is a failed print like
// any other: the operator is told why.
bool TGeraEtiquetaTesteira::EnviarTextoDecodificado(const QString &texto)
{
    try {
        EnviarTextoPorta(texto, etiqueta.portaImpressora, true);
        return true;
    } catch (const std::exception &erro) {
        const auto *envio = dynamic_cast<const TErroEtiqueta *>(&erro);
        mensagem.envioIniciado = envio && envio->envioIniciado();
        mensagem.Preparar(QString::fromUtf8(erro.what()), 20, true);
        MostrarMensagem();
        return false;
    }
}

// Writes and closes the print file or, for a layout with a decoded-text
// field, returns the label text; nothing is sent here.
QString TGeraEtiquetaTesteira::RenderizarCampoACampo(const TLayoutExp &layout,
                                                     std::unique_ptr<TArquivoImpressao> &arquivo)
{
    arquivo = std::make_unique<TArquivoImpressao>(PastaImpressao(), etiqueta.numeroCaixa);
    if (layout.ativo == 0) {
        mensagem.Preparar(QStringLiteral("O Layout Informado(") + TextoNumero(layout.id) +
                              QStringLiteral(") encontra-se inativo! Por favor, verifique!"),
                          20, true);
        MostrarMensagem();
        throw TErroEtiqueta(QStringLiteral("Operation aborted"));
    }

    const QString sqlFixa = etiqueta.sqlFixaImpressao.trimmed();
    const QString sqlDados = sqlFixa.isEmpty() ? layout.sql : sqlFixa;
    db::Query dados(dataBaseNameThread);
    dados.addLine(sqlDados);
    const QStringList nomes = db::scanPlaceholders(sqlDados).names;
    const TParametrosEtiquetaList parametros = ParametrosCampoACampo(nomes);
    auto vincular = [&parametros](db::Query &q) {
        for (const QString &nome : db::scanPlaceholders(q.sqlText()).names) {
            if (const TParametrosEtiqueta *entrada = parametros.GetParam(nome))
                VincularParametro(q.paramByName(nome), *entrada);
        }
    };
    vincular(dados);
    db::openReadOnly(dados);

    db::Query campos(dataBaseNameThread);
    campos.addLines({
        "select r.ordem ordem_registro, l.ID_LAYOUT_EXP_CAMPO, ",
        "       l.ID_LAYOUT_EXP_REGISTRO, l.ORDEM, l.TIPO, l.FORMATO, l.TAMANHO, ",
        "       l.CONTEUDO, l.NOME, l.ELIMINA_ESPACO_VAZIO, r.FIXO ",
        "  from TALVO_VEN.LAYOUT_EXP_CAMPO l, ",
        "       talvo_ven.layout_exp_registro r ",
        " where l.id_layout_exp_registro = r.id_layout_exp_registro ",
        "   and r.id_layout_exp = :id_layout_exp ",
        " order by r.ordem, l.ordem ",
    });
    campos.paramByName(QStringLiteral("id_layout_exp")).setAsFloat(layout.id);
    campos.open();
    QString lista;
    for (; !campos.eof(); campos.next()) {
        TCampoLayout campo;
        campo.ordemRegistro = int(campos.fieldByName(QStringLiteral("ORDEM_REGISTRO")).asInteger());
        campo.fixo = int(campos.fieldByName(QStringLiteral("FIXO")).asInteger());
        campo.tipo = campos.fieldByName(QStringLiteral("TIPO")).asString();
        campo.formato = campos.fieldByName(QStringLiteral("FORMATO")).asString();
        campo.tamanho = campos.fieldByName(QStringLiteral("TAMANHO")).asString();
        campo.conteudo = campos.fieldByName(QStringLiteral("CONTEUDO")).asString();
        campo.eliminaEspacoVazio = campos.fieldByName(QStringLiteral("ELIMINA_ESPACO_VAZIO")).asInteger() == 1;
        const QString expressao = MontarCampoLayout(campo, dados, Impressaodll);
        if (expressao.trimmed().isEmpty())
            continue;
        lista += lista.isEmpty() ? QStringLiteral("SELECT ") + expressao : QStringLiteral(", \r") + expressao;
    }

    const QString origem = sqlFixa.isEmpty() ? layout.sql : sqlFixa;
    db::Query final(dataBaseNameThread);
    final.addLine((lista.isEmpty() ? QStringLiteral("SELECT NULL LINHA") : lista) + QStringLiteral("   FROM (") +
                  origem + QStringLiteral("\n)") + NomesColunas(dados));
    vincular(final);
    db::openReadOnly(final);
    if (final.isEmpty()) {
        QString texto = QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (") +
                        TextoNumero(layout.id) + QStringLiteral(") ! Parametros: ");
        for (const QString &nome : nomes) {
            const TParametrosEtiqueta *entrada = parametros.GetParam(nome);
            texto += nome + QStringLiteral(" = ") + (entrada ? TextoParametro(entrada->valor) : QString()) +
                     QLatin1Char('\r');
        }
        texto += QStringLiteral("Total parametros: ") + QString::number(nomes.size());
        throw TEtiquetaSemDados{texto};
    }

    const QStringList colunas = final.fieldNames();
    if (Impressaodll) {
        arquivo.reset();
        QString texto;
        for (; !final.eof(); final.next()) {
            for (int c = 0; c < colunas.size(); ++c) {
                const QString valor = TextoCampo(final.field(c));
                texto += colunas[c].contains(QLatin1String("UNICODE")) ? HexParaTexto(ParaCodigoPagina(valor))
                                                                        : valor;
            }
        }
        return texto;
    }

    for (; !final.eof(); final.next()) {
        QString linha;
        QString grupo = Grupo(colunas.value(0));
        for (int c = 0; c < colunas.size(); ++c) {
            if (Grupo(colunas[c]) != grupo) {
                arquivo->escrever(ParaCodigoPagina(linha.trimmed()) + "\r\n");
                linha.clear();
            }
            linha += TextoCampo(final.field(c));
            grupo = Grupo(colunas[c]);
        }
        arquivo->escrever(ParaCodigoPagina(linha.trimmed()) + "\r\n");
    }
    arquivo->fechar();
    return QString();
}
